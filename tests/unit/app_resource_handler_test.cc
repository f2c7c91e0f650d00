// AppResourceHandler over a temporary package: www/ files and an assets.dat,
// driven the way CEF drives it (ProcessRequest, GetResponseHeaders, Skip for
// ranges, ReadResponse until false).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cefwrapper/assets/app_resource_handler.h"
#include "cefwrapper/assets/mime_types.h"
#include "cefwrapper/package_config.h"
#include "cefwrapper/wrapper_app.h"
#include "test_util.h"
#include "wrapper_fakes.h"

namespace {

// The start of the page. Tests append the path in its HTML-escaped form, and the body ends right
// there, without a closing tag.
const char kNotFound[] =
    "<h1>404 Not Found</h1><p>The following file path was not found: ";
const char kRangeError[] =
    "<h1>416 Range Not Satisfiable</h1><p>An invalid range request was "
    "made.</p>";

// |size| bytes of a pattern that differs per |seed|.
std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    // 7 and 251 share no factor, so 251 different values pass before the pattern repeats and a
    // slice taken a few bytes off does not match. Seed 2 starts with 2, 9, 16.
    bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  }
  return bytes;
}

// What one request produced, copied out of the fakes so that a test can compare it after the
// handler is gone.
struct Served {
  int status = 0;
  std::string status_text;
  std::string mime_type;
  std::string charset;
  std::map<std::string, std::string> headers;
  // The length announced with the headers. It is kept apart from body.size() so that tests can
  // hold one against the other.
  int64_t length = 0;
  std::string body;
  int reads = 0;  // ReadResponse calls that returned true
};

class AppResourceHandlerTest : public testing::Test {
 protected:
  // index.html exists in www/ and in the bundle with different contents, so the body served tells
  // which source won.
  void SetUp() override {
    const std::string www = dir_.path() + "www/";
    WriteFile(www + "index.html", "<p>www</p>");
    WriteFile(www + "only-www.css", "body{}");
    WriteFile(www + "my song.ogg", Pattern(300, 1));
    WriteFile(www + "data.bin", Pattern(1000, 2));
    WriteFile(www + "forty.txt", Pattern(40, 3));
    WriteFile(www + "empty.txt", "");
    WriteFile(www + "sub/inner.txt", "inner");
    // One level above www/, so "../secret.txt" names a file that exists. A 404 for it therefore
    // means that the path was refused, not that nothing was there.
    WriteFile(dir_.path() + "secret.txt", "secret");

    // assets.dat with three files.
    bundle_files_ = {{"index.html", "<p>bundle</p>"},
                     {"big.bin", Pattern(1000, 4)},
                     {"dir/a.css", "a{}"}};
    std::string blob;
    std::string fdir = BundleBytes().U32(bundle_files_.size()).bytes();
    for (const auto& [name, content] : bundle_files_) {
      // The offset is blob.size() before the content is appended: index.html starts at 0 and is 13
      // bytes long, big.bin starts at 13 and dir/a.css at 1013.
      fdir += DirectoryEntry(name, blob.size(), content.size());
      blob += content;
    }
    WriteFile(
        dir_.path() + "assets.dat",
        BundleBytes().Header().Chunk("blob", blob).Chunk("fdir", fdir).bytes());
    // The app gets the address of config_, so a test can change a setting after SetUp and the next
    // request follows it.
    app_ = new WrapperApp(dir_.path(), dir_.path() + "data/", &config_);
  }

  void TearDown() override { app_->Shutdown(); }

