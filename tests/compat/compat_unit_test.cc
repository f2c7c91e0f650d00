// Unit tests of cefcompat's engine-free parts: strings, settings, command
// lines, values, URI and Base64 helpers, reference counting and logging.

#include <gtest/gtest.h>

#include <string>

#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/cef_parser.h"
#include "include/cef_process_message.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

// Checks the library's helpers by comparing results with literal values, without starting CEF; the
// last test depends on that. The tests share no state, and those with many inputs run through a
// table whose entry is named when a check fails. The string tests use both the CefString class and
// the C conversion functions beneath it, whose output structs must be cleared by the caller.
// Logging is checked through captured stderr, and a failed CHECK through a death test, as it ends
// the process.
TEST(CefStringTest, ConvertsBetweenUtf8AndUtf16) {
  const std::string text = "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80";
  CefString s(text);
  EXPECT_EQ(std::u16string(u"h\u00e9llo \u2713 \U0001F600"), s.ToString16());
  EXPECT_EQ(text, s.ToString());
  EXPECT_EQ(text, std::string(s));
  EXPECT_EQ(10u, s.length());  // UTF-16 code units (one surrogate pair)
  EXPECT_TRUE(CefString().empty());
  EXPECT_EQ(CefString("a"), CefString(u"a"));
  EXPECT_LT(CefString("a"), CefString("b"));
}

TEST(CefStringTest, ConvertsThroughWideTextAndReportsInvalidInput) {
  const std::string text = "h\xC3\xA9llo \xE2\x9C\x93 \xF0\x9F\x98\x80";
  const std::wstring wide = L"h\u00e9llo \u2713 \U0001F600";
  const std::u16string utf16 = u"h\u00e9llo \u2713 \U0001F600";
  // A wchar_t here need not be as wide as a UTF-16 unit, so the surrogate pair has to be joined
  // and split correctly on the way.
  EXPECT_EQ(wide, CefString(text).ToWString());
  EXPECT_EQ(wide, CefString(utf16).ToWString());
  EXPECT_EQ(text, CefString(wide).ToString());
  EXPECT_EQ(utf16, CefString(wide).ToString16());

  // A lone continuation byte and a lone surrogate become U+FFFD, and the
  // conversions between UTF-8 and UTF-16 say so.
  cef_string_utf16_t out16 = {};
  // A result of 0 still comes with converted text, which has to be cleared like that of a success.
  EXPECT_EQ(0, cef_string_utf8_to_utf16("a\x80", 2, &out16));
  EXPECT_EQ(std::u16string(u"a\uFFFD"),
            std::u16string(out16.str, out16.length));
  cef_string_utf16_clear(&out16);
  cef_string_utf8_t out8 = {};
  // An array without a terminator, so the length is passed as 2.
  const char16_t lone[] = {u'b', 0xD800};
  EXPECT_EQ(0, cef_string_utf16_to_utf8(lone, 2, &out8));
  EXPECT_EQ("b\xEF\xBF\xBD", std::string(out8.str, out8.length));
  cef_string_utf8_clear(&out8);
  EXPECT_EQ(1, cef_string_utf8_to_utf16("ok", 2, &out16));
  cef_string_utf16_clear(&out16);
}

