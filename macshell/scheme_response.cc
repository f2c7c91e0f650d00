#include "macshell/scheme_response.h"

#include "macshell/mime_table.h"

namespace macshell {

namespace {
constexpr char kHttpVersion[] = "HTTP/1.1";
}  // namespace

SchemeResponse ResponseForReadOutcome(
    std::string_view url,
    std::optional<std::string_view> file_bytes) {
  SchemeResponse response;
  response.http_version = kHttpVersion;
  if (!file_bytes) {
    response.status_code = 404;
    response.headers = {{"Cache-Control", "no-store"}};
    response.body = kNotFoundBody;
    return response;
  }
  response.status_code = 200;
  response.headers = {
      {"Content-Type", ContentTypeForUrl(url)},
      {"Content-Length", std::to_string(file_bytes->size())},
      {"Cache-Control", "no-store"},
  };
  response.body = *file_bytes;
  return response;
}

}  // namespace macshell