  // Serves one request and reads the whole answer in pieces of |piece|.
  Served Serve(const std::string& url,
               const std::string& range = std::string(),
               int piece = 8192) {
    Served served;
    CefRefPtr<AppResourceHandler> handler(new AppResourceHandler(app_));
    CefRefPtr<FakeCallback> callback(new FakeCallback());
    // EXPECT rather than ASSERT in this helper, because ASSERT returns without a value and so
    // compiles only in functions that return void.
    EXPECT_TRUE(handler->ProcessRequest(new FakeRequest(url, range), callback));
    // The callback must have been continued exactly once by the time ProcessRequest returns, which
    // is why the headers can be asked for at once, without waiting.
    EXPECT_EQ(callback->continued, 1);

    CefRefPtr<FakeResponse> response(new FakeResponse());
    CefString redirect;
    handler->GetResponseHeaders(response, served.length, redirect);
    EXPECT_TRUE(redirect.empty());
    served.status = response->status;
    served.status_text = response->status_text;
    served.mime_type = response->mime_type;
    served.charset = response->charset;
    served.headers = response->headers;

    // CEF skips to the first byte of a range before reading.
    auto content_range = served.headers.find("Content-Range");
    if (content_range != served.headers.end()) {
      // For "bytes 10-19/1000" the text after the prefix is "10-19/1000", and stoll stops at the
      // dash, giving 10.
      const int64_t first =
          std::stoll(content_range->second.substr(strlen("bytes ")));
      // Starts at a value no skip can yield, so a handler that leaves it untouched fails the
      // comparison below.
      int64_t skipped = -1;
      EXPECT_TRUE(handler->Skip(first, skipped, nullptr));
      EXPECT_EQ(skipped, first);
    }

    std::vector<char> buffer(piece);
    // The bound keeps a handler that goes on returning true from hanging the test run.
    for (int guard = 0; guard < 1000000; ++guard) {
      // Reset before each call, so a count left unset fails the check for 0 at the end as well as
      // the check for a positive count.
      int read = -1;
      if (!handler->ReadResponse(buffer.data(), piece, read, nullptr)) {
        EXPECT_EQ(read, 0);
        break;
      }
      // To CEF, true with zero bytes means that data will come later through the callback. None is
      // passed here, so a successful read has to deliver something.
      EXPECT_GT(read, 0);
      EXPECT_LE(read, piece);
      served.body.append(buffer.data(), read);
      ++served.reads;
    }
    return served;
  }

  // Serves one request while the process has no file descriptor left, so
  // that opening a www/ file fails with EMFILE (24), also for root.
  Served ServeWithoutDescriptors(const std::string& url,
                                 const std::string& range = std::string()) {
    struct rlimit saved;
    EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    // open returns the lowest free number, so all numbers below next_fd are taken. With the limit
    // at next_fd, say 12, only 0 to 11 are allowed and the next open fails.
    const int next_fd = open("/dev/null", O_RDONLY);
    EXPECT_GE(next_fd, 0);
    close(next_fd);
    // Only the soft limit is lowered. The hard limit stays as saved, so the process may raise the
    // soft one again without privileges.
    struct rlimit tight = saved;
    tight.rlim_cur = next_fd;
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    Served served = Serve(url, range);
    // The limit holds for the whole process, so it is restored before returning; otherwise later
    // file access in this and other tests would fail.
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    return served;
  }

  // Members are destroyed in reverse order: app_ drops its reference before config_, whose address
  // it was given, and before dir_, whose path it was built on.
  TempDir dir_;
  PackageConfig config_;
  CefRefPtr<WrapperApp> app_;
  std::vector<std::pair<std::string, std::string>> bundle_files_;
};

TEST_F(AppResourceHandlerTest, FilesComeFromTheBundleFirstThenFromWww) {
  const struct {
    const char* url;
    const char* body;
  } cases[] = {
      {"app://localhost/index.html", "<p>bundle</p>"},
      {"app://localhost/dir/a.css", "a{}"},
      {"app://localhost/only-www.css", "body{}"},
      {"app://localhost/sub/inner.txt", "inner"},
  };
  for (const auto& c : cases) {
    const std::string path = std::string(c.url).substr(16);
    Served served = Serve(c.url);
    EXPECT_EQ(served.status, 200) << c.url;
    EXPECT_EQ(served.status_text, "OK");
    EXPECT_EQ(served.mime_type, GetMimeType(path));
    EXPECT_EQ(served.charset, IsTextMimeType(GetMimeType(path)) ? "utf-8" : "");
    // The whole map is compared, so an additional header fails the test too. With config_
    // untouched, that includes the isolation headers.
    EXPECT_EQ(served.headers,
              (std::map<std::string, std::string>{
                  {"Accept-Ranges", "bytes"}, {"Cache-Control", "no-store"}}));
    EXPECT_EQ(served.body, c.body);
    EXPECT_EQ(served.length, static_cast<int64_t>(strlen(c.body)));
  }
  // The loop takes its expected type from GetMimeType itself, so these two lines pin one result to
  // literal values.
  EXPECT_EQ(Serve("app://localhost/index.html").mime_type, "text/html");
  EXPECT_EQ(Serve("app://localhost/index.html").charset, "utf-8");
}

