/*
 * Checks the table from file extension to MIME type, the lookup in it and the test for text types.
 * IsToken and IsValidMimeType form a small checker for the syntax of a type, which is run over the
 * whole table, while the other tests pin the types browsers insist on and the rules for finding
 * the extension.
 */
#include "cefwrapper/assets/mime_types.h"

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace {

// RFC 9110's token: what a type, a subtype and a parameter name are made of.
bool IsToken(const std::string& text) {
  // Without this an empty type, subtype or parameter name would pass, since the loop would have
  // nothing to reject.
  if (text.empty()) {
    return false;
  }
  for (char c : text) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can have.
    if (!isalnum(static_cast<unsigned char>(c)) &&
        std::string("!#$%&'*+-.^_`|~").find(c) == std::string::npos) {
      return false;
    }
  }
  return true;
}

// "type/subtype", optionally followed by "; name=value" parameters.
bool IsValidMimeType(const std::string& mime_type) {
  const size_t semicolon = mime_type.find(';');
  // Without a semicolon the position is npos, so substr takes the whole text and the loop below
  // does not run.
  const std::string essence = mime_type.substr(0, semicolon);
  const size_t slash = essence.find('/');
  if (slash == std::string::npos || !IsToken(essence.substr(0, slash)) ||
      !IsToken(essence.substr(slash + 1))) {
    return false;
  }
  // Goes from one semicolon to the next. In "text/css; charset=utf-8" the semicolon is at 8, and
  // the parameter becomes "charset=utf-8" once its space is gone.
  for (size_t at = semicolon; at != std::string::npos;) {
    const size_t next = mime_type.find(';', at + 1);
    std::string parameter = mime_type.substr(
        at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    // A parameter of nothing but spaces is erased completely and then fails for want of an equals
    // sign.
    parameter.erase(0, parameter.find_first_not_of(' '));
    const size_t equals = parameter.find('=');
    // The value must be a token too, so a quoted value would be refused.
    if (equals == std::string::npos || !IsToken(parameter.substr(0, equals)) ||
        !IsToken(parameter.substr(equals + 1))) {
      return false;
    }
    at = next;
  }
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

TEST(MimeTypesTest, EveryExtensionMapsToAValidTypeWhateverItsCase) {
  // An empty table would let the loop below pass without checking anything.
  ASSERT_FALSE(g_mime_types.empty());
  for (const auto& [extension, mime_type] : g_mime_types) {
    SCOPED_TRACE(extension);
    ASSERT_GE(extension.size(), 2u);
    EXPECT_EQ('.', extension[0]);
    // The lookup starts at the last dot, so an entry with two dots could never be found.
    EXPECT_EQ(extension.find('.', 1), std::string::npos);
    EXPECT_EQ(extension.find('/'), std::string::npos);
    EXPECT_TRUE(IsValidMimeType(mime_type)) << mime_type;
    // This is the answer for unknown files, so an entry with it would change nothing.
    EXPECT_NE(mime_type, "application/octet-stream");
    // The dot in the folder name must not be taken for the start of the extension.
    EXPECT_EQ(mime_type, GetMimeType("dir.v2/x" + extension));
    EXPECT_EQ(mime_type, GetMimeType("X" + Upper(extension)));
  }
}

// Types a browser checks before it uses a file: a module script, a worker or
// a JSON module with any other type is refused, WebAssembly streaming needs
// application/wasm, a stylesheet must be text/css, a document parses by its
// type, and a <track> only reads text/vtt. Text types carry charset utf-8.
TEST(MimeTypesTest, TypesBrowsersEnforceAreExact) {
  const struct {
    const char* path;
    const char* mime_type;
    bool text;
  } cases[] = {
      {"main.js", "application/javascript", true},
      {"lib/mod.mjs", "application/javascript", true},
      {"data.json", "application/json", true},
      {"code.wasm", "application/wasm", false},
      {"style.css", "text/css", true},
      {"index.html", "text/html", true},
      {"page.htm", "text/html", true},
      {"page.xhtml", "application/xhtml+xml", false},
      {"icon.svg", "image/svg+xml", false},
      {"subs/en.vtt", "text/vtt", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.mime_type, GetMimeType(c.path)) << c.path;
    EXPECT_EQ(c.text, IsTextMimeType(GetMimeType(c.path))) << c.path;
  }
}

TEST(MimeTypesTest, TheTypeComesFromTheLastDotOfTheFileName) {
  // A dot in a folder name does not count, and of "archive.tar.gz" only ".gz" is looked up, which
  // is not in the table.
  const char* const unknown[] = {"README",   "archive.tar.gz", "file.",
                                 ".hidden",  "lib.old/readme", "",
                                 "x.unknown"};
  for (const char* path : unknown) {
    EXPECT_EQ("application/octet-stream", GetMimeType(path)) << path;
  }
  EXPECT_EQ(GetMimeType("a.js"), GetMimeType("archive.tar.js"));
  EXPECT_EQ(GetMimeType("a.js"), GetMimeType("Dir.CSS/A.Js"));
}

TEST(MimeTypesTest, TextTypesAreExactlyTheListedOnes) {
  EXPECT_TRUE(IsTextMimeType("text/anything"));
  EXPECT_FALSE(IsTextMimeType("text"));
  // Anything beginning with "text/" passes, but other types must match as a whole, so an added
  // parameter makes this one fail.
  EXPECT_FALSE(IsTextMimeType("application/json; charset=x"));
  EXPECT_FALSE(IsTextMimeType("application/octet-stream"));
  EXPECT_FALSE(IsTextMimeType(""));
}

}  // namespace
