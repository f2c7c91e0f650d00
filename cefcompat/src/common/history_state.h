// The message by which the browser process keeps a page's web process told
// whether its browser can go back and forward ("(bb)"): the web process's
// CefBrowser answers from it.
#ifndef CEFCOMPAT_SRC_COMMON_HISTORY_STATE_H_
#define CEFCOMPAT_SRC_COMMON_HISTORY_STATE_H_

namespace cefcompat {

inline constexpr char kHistoryStateName[] = "cefcompat.history-state";

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_HISTORY_STATE_H_