TEST_F(AppResourceHandlerTest, MissingAndEscapingPathsGetTheNotFoundPage) {
  const struct {
    const char* url;
    const char* named;  // what the page names
  } cases[] = {
      {"app://localhost/missing.js", "missing.js"},
      {"app://localhost/missing.js?v=2", "missing.js?v=2"},
      {"app://localhost/missing.html#/a", "missing.html#/a"},
      {"app://localhost/../secret.txt?v=1", "../secret.txt?v=1"},
      {"app://localhost/sub?/../../secret.txt", "sub?/../../secret.txt"},
      {"app://localhost/?v=1", "?v=1"},
      {"app://localhost/INDEX.HTML", "INDEX.HTML"},
      {"http://localhost/index.html", "http://localhost/index.html"},
      {"app://localhost", "app://localhost"},
      {"app://other/index.html", "app://other/index.html"},
      // Paths that would leave www/ after decoding.
      {"app://localhost/../secret.txt", "../secret.txt"},
      // Escaped dots stay escaped (CEF's spaces rule), so they name no
      // parent folder either.
      {"app://localhost/%2E%2E/secret.txt", "%2E%2E/secret.txt"},
      {"app://localhost/sub/%2e%2e/%2e%2e/secret.txt",
       "sub/%2e%2e/%2e%2e/secret.txt"},
      {"app://localhost/sub/..", "sub/.."},
      {"app://localhost//etc/hostname", "/etc/hostname"},
      // Markup in the path is shown as text, never run.
      {"app://localhost/%3Cscript%3Ealert('x')%3C/script%3E&amp;\"",
       "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;amp;&quot;"},
      {"app://localhost/<img src=x onerror=alert(1)>",
       "&lt;img src=x onerror=alert(1)&gt;"},
  };
  for (const auto& c : cases) {
    Served served = Serve(c.url);
    EXPECT_EQ(served.status, 404) << c.url;
    EXPECT_EQ(served.status_text, "Not Found");
    EXPECT_EQ(served.mime_type, "text/html");
    EXPECT_EQ(served.charset, "utf-8");
    // The comparison covers the full body, so "&amp;" in a URL must come out as "&amp;amp;": the
    // page shows the characters that were requested.
    EXPECT_EQ(served.body, std::string(kNotFound) + c.named) << c.url;
    EXPECT_EQ(served.length, static_cast<int64_t>(served.body.size()));
    EXPECT_EQ(served.headers.count("Content-Range"), 0u);
  }
}