TEST(CefStringTest, ConvertsEveryKindOfTextBetweenUtf8AndUtf16) {
  // Invalid input becomes one U+FFFD per bad sequence (the bytes read up to
  // the point where it went wrong), and the result says so; so does U+FFFD
  // itself, as it always has here.
  const std::string long_ascii(100000, 'a');
  // Inputs with NUL need an explicit length, since a plain literal would end at the first one. The
  // split literals keep a hex escape from swallowing the "b" after it, which is a hex digit too. A
  // bad sequence counts once however many bytes it has: E2 9C before "b" gives one U+FFFD, and the
  // "b" survives.
  const struct {
    const char* what;
    std::string utf8;
    std::u16string utf16;
    int ok;
  } from_utf8[] = {
      {"empty", "", u"", 1},
      {"NUL bytes", std::string("\0a\0", 3), std::u16string(u"\0a\0", 3), 1},
      {"long ASCII", long_ascii, std::u16string(100000, u'a'), 1},
      {"two- and three-byte", "\xC3\xA9\xE2\x9C\x93x", u"\u00e9\u2713x", 1},
      {"four-byte",
       "a\xF0\x9F\x98\x80"
       "b",
       u"a\U0001F600b", 1},
      {"U+FFFD itself", "\xEF\xBF\xBD", u"\uFFFD", 0},
      {"stray continuation",
       "a\x80"
       "b",
       u"a\uFFFD"
       u"b",
       0},
      {"cut short",
       "a\xE2\x9C"
       "b",
       u"a\uFFFD"
       u"b",
       0},
      {"cut at the end", "a\xF0\x9F", u"a\uFFFD", 0},
      {"overlong", "\xC0\x80", u"\uFFFD", 0},
      {"a surrogate", "\xED\xA0\x80z", u"\uFFFDz", 0},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", 0},
      {"not a lead byte", "\xF8z", u"\uFFFDz", 0},
  };
  for (const auto& c : from_utf8) {
    // Names the table entry in a failure message, as the values alone would be hard to tell apart.
    SCOPED_TRACE(c.what);
    cef_string_utf16_t out = {};
    EXPECT_EQ(c.ok,
              cef_string_utf8_to_utf16(c.utf8.data(), c.utf8.size(), &out));
    // Allows for a null str, which an empty result may have.
    EXPECT_EQ(c.utf16, std::u16string(out.str ? out.str : u"", out.length));
    if (out.str) {
      // The terminator lies just past length and is not counted in it.
      EXPECT_EQ(0, out.str[out.length]);
    }
    cef_string_utf16_clear(&out);
  }

  // The BMP entry sits on the borders between encoded lengths: U+07FF is the last character with
  // two bytes, U+0800 the first with three. U+FFFF is a noncharacter but still converts with
  // success. Each unpaired surrogate is replaced by itself, so a reversed pair gives two U+FFFD.
  const struct {
    const char* what;
    std::u16string utf16;
    std::string utf8;
    int ok;
  } from_utf16[] = {
      {"empty", u"", "", 1},
      {"NUL units", std::u16string(u"\0a", 2), std::string("\0a", 2), 1},
      {"long ASCII", std::u16string(100000, u'a'), long_ascii, 1},
      {"BMP", u"\u00e9\u07ff\u0800\uffff",
       "\xC3\xA9\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF", 1},
      {"a pair", u"\U0001F600", "\xF0\x9F\x98\x80", 1},
      {"lone high at the end", std::u16string(u"a\xD83D", 2), "a\xEF\xBF\xBD",
       0},
      {"lone low",
       std::u16string(u"\xDE00"
                      u"b",
                      2),
       "\xEF\xBF\xBD"
       "b",
       0},
      {"pair reversed", std::u16string(u"\xDE00\xD83D", 2),
       "\xEF\xBF\xBD\xEF\xBF\xBD", 0},
      {"high then ASCII", std::u16string(u"\xD83Dz", 2), "\xEF\xBF\xBDz", 0},
  };
  for (const auto& c : from_utf16) {
    SCOPED_TRACE(c.what);
    cef_string_utf8_t out = {};
    EXPECT_EQ(c.ok,
              cef_string_utf16_to_utf8(c.utf16.data(), c.utf16.size(), &out));
    EXPECT_EQ(c.utf8, std::string(out.str ? out.str : "", out.length));
    if (out.str) {
      EXPECT_EQ(0, out.str[out.length]);
    }
    cef_string_utf8_clear(&out);
  }
}

