/*
 * Checks the status, headers and body that ResponseForReadOutcome builds for app URLs, using real
 * files in a temporary folder made afresh for each test. Serve runs the whole path: FileForUrl
 * maps the URL to a file, ReadFile loads it, and the bytes or their absence decide between 200 and
 * 404. Because |bytes_| holds the contents of the latest file only, a response's body must be
 * checked before Serve is called again.
 */
#include "macshell/scheme_response.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "macshell/app_url.h"

namespace macshell {
namespace {

namespace fs = std::filesystem;

using Headers = std::vector<std::pair<std::string, std::string>>;

// Reads a whole regular file, as the program does with Foundation; empty on
// any failure, folders included.
std::optional<std::string> ReadFile(const std::string& path) {
  // With an error code the check does not throw. It has to come before opening, because on
  // Unix-like systems a stream may open a folder and then read nothing, which would look like an
  // empty file and be answered with 200.
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  // An empty file gives an empty string, not nullopt. That difference is what separates a 200 of
  // length 0 from a 404.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A resource folder with package.json, a www/ folder of app files.
class SchemeResponseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name =
        (fs::temp_directory_path() / "macshell-res-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so |name| is usable only after
    // this call.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    resources_ = name;
    fs::create_directories(resources_ / "www" / "img");
    // Lies beside www/, so an escaping path that got through would find a real file and be
    // answered with 200 instead of 404.
    Write("package.json", R"({"name": "secret"})");
    Write("www/index.html", "<!doctype html><title>Demo</title>");
    // The length is given because a plain C string would end at the first NUL: eight signature
    // bytes and two NULs make 10.
    Write("www/img/Logo.PNG", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    Write("www/data.csv", "a,b\n1,2\n");
    Write("www/empty.txt", "");
  }
  void TearDown() override { fs::remove_all(resources_); }

  // The stream does not create folders, so the parent of |relative| must exist already.
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(resources_ / relative, std::ios::binary) << bytes;
  }

  // Serves |url| the way the scheme handler does: file, read, response.
  // |bytes_| keeps the body alive for the test.
  SchemeResponse Serve(const std::string& url, bool isolated = false) {
    std::optional<std::string> file = FileForUrl(resources_.string(), url);
    // A refused URL and a file that cannot be read both end as nullopt, so the response cannot
    // tell them apart.
    bytes_ = file ? ReadFile(*file) : std::nullopt;
    if (!bytes_) {
      return ResponseForReadOutcome(url, std::nullopt, isolated);
    }
    return ResponseForReadOutcome(url, std::string_view(*bytes_), isolated);
  }

  fs::path resources_;
  std::optional<std::string> bytes_;
};

TEST_F(SchemeResponseTest, AFileIsServedWholeWithTypeLengthAndNoStore) {
  SchemeResponse response = Serve("app://app.localhost/index.html");
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.http_version, "HTTP/1.1");
  // The headers are compared as a list, so their order counts and an extra one fails the test. The
  // length 34 is the byte count of the page written in SetUp.
  EXPECT_EQ(response.headers, (Headers{
                                  {"Content-Type", "text/html; charset=utf-8"},
                                  {"Content-Length", "34"},
                                  {"Cache-Control", "no-store"},
                              }));
  EXPECT_EQ(response.body, "<!doctype html><title>Demo</title>");
}

TEST_F(SchemeResponseTest, BinaryAndEmptyFilesKeepTheirExactBytes) {
  SchemeResponse png = Serve("app://app.localhost/img/Logo.PNG");
  EXPECT_EQ(png.status_code, 200);
  // The positions rely on the order set by the test above: type first, then length.
  EXPECT_EQ(png.headers[0].second, "image/png");
  EXPECT_EQ(png.headers[1].second, "10");
  EXPECT_EQ(png.body, std::string_view("\x89PNG\r\n\x1a\n\0\0", 10));

  SchemeResponse empty = Serve("app://app.localhost/empty.txt");
  EXPECT_EQ(empty.status_code, 200);
  EXPECT_EQ(empty.headers[1],
            (std::pair<std::string, std::string>("Content-Length", "0")));
  EXPECT_TRUE(empty.body.empty());
}

TEST_F(SchemeResponseTest, AnotherHostIsServedFromWwwAllTheSame) {
  SchemeResponse response = Serve("app://other.example/data.csv?x=1");
  EXPECT_EQ(response.status_code, 200);
  EXPECT_EQ(response.headers[0].second, "text/csv; charset=utf-8");
  EXPECT_EQ(response.body, "a,b\n1,2\n");
}

// The first URL names no file, the next two name folders, which ReadFile turns down, and the last
// three are refused by FileForUrl before anything is read. All get the same answer, which carries
// neither a type nor a length header.
TEST_F(SchemeResponseTest, MissingFilesFoldersAndEscapesAnswer404) {
  const char* urls[] = {
      "app://app.localhost/missing.html",
      "app://app.localhost/img",
      "app://app.localhost/",
      "app://app.localhost/../package.json",
      "app://app.localhost/%2e%2e/package.json",
      "app://app.localhost/img/..%2F..%2Fpackage.json",
  };
  for (const char* url : urls) {
    SchemeResponse response = Serve(url);
    EXPECT_EQ(response.status_code, 404) << url;
    EXPECT_EQ(response.http_version, "HTTP/1.1") << url;
    EXPECT_EQ(response.headers, (Headers{{"Cache-Control", "no-store"}}))
        << url;
    EXPECT_EQ(response.body, "File not found") << url;
    EXPECT_EQ(response.body.size(), 14u) << url;
  }
}

// Isolation must reach the 404s too, whether the file is missing or the path was refused.
TEST_F(SchemeResponseTest, IsolationHeadersFollowTheOthersOnEveryAnswer) {
  const Headers isolation = {
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  };
  const struct {
    const char* url;
    int status;
    Headers headers;  // without the key
  } cases[] = {
      {"app://app.localhost/index.html",
       200,
       {{"Content-Type", "text/html; charset=utf-8"},
        {"Content-Length", "34"},
        {"Cache-Control", "no-store"}}},
      {"app://app.localhost/empty.txt",
       200,
       {{"Content-Type", "text/plain; charset=utf-8"},
        {"Content-Length", "0"},
        {"Cache-Control", "no-store"}}},
      {"app://app.localhost/missing.js", 404, {{"Cache-Control", "no-store"}}},
      {"app://app.localhost/../package.json",
       404,
       {{"Cache-Control", "no-store"}}},
  };
  // Each case runs both ways: the plain run shows that the three headers are absent when isolation
  // is off.
  for (bool isolated : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.url) + (isolated ? " isolated" : ""));
      SchemeResponse response = Serve(c.url, isolated);
      EXPECT_EQ(response.status_code, c.status);
      Headers expected = c.headers;
      if (isolated) {
        // Added at the end because the comparison is ordered: the isolation headers must come
        // after Cache-Control.
        expected.insert(expected.end(), isolation.begin(), isolation.end());
      }
      EXPECT_EQ(response.headers, expected);
    }
  }
}

}  // namespace
}  // namespace macshell
