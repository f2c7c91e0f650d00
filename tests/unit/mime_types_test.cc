#include "cefwrapper/assets/mime_types.h"

#include <gtest/gtest.h>

namespace {

struct MimeCase {
  const char* path;
  const char* mime_type;
  bool text;
};

TEST(MimeTypesTest, TypeAndCharsetByExtension) {
  const MimeCase cases[] = {
      {"index.html", "text/html", true},
      {"INDEX.HTML", "text/html", true},
      {"Index.Html", "text/html", true},
      {"main.js", "application/javascript", true},
      {"lib/mod.mjs", "application/javascript", true},
      {"style.css", "text/css", true},
      {"subs/en.vtt", "text/vtt", true},
      {"page.xhtml", "application/xhtml+xml", false},
      {"app.ts", "application/typescript", true},
      {"data.json", "application/json", true},
      {"music.opus", "audio/ogg; codecs=opus", false},
      {"font.woff2", "font/woff2", false},
      {"anim.scml", "text/xml", true},
      {"anim.scon", "application/json", true},
      {"icon.svg", "image/svg+xml", false},
      {"code.wasm", "application/wasm", false},
      {"photo.JPEG", "image/jpeg", false},
      {"photo.Jpg", "image/jpeg", false},
      {"media/clip.webm", "video/webm", false},
      {"README", "application/octet-stream", false},
      {"archive.tar.gz", "application/octet-stream", false},
      {"file.", "application/octet-stream", false},
      {".hidden", "application/octet-stream", false},
      {"lib.old/readme", "application/octet-stream", false},
      {"", "application/octet-stream", false},
  };
  for (const MimeCase& c : cases) {
    EXPECT_EQ(c.mime_type, GetMimeType(c.path)) << c.path;
    EXPECT_EQ(c.text, IsTextMimeType(GetMimeType(c.path))) << c.path;
  }
}

TEST(MimeTypesTest, TableKeysAreLowerCaseWithADot) {
  EXPECT_EQ(53u, g_mime_types.size());
  for (const auto& [extension, mime_type] : g_mime_types) {
    ASSERT_GE(extension.size(), 2u);
    EXPECT_EQ('.', extension[0]) << extension;
    for (char c : extension) {
      EXPECT_FALSE(c >= 'A' && c <= 'Z') << extension;
    }
    EXPECT_EQ(mime_type, GetMimeType("x" + extension));
  }
}

TEST(MimeTypesTest, TextTypesAreExactlyTheListedOnes) {
  EXPECT_TRUE(IsTextMimeType("text/anything"));
  EXPECT_FALSE(IsTextMimeType("text"));
  EXPECT_FALSE(IsTextMimeType("application/json; charset=x"));
  EXPECT_FALSE(IsTextMimeType("application/octet-stream"));
  EXPECT_FALSE(IsTextMimeType(""));
}

}  // namespace