TEST(CefStringTest, WritesIntoAnAttachedSettingsField) {
  CefSettings settings;
  // The constructor fills in size, which tells the library which layout of the struct it has been
  // given.
  EXPECT_EQ(sizeof(cef_settings_t), settings.size);
  // A CefString made from a field's address is attached to that field, so the assignment writes
  // into settings itself and not into a temporary.
  CefString(&settings.root_cache_path) = std::string("/data/app/");
  CefSettings copy = settings;
  CefString(&settings.root_cache_path) = std::string("/other/");
  // The copy owns its own string.
  EXPECT_EQ("/data/app/", CefString(&copy.root_cache_path).ToString());
  EXPECT_EQ("/other/", CefString(&settings.root_cache_path).ToString());
}

// Switch names are found in lower case, with one dash or two. A bare "--" ends the switches and is
// itself dropped, so "--not-a-switch" comes out as the second argument. A switch without a value
// counts as present and has an empty value.
TEST(CefCommandLineTest, ParsesSwitchesAndArguments) {
  const char* argv[] = {
      "prog", "--type=renderer", "--Enable-Thing", "file1", "-v=2",
      "--",   "--not-a-switch"};
  CefRefPtr<CefCommandLine> cl = CefCommandLine::CreateCommandLine();
  // The count covers the program name and the bare "--".
  cl->InitFromArgv(7, argv);
  EXPECT_EQ("prog", cl->GetProgram().ToString());
  EXPECT_TRUE(cl->HasSwitch("type"));
  EXPECT_EQ("renderer", cl->GetSwitchValue("type").ToString());
  EXPECT_TRUE(cl->HasSwitch("enable-thing"));
  EXPECT_EQ("", cl->GetSwitchValue("enable-thing").ToString());
  EXPECT_EQ("2", cl->GetSwitchValue("v").ToString());
  CefCommandLine::ArgumentList args;
  cl->GetArguments(args);
  // An ASSERT, because the lines below index into the list.
  ASSERT_EQ(2u, args.size());
  EXPECT_EQ("file1", args[0].ToString());
  EXPECT_EQ("--not-a-switch", args[1].ToString());

  // Switches added after parsing must be found just like parsed ones.
  cl->AppendSwitchWithValue("autoplay-policy", "no-user-gesture-required");
  cl->AppendSwitch("in-process-gpu");
  EXPECT_EQ("no-user-gesture-required",
            cl->GetSwitchValue("autoplay-policy").ToString());
  EXPECT_TRUE(cl->HasSwitch("in-process-gpu"));
  EXPECT_FALSE(cl->HasSwitch("missing"));
}

// With UU_SPACES, spaces and ordinary characters are decoded, while separators and characters with
// a meaning in URLs stay escaped. Malformed escapes such as "%ZZ" and the cut-off "%4" pass
// through unchanged, and "+" is not taken for a space.
TEST(CefParserTest, DecodesWithTheSpacesRule) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"my%20song.ogg", "my song.ogg"},
      {"%41%62%63", "Abc"},
      {"a%2Fb", "a%2Fb"},  // path separators stay escaped
      {"a%5Cb", "a%5Cb"},
      {"q%3Fx%23y%25", "q%3Fx%23y%25"},  // URL-special characters stay
      {"%E2%9C%93", "\xE2\x9C\x93"},
      {"bad%ZZ%4", "bad%ZZ%4"},
      {"index.html?v=2", "index.html?v=2"},
      {"a+b", "a+b"},
  };
  for (const Case& c : cases) {
    // The input is added to the message because the loop sets no trace of its own.
    EXPECT_EQ(c.out, CefURIDecode(c.in, true, UU_SPACES).ToString()) << c.in;
  }
  // The same escape that the loop decodes stays as it is without the rule.
  EXPECT_EQ("a%20b", CefURIDecode("a%20b", true, UU_NONE).ToString());
}

