#ifndef CEFWRAPPER_EXTERNAL_URL_GATE_H_
#define CEFWRAPPER_EXTERNAL_URL_GATE_H_

#include <chrono>
#include <string>

// Decides which new-window links go to the desktop's URL handler. The request
// may come from any page the app shows, an outside page in an iframe
// included, so only web and mail addresses pass, only after a user gesture,
// and at most one a second (a page cannot start a burst of programs).
//
// Threading: UI thread only (it keeps the time of the last hand-over).
class ExternalUrlGate {
 public:
  enum class Verdict {
    kOpen,
    kSchemeRefused,
    kNoUserGesture,
    kTooSoon,
  };

  using Clock = std::chrono::steady_clock;

  ExternalUrlGate() = default;
  ExternalUrlGate(const ExternalUrlGate&) = delete;
  ExternalUrlGate& operator=(const ExternalUrlGate&) = delete;

  // The verdict for |url| at |now|; an open counts against the rate.
  Verdict Check(const std::string& url,
                bool user_gesture,
                Clock::time_point now);

  // The least time between two hand-overs.
  static constexpr Clock::duration kMinInterval = std::chrono::seconds(1);

 private:
  bool opened_before_ = false;
  Clock::time_point last_open_;
};

// The URL's scheme in lower case, or empty when the URL has no valid one
// (letters, digits, "+", "-" and "." after a leading letter, then ":").
std::string GetUrlScheme(const std::string& url);

// True for the schemes the desktop may get: http, https and mailto.
bool IsExternalScheme(const std::string& scheme);

// The "Error: " line (with its line feed) for a refused link. It names the
// scheme only, never the URL, which may carry anything.
std::string DescribeRefusal(ExternalUrlGate::Verdict verdict,
                            const std::string& url);

#endif  // CEFWRAPPER_EXTERNAL_URL_GATE_H_