TEST_F(AppResourceHandlerTest, QueryAndFragmentAreDroppedWhenTheNameIsMissing) {
  // Literal names with "?" and "#" are looked up first and win.
  WriteFile(dir_.path() + "www/odd?v=1.txt", "literal query");
  WriteFile(dir_.path() + "www/odd#a.txt", "literal fragment");
  // No file is called "odd?v=2.txt", so that request is cut at "?" and finds this one. The type
  // then follows the name that was found: "odd" has no extension, hence application/octet-stream
  // instead of text/plain.
  WriteFile(dir_.path() + "www/odd", "plain");
  const struct {
    const char* url;
    const char* body;
    const char* mime_type;
  } cases[] = {
      {"app://localhost/index.html?v=2", "<p>bundle</p>", "text/html"},
      {"app://localhost/index.html#/level/2", "<p>bundle</p>", "text/html"},
      {"app://localhost/index.html?x=1#/start", "<p>bundle</p>", "text/html"},
      {"app://localhost/only-www.css?v=3", "body{}", "text/css"},
      {"app://localhost/sub/inner.txt#top", "inner", "text/plain"},
      {"app://localhost/odd?v=1.txt", "literal query", "text/plain"},
      {"app://localhost/odd#a.txt", "literal fragment", "text/plain"},
      {"app://localhost/odd?v=2.txt", "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    Served served = Serve(c.url);
    EXPECT_EQ(served.status, 200) << c.url;
    EXPECT_EQ(served.body, c.body) << c.url;
    EXPECT_EQ(served.mime_type, c.mime_type) << c.url;
  }
  // Escapes are decoded after the cut, and ranges apply to the file found.
  EXPECT_EQ(Serve("app://localhost/my%20song.ogg?t=1").body, Pattern(300, 1));
  // Both ends of a range count, so 10-19 is ten bytes.
  Served range = Serve("app://localhost/data.bin?v=9", "bytes=10-19");
  EXPECT_EQ(range.status, 206);
  EXPECT_EQ(range.body, Pattern(1000, 2).substr(10, 10));
}

TEST_F(AppResourceHandlerTest, EscapedSpacesAreDecoded) {
  // The file on disk has a real space in its name, so the lookup succeeds only after %20 has been
  // decoded.
  Served served = Serve("app://localhost/my%20song.ogg");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.body, Pattern(300, 1));
}

TEST_F(AppResourceHandlerTest, ValidRangesAreServedAsPartialContent) {
  const std::string data = Pattern(1000, 2);
  const std::string big = Pattern(1000, 4);
  const struct {
    const char* url;
    const char* range;
    uint64_t first;
    // The last byte is included. A suffix range counts from the end: "bytes=-100" of 1000 bytes
    // runs from 900 to 999. Of a list of ranges the first alone is served, and white space around
    // the value is ignored.
    uint64_t last;
  } cases[] = {
      {"app://localhost/data.bin", "bytes=0-99", 0, 99},
      {"app://localhost/data.bin", "bytes=900-", 900, 999},
      {"app://localhost/data.bin", "bytes=-100", 900, 999},
      {"app://localhost/data.bin", "bytes=0-0", 0, 0},
      {"app://localhost/data.bin", " \tbytes=10-19\r\n ", 10, 19},
      {"app://localhost/data.bin", "bytes=0-99,200-299", 0, 99},
      {"app://localhost/data.bin", "bytes=-1000", 0, 999},
      {"app://localhost/big.bin", "bytes=100-199", 100, 199},
  };
  for (const auto& c : cases) {
    // Offsets in a bundled file count from the start of that file, not of the blob, where big.bin
    // begins at 13.
    const std::string& content =
        std::string(c.url).find("big") != std::string::npos ? big : data;
    Served served = Serve(c.url, c.range);
    EXPECT_EQ(served.status, 206) << c.range;
    EXPECT_EQ(served.status_text, "Partial Content");
    // operator[] yields an empty string for a missing header, so its absence shows up as a failed
    // comparison.
    EXPECT_EQ(served.headers["Content-Range"],
              "bytes " + std::to_string(c.first) + "-" +
                  std::to_string(c.last) + "/1000")
        << c.range;
    EXPECT_EQ(served.length, static_cast<int64_t>(c.last - c.first + 1));
    EXPECT_EQ(served.body, content.substr(c.first, c.last - c.first + 1))
        << c.range;
  }
}

