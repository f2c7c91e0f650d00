// Which new-window links reach the desktop, and the line for those that don't.

#include "cefwrapper/external_url_gate.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

namespace {

using Verdict = ExternalUrlGate::Verdict;
using std::chrono::milliseconds;

TEST(ExternalUrlGateTest, OnlyWebAndMailAddressesPass) {
  // The scheme comes back in lower case. It is empty when there is no colon, when the part before
  // it starts with anything but a letter or when it holds a space or a line break. Leading spaces
  // are not trimmed away, so " https:" is refused.
  const struct {
    const char* url;
    const char* scheme;
    bool open;
  } cases[] = {
      {"http://example.com/", "http", true},
      {"https://example.com/a b?q=1", "https", true},
      {"HTTPS://EXAMPLE.COM/", "https", true},
      {"mailto:someone@example.com", "mailto", true},
      {"file:///etc/passwd", "file", false},
      {"smb://host/x.desktop", "smb", false},
      {"sftp://host/", "sftp", false},
      {"ssh://host", "ssh", false},
      {"vscode://file/x", "vscode", false},
      {"javascript:alert(1)", "javascript", false},
      {"data:text/html,hi", "data", false},
      {"app://localhost/", "app", false},
      {"made-up.scheme+x:whatever", "made-up.scheme+x", false},
      {"http", "", false},
      {"", "", false},
      {":no-scheme", "", false},
      {"1http://example.com/", "", false},
      {"ht tp://example.com/", "", false},
      {" https://example.com/", "", false},
      {"https\n://example.com/", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(GetUrlScheme(c.url), c.scheme);
    // A new gate for each row, because an address that was opened in an earlier row would make the
    // next one come too soon.
    ExternalUrlGate gate;
    EXPECT_EQ(gate.Check(c.url, true, ExternalUrlGate::Clock::now()) ==
                  Verdict::kOpen,
              c.open);
  }
}

TEST(ExternalUrlGateTest, NeedsAGestureAndKeepsOneSecondBetweenOpens) {
  ExternalUrlGate gate;
  // Time is passed in to Check, so the test moves it by adding offsets and never has to wait.
  const auto start = ExternalUrlGate::Clock::now();
  const std::string url = "https://example.com/";
  // (offset from start in ms, user gesture, expected verdict)
  const struct {
    int at;
    bool gesture;
    Verdict verdict;
  } steps[] = {
      {0, false, Verdict::kNoUserGesture},
      {0, true, Verdict::kOpen},
      {0, true, Verdict::kTooSoon},
      {999, true, Verdict::kTooSoon},
      {1000, false, Verdict::kNoUserGesture},
      {1000, true, Verdict::kOpen},
      // A refused request does not move the time of the last open.
      {1500, true, Verdict::kTooSoon},
      {2000, true, Verdict::kOpen},
      {5000, true, Verdict::kOpen},
  };
  // All steps share one gate, so their order matters. The open at 1000 starts a new second: 1500
  // is refused, and 2000 passes because it is counted from 1000 and not from 1500. A gap of
  // exactly one second is enough.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.at);
    EXPECT_EQ(gate.Check(url, s.gesture, start + milliseconds(s.at)),
              s.verdict);
  }
  // A refused scheme is refused before the gesture and the rate count.
  EXPECT_EQ(gate.Check("file:///x", false, start + milliseconds(9000)),
            Verdict::kSchemeRefused);
}

TEST(ExternalUrlGateTest, RefusalLinesNameTheSchemeNeverTheUrl) {
  // Stands for the private part of an address, which must not end up in a log.
  const std::string secret = "/home/user/secret-token-123";
  // A scheme is printed only if it is well formed. One with a terminal escape in it, or one of 40
  // letters, gets the general line instead, so a page cannot put control characters or long text
  // into the output.
  const struct {
    Verdict verdict;
    std::string url;
    const char* expected;
  } cases[] = {
      {Verdict::kSchemeRefused, "file://" + secret,
       "Error: a new-window link with the scheme \"file\" was not opened; "
       "only http, https and mailto go to the desktop\n"},
      {Verdict::kSchemeRefused, "x\x1b[31m:" + secret,
       "Error: a new-window link without a valid scheme was not opened\n"},
      {Verdict::kSchemeRefused, std::string(40, 'a') + ":" + secret,
       "Error: a new-window link without a valid scheme was not opened\n"},
      {Verdict::kNoUserGesture, "https://example.com" + secret,
       "Error: a new-window link without a user gesture was not opened\n"},
      {Verdict::kTooSoon, "https://example.com" + secret,
       "Error: a new-window link less than a second after the last one was "
       "not opened\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // Comparing the whole line also shows that nothing of the address follows the scheme.
    EXPECT_EQ(DescribeRefusal(c.verdict, c.url), c.expected);
  }
}

}  // namespace
