/*
 * Builds the whole answer in memory: the status and basic headers depend on whether file bytes
 * were given, and the isolation headers are then appended to either result.
 */
#include "macshell/scheme_response.h"

#include "macshell/mime_table.h"

namespace macshell {

namespace {
constexpr char kHttpVersion[] = "HTTP/1.1";
}  // namespace

SchemeResponse ResponseForReadOutcome(
    std::string_view url,
    std::optional<std::string_view> file_bytes,
    bool cross_origin_isolated) {
  SchemeResponse response;
  response.http_version = kHttpVersion;
  // Tests for missing bytes, not for zero bytes: an empty file still gets 200, with a
  // Content-Length of 0.
  if (!file_bytes) {
    response.status_code = 404;
    response.headers = {{"Cache-Control", "no-store"}};
    response.body = kNotFoundBody;
  } else {
    response.status_code = 200;
    response.headers = {
        {"Content-Type", ContentTypeForUrl(url)},
        {"Content-Length", std::to_string(file_bytes->size())},
        {"Cache-Control", "no-store"},
    };
    response.body = *file_bytes;
  }
  if (cross_origin_isolated) {
    response.headers.insert(response.headers.end(),
                            {{"Cross-Origin-Opener-Policy", "same-origin"},
                             {"Cross-Origin-Embedder-Policy", "require-corp"},
                             {"Cross-Origin-Resource-Policy", "same-origin"}});
  }
  return response;
}

}  // namespace macshell
