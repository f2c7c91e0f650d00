#ifndef MACSHELL_SCHEME_RESPONSE_H_
#define MACSHELL_SCHEME_RESPONSE_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace macshell {

inline constexpr char kNotFoundBody[] = "File not found";

// One complete answer to an app URL request.
struct SchemeResponse {
  int status_code = 0;
  std::string http_version;
  // Header name and value, in the order they are sent.
  std::vector<std::pair<std::string, std::string>> headers;
  // The file's bytes (a view of the caller's buffer, valid as long as it is)
  // or the static error text.
  std::string_view body;
};

// The answer for |url| once its file has been read: |file_bytes| holds the
// whole file, or is empty when the read failed. A file gets 200 with
// "Content-Type", "Content-Length" and "Cache-Control: no-store"; a failed
// read gets 404 with only "Cache-Control: no-store" and the body
// "File not found". With |cross_origin_isolated| (package.json's
// "cross-origin-isolated") both also carry "Cross-Origin-Opener-Policy:
// same-origin", "Cross-Origin-Embedder-Policy: require-corp" and
// "Cross-Origin-Resource-Policy: same-origin", so that the app's pages are
// cross-origin isolated (SharedArrayBuffer) and stay so on a 404.
SchemeResponse ResponseForReadOutcome(
    std::string_view url,
    std::optional<std::string_view> file_bytes,
    bool cross_origin_isolated);

}  // namespace macshell

#endif  // MACSHELL_SCHEME_RESPONSE_H_
