// The app scheme's answer to an arbitrary URL path and "Range" value over a
// small package made at start-up (www/ files, an assets.dat, and files beside
// them that are not part of the app). Input: the path after the base URL, a
// newline, the Range value, and optionally a second newline and two bytes
// choosing the read size and an extra skip.
//
// Every byte served must be the requested slice of a file of the app (www/
// or a bundle entry), or one of the error pages.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cefwrapper/assets/app_resource_handler.h"
#include "cefwrapper/package_config.h"
#include "cefwrapper/wrapper_app.h"
#include "tests/unit/test_util.h"
#include "wrapper_fakes.h"

namespace {

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  }
  return bytes;
}

struct Package {
  Package() {
    www = {{"index.html", "<p>www</p>"},
           {"data.bin", Pattern(1000, 2)},
           {"my song.ogg", Pattern(300, 1)},
           {"empty.txt", ""},
           {"sub/inner.txt", "inner"}};
    for (const auto& [name, content] : www) {
      WriteFile(dir.path() + "www/" + name, content);
    }
    // Beside the app's files, never to be served.
    WriteFile(dir.path() + "secret.txt", "SECRET " + Pattern(200, 9));
    WriteFile(dir.path() + "data/profile.txt", "PROFILE");

    bundle = {{"index.html", "<p>bundle</p>"},
              {"big.bin", Pattern(1000, 4)},
              {"dir/a.css", "a{}"}};
    std::string blob;
    std::string fdir = BundleBytes().U32(bundle.size()).bytes();
    for (const auto& [name, content] : bundle) {
      fdir += DirectoryEntry(name, blob.size(), content.size());
      blob += content;
    }
    WriteFile(
        dir.path() + "assets.dat",
        BundleBytes().Header().Chunk("blob", blob).Chunk("fdir", fdir).bytes());
    app = new WrapperApp(dir.path(), dir.path() + "data/", &config);
    if (!app->asset_bundle().Find("big.bin").found) {
      __builtin_trap();
    }
  }
  ~Package() { app->Shutdown(); }

  // The app's files, whichever source they come from.
  bool IsSliceOfAppFile(const std::string& body,
                        uint64_t first,
                        uint64_t total) const {
    for (const auto* files : {&www, &bundle}) {
      for (const auto& [name, content] : *files) {
        if (content.size() == total && first <= total &&
            content.compare(first, body.size(), body) == 0 &&
            first + body.size() <= total) {
          return true;
        }
      }
    }
    return false;
  }

  TempDir dir;
  PackageConfig config;
  CefRefPtr<WrapperApp> app;
  std::map<std::string, std::string> www;
  std::map<std::string, std::string> bundle;
};

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, strlen(prefix), prefix) == 0;
}

// Made on the first input; removed (folder and all) when the run ends.
Package* g_package = nullptr;

Package* StartPackage() {
  g_package = new Package();
  atexit([] { delete g_package; });
  return g_package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Package* package = StartPackage();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line_end = input.find('\n');
  const std::string path = input.substr(0, line_end);
  std::string range;
  int piece = 8192;
  int64_t extra_skip = 0;
  if (line_end != std::string::npos) {
    const size_t range_end = input.find('\n', line_end + 1);
    range = input.substr(line_end + 1, range_end == std::string::npos
                                           ? std::string::npos
                                           : range_end - line_end - 1);
    if (range_end != std::string::npos && range_end + 2 < input.size()) {
      piece = 1 + static_cast<uint8_t>(input[range_end + 1]) * 40;
      extra_skip = static_cast<uint8_t>(input[range_end + 2]);
    }
  }

  CefRefPtr<AppResourceHandler> handler(new AppResourceHandler(package->app));
  CefRefPtr<FakeCallback> callback(new FakeCallback());
  if (!handler->ProcessRequest(
          new FakeRequest(package->app->base_url() + path, range), callback) ||
      callback->continued != 1) {
    __builtin_trap();
  }
  CefRefPtr<FakeResponse> response(new FakeResponse());
  int64_t length = -1;
  CefString redirect;
  handler->GetResponseHeaders(response, length, redirect);

  // As CEF does: skip to the first byte of a range, then read to the end.
  uint64_t first = 0;
  uint64_t total = static_cast<uint64_t>(length);
  auto content_range = response->headers.find("Content-Range");
  if (content_range != response->headers.end()) {
    unsigned long long a = 0, b = 0, t = 0;
    if (sscanf(content_range->second.c_str(), "bytes %llu-%llu/%llu", &a, &b,
               &t) != 3 ||
        a > b || b >= t || static_cast<int64_t>(b - a + 1) != length) {
      __builtin_trap();
    }
    first = a;
    total = t;
  }
  first += static_cast<uint64_t>(extra_skip);
  int64_t skipped = -1;
  if (!handler->Skip(static_cast<int64_t>(first), skipped, nullptr) ||
      skipped != static_cast<int64_t>(first)) {
    __builtin_trap();
  }
  std::string body;
  std::vector<char> buffer(piece);
  for (int guard = 0;; ++guard) {
    if (guard > 100000) {
      __builtin_trap();  // a response that never ends
    }
    int read = -1;
    if (!handler->ReadResponse(buffer.data(), piece, read, nullptr)) {
      break;
    }
    if (read <= 0 || read > piece) {
      __builtin_trap();
    }
    body.append(buffer.data(), read);
  }

  // The extra skip drops that many bytes from the front of what CEF would
  // have read.
  const uint64_t expected =
      length > extra_skip ? static_cast<uint64_t>(length - extra_skip) : 0;
  switch (response->status) {
    case 200:
    case 206:
      // A path naming a folder under www/ is answered 200 and ends without
      // a byte (its size and fopen succeed, reading fails).
      if (!body.empty() && (body.size() != expected ||
                            !package->IsSliceOfAppFile(body, first, total))) {
        __builtin_trap();
      }
      break;
    case 404:
    case 416:
    case 500: {
      const std::string page = std::string(
          response->status == 404   ? "<h1>404 Not Found</h1>"
          : response->status == 416 ? "<h1>416 Range Not Satisfiable</h1>"
                                    : "<h1>500 Internal Server Error</h1>");
      if (response->mime_type != "text/html" ||
          (extra_skip == 0 && !StartsWith(body, page.c_str())) ||
          body.size() != expected) {
        __builtin_trap();
      }
      break;
    }
    default:
      __builtin_trap();
  }
  return 0;
}
