/*
 * Checks how an app URL is turned into a file path under www/ and into a Content-Type. FileForUrl
 * takes the path of the URL, decodes its escapes and puts it behind the resource folder and "www",
 * or gives no value when the path is refused. ContentTypeForUrl works on the decoded path too: its
 * last extension, lower-cased, is looked up in MimeTable, with application/octet-stream for the
 * rest. The results are compared as text, and no test creates a file.
 */
#include "macshell/app_url.h"

#include <gtest/gtest.h>

#include "macshell/mime_table.h"

namespace macshell {
namespace {

TEST(AppUrl, BaseUrlIsTheAppSchemeOnItsHost) {
  EXPECT_EQ(AppBaseUrl(), "app://app.localhost/");
}

// Only a segment that is exactly ".." is refused, so "..." and "..data" pass as ordinary names. A
// path of "/" gives the www folder itself, which leaves it to the reader of the file to turn
// folders down. Letter case is kept, unlike in the extension lookup.
TEST(AppUrl, FileIsWwwFollowedByTheDecodedPath) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"app://app.localhost/index.html", "/res/www/index.html"},
      {"app://app.localhost/img/Logo.PNG", "/res/www/img/Logo.PNG"},
      // Host, query and fragment play no part.
      {"app://elsewhere.example/index.html", "/res/www/index.html"},
      {"app://app.localhost/data.csv?v=3#row", "/res/www/data.csv"},
      {"app://app.localhost:8080/a.js", "/res/www/a.js"},
      {"app://app.localhost/my%20file%2Ejs", "/res/www/my file.js"},
      {"app://app.localhost/caf%C3%A9.png", "/res/www/caf\xC3\xA9.png"},
      {"app://app.localhost/", "/res/www/"},
      {"app://app.localhost/...", "/res/www/..."},
      {"app://app.localhost/..data/x", "/res/www/..data/x"},
      {"app:/plain.html", "/res/www/plain.html"},
  };
  // A resource folder with or without its final slash must give the same path, with no doubled
  // slash.
  for (const auto& c : cases) {
    EXPECT_EQ(FileForUrl("/res", c.url), c.expected) << c.url;
    EXPECT_EQ(FileForUrl("/res/", c.url), c.expected) << c.url;
  }
}

// Segments are judged after decoding, or %2e%2e and an escaped slash would slip past. They are not
// resolved first: "/a/.." would stay inside www and is refused all the same. A decoded NUL is
// refused because C file functions would end the path there. Malformed escapes (%zz, a cut %2) and
// URLs without a scheme or without a path starting with "/" give no file either.
TEST(AppUrl, PathsThatCouldLeaveWwwOrAreBrokenGiveNoFile) {
  const char* urls[] = {
      "app://app.localhost/../package.json",
      "app://app.localhost/img/../../package.json",
      "app://app.localhost/%2e%2e/package.json",
      "app://app.localhost/%2E%2E%2Fpackage.json",
      "app://app.localhost/..",
      "app://app.localhost/a/..",
      "app://app.localhost/a%00.html",
      "app://app.localhost/bad%zzescape",
      "app://app.localhost/cut%2",
      "app://app.localhost",
      "app:opaque",
      "index.html",
      "",
  };
  for (const char* url : urls) {
    EXPECT_FALSE(FileForUrl("/res", url)) << url;
  }
}

// The dot must lie in the last segment, so "/dir.d/README" has no extension. A dot that starts the
// name, as in ".hidden", or ends it, as in "name.", gives none either.
TEST(AppUrl, PathExtensionIsTheLowerCasedTextAfterTheLastDot) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/index.html", "html"}, {"/img/Logo.PNG", "png"},
      {"/a.tar.GZ", "gz"},     {"/README", ""},
      {"/dir.d/README", ""},   {"/.hidden", ""},
      {"/name.", ""},          {"/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathExtension(c.path), c.expected) << c.path;
  }
}

TEST(MimeTable, HoldsTheFortyFourTypes) {
  const auto& table = MimeTable();
  // Adding or removing a type means changing this number as well.
  EXPECT_EQ(table.size(), 44u);
  EXPECT_EQ(&table, &MimeTable());  // Built once and kept.
  // Lookups use a lower-cased extension, so a key with a capital letter could never be found.
  for (const auto& [extension, type] : table) {
    EXPECT_FALSE(type.empty());
    for (char c : extension) {
      EXPECT_FALSE(c >= 'A' && c <= 'Z') << extension;
    }
  }
}

