#ifndef MACSHELL_MIME_TABLE_H_
#define MACSHELL_MIME_TABLE_H_

#include <map>
#include <string>
#include <string_view>

namespace macshell {

inline constexpr char kDefaultContentType[] = "application/octet-stream";

// Lower-case extension (without the dot) to content type. Built on first use
// (the first successful file answer) and kept, unchanged, for the rest of the
// program.
const std::map<std::string, std::string>& MimeTable();

// The content type for an app URL, from its path's lower-cased extension;
// kDefaultContentType when the table has none.
std::string ContentTypeForUrl(std::string_view url);

}  // namespace macshell

#endif  // MACSHELL_MIME_TABLE_H_