TEST_F(AppResourceHandlerTest, InvalidRangesGetTheRangeErrorPage) {
  // Byte 999 is the last one, so 0-1000 is refused instead of being cut to fit, and a suffix
  // longer than the file is refused as well. "Bytes=0-9" shows that the unit is matched by case.
  const char* ranges[] = {"bytes=0-1000", "bytes=1000-", "bytes=-1001",
                          "bytes=5-3",    "Bytes=0-9",   "bytes 0-9",
                          "bytes=x-",     "bytes=-",     "bytes="};
  for (const char* range : ranges) {
    Served served = Serve("app://localhost/data.bin", range);
    EXPECT_EQ(served.status, 416) << range;
    EXPECT_EQ(served.status_text, "Range Not Satisfiable");
    EXPECT_EQ(served.mime_type, "text/html");
    EXPECT_EQ(served.body, kRangeError);
    // The size of the error page, not the 1000 bytes of data.bin.
    EXPECT_EQ(served.length, 75);
    // Without this header Serve skips nothing, so the page is read from its first byte.
    EXPECT_EQ(served.headers.count("Content-Range"), 0u);
  }
  // An empty file has no byte 0, so even the smallest range can't be met.
  EXPECT_EQ(Serve("app://localhost/empty.txt", "bytes=0-0").status, 416);
}

TEST_F(AppResourceHandlerTest, AnEmptyFileEndsAtTheFirstRead) {
  Served served = Serve("app://localhost/empty.txt");
  EXPECT_EQ(served.status, 200);
  EXPECT_EQ(served.length, 0);
  // Serve counts successful reads, so 0 means that the very first call returned false.
  EXPECT_EQ(served.reads, 0);
}

TEST_F(AppResourceHandlerTest, ReadsComeInThePiecesAsked) {
  Served served = Serve("app://localhost/forty.txt", "", 16);
  EXPECT_EQ(served.body, Pattern(40, 3));
  EXPECT_EQ(served.reads, 3);  // 16, 16, 8, then false
}

TEST_F(AppResourceHandlerTest, AReadThatYieldsNothingEndsTheResponse) {
  // A folder: its size and fopen succeed, reading it fails.
  Served folder = Serve("app://localhost/sub");
  // The status is settled before any byte is read, so the failing read can no longer turn it into
  // an error and just leaves the body empty.
  EXPECT_EQ(folder.status, 200);
  EXPECT_EQ(folder.body, "");

  // A file that shrank after its size was taken.
  CefRefPtr<AppResourceHandler> handler(new AppResourceHandler(app_));
  // Driven by hand instead of through Serve, because the file has to shrink between ProcessRequest
  // and the first read.
  ASSERT_TRUE(handler->ProcessRequest(
      new FakeRequest("app://localhost/data.bin"), new FakeCallback()));
  ASSERT_EQ(truncate((dir_.path() + "www/data.bin").c_str(), 10), 0);
  char buffer[4096];
  int read = 0;
  EXPECT_TRUE(handler->ReadResponse(buffer, sizeof(buffer), read, nullptr));
  EXPECT_EQ(read, 10);
  // The other 990 bytes never come. The response has to end here; returning true with nothing read
  // would leave CEF waiting.
  EXPECT_FALSE(handler->ReadResponse(buffer, sizeof(buffer), read, nullptr));
  EXPECT_EQ(read, 0);
}

TEST_F(AppResourceHandlerTest, AFileThatCantBeOpenedGetsTheServerErrorPage) {
  // A valid range is sent along to show that it is not applied to the error page, which arrives
  // whole and without Content-Range.
  Served served =
      ServeWithoutDescriptors("app://localhost/data.bin", "bytes=0-1");

  EXPECT_EQ(served.status, 500);
  EXPECT_EQ(served.status_text, "Internal Server Error");
  EXPECT_EQ(served.mime_type, "text/html");
  EXPECT_EQ(served.headers.count("Content-Range"), 0u);
  EXPECT_EQ(served.body,
            "<h1>500 Internal Server Error</h1><p>Sorry, something went "
            "wrong. (errno: 24)</p>");

  // Without read permission (root reads regardless).
  const std::string path = dir_.path() + "www/locked.txt";
  WriteFile(path, "locked");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // 13 is EACCES on Linux, as opposed to the 24 above, so the page carries the errno of the open
  // that failed.
  if (geteuid() != 0) {
    EXPECT_EQ(Serve("app://localhost/locked.txt").body,
              "<h1>500 Internal Server Error</h1><p>Sorry, something went "
              "wrong. (errno: 13)</p>");
  }
}