// The charset belongs to the single entry, not to the kind of type: "xml" carries one, while
// "scml" is text/xml without it. The query is dropped before the extension is taken, and %2E is
// decoded, so "a%2Ehtml" is HTML. Only the last extension counts, which makes "a.html.bak" an
// unknown type.
TEST(MimeTable, ContentTypeComesFromTheLowerCasedExtension) {
  const struct {
    const char* url;
    const char* expected;
  } cases[] = {
      {"app://app.localhost/index.html", "text/html; charset=utf-8"},
      {"app://app.localhost/index.HTM", "text/html; charset=utf-8"},
      {"app://app.localhost/img/Logo.PNG", "image/png"},
      {"app://app.localhost/data.csv", "text/csv; charset=utf-8"},
      {"app://app.localhost/main.js?v=2",
       "application/javascript; charset=utf-8"},
      {"app://app.localhost/lib/mod.mjs",
       "application/javascript; charset=utf-8"},
      {"app://app.localhost/s.css", "text/css; charset=utf-8"},
      {"app://app.localhost/d.json", "application/json; charset=utf-8"},
      {"app://app.localhost/d.xml", "text/xml; charset=utf-8"},
      {"app://app.localhost/d.txt", "text/plain; charset=utf-8"},
      {"app://app.localhost/subs/en.vtt", "text/vtt; charset=utf-8"},
      {"app://app.localhost/p.xhtml", "application/xhtml+xml"},
      {"app://app.localhost/anim.scml", "text/xml"},
      {"app://app.localhost/anim.scon", "application/json"},
      {"app://app.localhost/m.wasm", "application/wasm"},
      {"app://app.localhost/a.apng", "image/apng"},
      {"app://app.localhost/a.jpg", "image/jpeg"},
      {"app://app.localhost/a.JPEG", "image/jpeg"},
      {"app://app.localhost/a.svg", "image/svg+xml"},
      {"app://app.localhost/a.webp", "image/webp"},
      {"app://app.localhost/a.gif", "image/gif"},
      {"app://app.localhost/a.tif", "image/tiff"},
      {"app://app.localhost/a.tiff", "image/tiff"},
      {"app://app.localhost/a.bmp", "image/bmp"},
      {"app://app.localhost/a.ico", "image/x-icon"},
      {"app://app.localhost/a.avif", "image/avif"},
      {"app://app.localhost/a.webm", "video/webm"},
      {"app://app.localhost/a.m4a", "audio/mp4"},
      {"app://app.localhost/a.mp3", "audio/mpeg"},
      {"app://app.localhost/a.mp4", "video/mp4"},
      {"app://app.localhost/a.mpg", "video/mpeg"},
      {"app://app.localhost/a.mpeg", "video/mpeg"},
      {"app://app.localhost/a.opus", "audio/ogg; codecs=opus"},
      {"app://app.localhost/a.ogg", "audio/ogg"},
      {"app://app.localhost/a.ogv", "video/ogg"},
      {"app://app.localhost/a.flac", "audio/flac"},
      {"app://app.localhost/a.wav", "audio/wav"},
      {"app://app.localhost/f.woff", "application/font-woff"},
      {"app://app.localhost/f.woff2", "font/woff2"},
      {"app://app.localhost/f.ttf", "application/font-sfnt"},
      {"app://app.localhost/f.otf", "application/font-sfnt"},
      {"app://app.localhost/f.eot", "application/vnd.ms-fontobject"},
      {"app://app.localhost/p.zip", "application/zip"},
      {"app://app.localhost/p.pdf", "application/pdf"},
      {"app://app.localhost/Makefile", "application/octet-stream"},
      {"app://app.localhost/a.exe", "application/octet-stream"},
      {"app://app.localhost/a.html.bak", "application/octet-stream"},
      {"app://app.localhost/a%2Ehtml", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContentTypeForUrl(c.url), c.expected) << c.url;
  }
}

}  // namespace
}  // namespace macshell