// Pairs each input with a rule, often the same escape under two rules, to show which one releases
// it. "%2E%2E%2Fetc" stays whole under UU_SPACES but becomes "..%2Fetc" once special characters
// are allowed, as the separator needs a rule of its own. Decoding that leaves invalid UTF-8 is
// given up as a whole: "%C3%A9%A9" keeps even its valid first character escaped.
TEST(CefParserTest, DecodesAsChromiumForEachRule) {
  struct Case {
    const char* in;
    int rules;
    const char* out;
  } cases[] = {
      // Dots, and so "..", stay escaped unless special characters may go.
      {"%2E%2E%2Fetc", UU_SPACES, "%2E%2E%2Fetc"},
      {"%2E%2E%2Fetc", UU_URL_SPECIAL_CHARS_EXCEPT_PATH_SEPARATORS, "..%2Fetc"},
      {"%41%7E%2D%5F%21%28", UU_NORMAL, "A~-_%21%28"},
      {"a%20b", UU_NORMAL, "a%20b"},
      {"%23%3F%26%3D%2B%25%21%7F", UU_URL_SPECIAL_CHARS_EXCEPT_PATH_SEPARATORS,
       "#?&=+%!\x7f"},
      // Spaces, separators and control characters have rules of their own.
      {"%20%2F%0A", UU_URL_SPECIAL_CHARS_EXCEPT_PATH_SEPARATORS, "%20%2F%0A"},
      {"a%2Fb%5Cc", UU_PATH_SEPARATORS, "a/b\\c"},
      {"%0A%09", UU_SPACES, "%0A%09"},
      {"%0A%09", UU_SPOOFING_AND_CONTROL_CHARS, "\n\t"},
      {"a+b%2B", UU_REPLACE_PLUS_WITH_SPACE, "a b%2B"},
      // Characters that could pass for something else in a URL stay
      // escaped: right-to-left override, no-break space, zero-width space,
      // the lock symbol.
      {"%E2%80%AE%C2%A0%E2%80%8B%F0%9F%94%92", UU_SPACES,
       "%E2%80%AE%C2%A0%E2%80%8B%F0%9F%94%92"},
      {"%E2%80%AE", UU_SPOOFING_AND_CONTROL_CHARS, "\xE2\x80\xAE"},
      {"caf%C3%A9%F0%9F%98%80", UU_SPACES, "caf\xC3\xA9\xF0\x9F\x98\x80"},
      // Not UTF-8 once decoded: the text as it came.
      {"%C3%28", UU_SPACES, "%C3%28"},
      {"%C3%A9%A9", UU_SPACES, "%C3%A9%A9"},
      {"%E2%80", UU_SPACES, "%E2%80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.out, CefURIDecode(c.in, true,
                                  static_cast<cef_uri_unescape_rule_t>(c.rules))
                         .ToString())
        << c.in << " rules " << c.rules;
  }
}

// The flag of CefURIEncode chooses between "%20" and "+" for a space. Five bytes take two Base64
// groups, 8 characters, the last of them padding.
TEST(CefParserTest, EncodesAndBase64s) {
  EXPECT_EQ("a%20b%2Fc%3D%2B", CefURIEncode("a b/c=+", false).ToString());
  EXPECT_EQ("a+b", CefURIEncode("a b", true).ToString());
  EXPECT_EQ("aGVsbG8=", CefBase64Encode("hello", 5).ToString());
  EXPECT_EQ("", CefBase64Encode("", 0).ToString());
  CefRefPtr<CefBinaryValue> decoded = CefBase64Decode("aGVsbG8=");
  // Stops the test on a null result, which the next lines would dereference.
  ASSERT_TRUE(decoded);
  EXPECT_EQ("hello",
            std::string(static_cast<const char*>(decoded->GetRawData()),
                        decoded->GetSize()));
}