TEST_F(AppResourceHandlerTest, IsolationHeadersGoOnEveryAnswerWithTheKey) {
  // Browsers isolate a page when the opener and embedder policies are both present with such
  // values; with require-corp, the resource policy matters for what the page loads.
  const std::map<std::string, std::string> isolation = {
      {"Cross-Origin-Opener-Policy", "same-origin"},
      {"Cross-Origin-Embedder-Policy", "require-corp"},
      {"Cross-Origin-Resource-Policy", "same-origin"},
  };
  const struct {
    int status;
    const char* url;
    const char* range;
  } cases[] = {
      {200, "app://localhost/index.html", ""},  // from the bundle
      {200, "app://localhost/only-www.css", ""},
      {206, "app://localhost/data.bin", "bytes=0-9"},
      {206, "app://localhost/big.bin", "bytes=-5"},
      {404, "app://localhost/missing.js", ""},
      {404, "app://localhost/../secret.txt", ""},
      {416, "app://localhost/data.bin", "bytes=5-3"},
      {500, "app://localhost/data.bin", ""},  // no descriptor left
  };
  for (bool isolated : {false, true}) {
    // app_ was built in SetUp and is not rebuilt, so both passes work only if the setting is
    // looked up per request through the pointer.
    config_.cross_origin_isolated = isolated;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.url) + " " + c.range +
                   (isolated ? " isolated" : " not isolated"));
      // No URL leads to a 500 by itself, so that row is served with the descriptors used up.
      Served served = c.status == 500 ? ServeWithoutDescriptors(c.url, c.range)
                                      : Serve(c.url, c.range);
      EXPECT_EQ(served.status, c.status);
      for (const auto& [name, value] : isolation) {
        if (isolated) {
          EXPECT_EQ(served.headers[name], value) << name;
        } else {
          // count rather than operator[], which would insert the name it is asked for.
          EXPECT_EQ(served.headers.count(name), 0u) << name;
        }
      }
      // The other headers stay as they were.
      EXPECT_EQ(served.headers["Cache-Control"], "no-store");
      EXPECT_EQ(served.headers.count("Content-Range"),
                c.status == 206 ? 1u : 0u);
    }
  }
}

TEST_F(AppResourceHandlerTest, FilesBeyondFourGibibytesAreServedWhole) {
  // A sparse 5 GiB file with a marker past the 4 GiB line.
  const uint64_t size = 5ull << 30;
  // 4831838211 needs more than 32 bits. Cut to 32 bits it would be 536870915, still inside the
  // file but in its zeros, so the body would not be "MARK".
  const uint64_t marker_at = (9ull << 29) + 3;  // 4.5 GiB + 3
  const std::string path = dir_.path() + "www/huge.bin";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Extending a file this way leaves a hole that reads as zeros and takes up hardly any disk
  // space.
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(pwrite(fd, "MARK", 4, static_cast<off_t>(marker_at)), 4);
  close(fd);

  const std::string range = "bytes=" + std::to_string(marker_at) + "-" +
                            std::to_string(marker_at + 3);
  Served served = Serve("app://localhost/huge.bin", range);
  EXPECT_EQ(served.status, 206);
  EXPECT_EQ(served.headers["Content-Range"],
            "bytes " + std::to_string(marker_at) + "-" +
                std::to_string(marker_at + 3) + "/" + std::to_string(size));
  EXPECT_EQ(served.body, "MARK");

  // The last two bytes lie in the hole behind the marker. The expected string is built with a
  // count, since a literal of zeros would end at the first one.
  Served tail = Serve("app://localhost/huge.bin", "bytes=-2");
  EXPECT_EQ(tail.body, std::string(2, '\0'));

  // The whole answer announces all 5 GiB (read only its first piece here).
  CefRefPtr<AppResourceHandler> handler(new AppResourceHandler(app_));
  ASSERT_TRUE(handler->ProcessRequest(
      new FakeRequest("app://localhost/huge.bin"), new FakeCallback()));
  CefRefPtr<FakeResponse> response(new FakeResponse());
  int64_t length = 0;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);
  EXPECT_EQ(length, static_cast<int64_t>(size));
}

}  // namespace
