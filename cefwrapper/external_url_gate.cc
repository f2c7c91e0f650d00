/*
 * Puts a link through three tests in a fixed order, scheme, user gesture and rate, and words the
 * refusal for whichever failed first. GetUrlScheme lower-cases its result, which lets
 * IsExternalScheme compare exactly. The gate's only state is the time of the last allowed link.
 */
#include "cefwrapper/external_url_gate.h"

namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c) {
  return c >= '0' && c <= '9';
}

// Longer schemes are not named in messages (they are not real ones).
constexpr size_t kMaxSchemeLength = 32;

}  // namespace

std::string GetUrlScheme(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAsciiLetter(url[0])) {
    return std::string();
  }
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    char c = url[i];
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' &&
        c != '.') {
      return std::string();
    }
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    scheme += c;
  }
  return scheme;
}

bool IsExternalScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

ExternalUrlGate::Verdict ExternalUrlGate::Check(const std::string& url,
                                                bool user_gesture,
                                                Clock::time_point now) {
  if (!IsExternalScheme(GetUrlScheme(url))) {
    return Verdict::kSchemeRefused;
  }
  if (!user_gesture) {
    return Verdict::kNoUserGesture;
  }
  // Before the first open last_open_ holds no real time, hence the flag. After an open at 10.0 s,
  // a link at 10.9 s is refused and one at 11.0 s passes.
  if (opened_before_ && now - last_open_ < kMinInterval) {
    return Verdict::kTooSoon;
  }
  // Refused links return earlier and so do not lengthen the wait.
  opened_before_ = true;
  last_open_ = now;
  return Verdict::kOpen;
}

std::string DescribeRefusal(ExternalUrlGate::Verdict verdict,
                            const std::string& url) {
  switch (verdict) {
    case ExternalUrlGate::Verdict::kOpen:
      return std::string();
    case ExternalUrlGate::Verdict::kSchemeRefused: {
      const std::string scheme = GetUrlScheme(url);
      // The cap bounds the message length, and the characters GetUrlScheme accepts cannot include
      // a quote or line feed that would break the line.
      if (scheme.empty() || scheme.size() > kMaxSchemeLength) {
        return "Error: a new-window link without a valid scheme was not "
               "opened\n";
      }
      return "Error: a new-window link with the scheme \"" + scheme +
             "\" was not opened; only http, https and mailto go to the "
             "desktop\n";
    }
    case ExternalUrlGate::Verdict::kNoUserGesture:
      return "Error: a new-window link without a user gesture was not "
             "opened\n";
    case ExternalUrlGate::Verdict::kTooSoon:
      return "Error: a new-window link less than a second after the last "
             "one was not opened\n";
  }
  return std::string();
}