// Setting index 2 of an empty list grows it to three entries, with 0 and 1 filled as null. Reading
// an entry of another type gives an empty value, and an index past the end has type VTYPE_INVALID
// instead of failing.
TEST(CefValuesTest, ListsGrowAndKeepTypes) {
  CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("name");
  // Refers to the message's own list: values set through args show up in the copy made from the
  // message below.
  CefRefPtr<CefListValue> args = m->GetArgumentList();
  EXPECT_EQ(0u, args->GetSize());
  EXPECT_TRUE(args->SetString(2, "text"));
  EXPECT_EQ(3u, args->GetSize());
  EXPECT_EQ(VTYPE_NULL, args->GetType(0));
  EXPECT_EQ(VTYPE_STRING, args->GetType(2));
  EXPECT_EQ("text", args->GetString(2).ToString());
  EXPECT_EQ("", args->GetString(0).ToString());  // not a string
  EXPECT_EQ(VTYPE_INVALID, args->GetType(9));
  args->SetInt(0, 7);
  CefRefPtr<CefProcessMessage> copy = m->Copy();
  // Changed after the copy was taken, which must keep the 7.
  args->SetInt(0, 8);
  EXPECT_EQ(7, copy->GetArgumentList()->GetInt(0));
  EXPECT_EQ("name", copy->GetName().ToString());
}

// Reports its own deletion through a flag, since the object cannot be asked once it is gone. The
// flag belongs to the test and must outlive the object.
class Counted : public CefBaseRefCounted {
 public:
  explicit Counted(bool* deleted) : deleted_(deleted) {}
  ~Counted() override { *deleted_ = true; }

 private:
  bool* deleted_;
  IMPLEMENT_REFCOUNTING(Counted);
};

// The count goes from 1 to 2 with b, back to 1 when the inner block ends, and to 0 when a is
// cleared, which deletes the object at once.
TEST(CefRefCountTest, DeletesWithTheLastReference) {
  bool deleted = false;
  CefRefPtr<Counted> a = new Counted(&deleted);
  EXPECT_TRUE(a->HasOneRef());
  {
    CefRefPtr<Counted> b = a;
    EXPECT_FALSE(a->HasOneRef());
  }
  a = nullptr;
  EXPECT_TRUE(deleted);
}

// The pattern expects process and thread numbers, month and day, a time with microseconds,
// severity, file and line. It contains this file's name, so renaming the file means changing the
// pattern.
TEST(CefLoggingTest, WritesChromiumStyleLines) {
  testing::internal::CaptureStderr();
  LOG(WARNING) << "X error received: " << 42;
  // Also ends the capture, so later output goes to the real stderr again.
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(testing::internal::RE::PartialMatch(
      out,
      testing::internal::RE("^\\[[0-9]+:[0-9]+:[0-9]{4}/[0-9]{6}\\.[0-9]{6}:"
                            "WARNING:compat_unit_test\\.cc\\([0-9]+\\)\\] "
                            "X error received: 42\n$")))
      << out;
  // The warning above is written only while the minimum level is no higher than WARNING.
  EXPECT_GE(cef::logging::LOGGING_WARNING, cef_get_min_log_level());
}

// The message must show both the source text of the operands and their values, here 2 and 1.
// EXPECT_DEATH runs the check in a child process, so the test program itself goes on.
TEST(CefLoggingDeathTest, CheckEqNamesBothValues) {
  // A variable rather than a literal, so that the message has a name to quote.
  int expected = 2;
  EXPECT_DEATH(
      CHECK_EQ(expected, CEF_RUNTIME_STYLE_CHROME),
      "FATAL:compat_unit_test\\.cc\\([0-9]+\\)\\] Check failed: expected == "
      "CEF_RUNTIME_STYLE_CHROME \\(2 vs\\. 1\\)");
}

// Without a running CEF there is no UI thread to take the task, and the caller must learn this
// from the result.
TEST(CefTaskTest, RefusedBeforeInitialize) {
  EXPECT_FALSE(CefPostTask(TID_UI, base::BindOnce([] {})));
}

}  // namespace
