// Keeps the X screen saver off while pages hold screen wake locks.
#ifndef CEFCOMPAT_SRC_BROWSER_SCREEN_SAVER_HOLD_H_
#define CEFCOMPAT_SRC_BROWSER_SCREEN_SAVER_HOLD_H_

namespace cefcompat {

// Adds |delta| to the number of screen wake locks held by all pages; the
// display's screen saver (and DPMS) is suspended while the number is above
// zero. UI thread.
void HoldScreenSaver(int delta);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_SCREEN_SAVER_HOLD_H_
