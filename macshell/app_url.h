#ifndef MACSHELL_APP_URL_H_
#define MACSHELL_APP_URL_H_

#include <optional>
#include <string>
#include <string_view>

// The app URL space: app://app.localhost/<path below www/>.
namespace macshell {

inline constexpr char kAppScheme[] = "app";
inline constexpr char kAppHost[] = "app.localhost";

// "app://app.localhost/": the base of every app URL.
std::string AppBaseUrl();

// The percent-decoded path of an absolute URL (it begins with "/"), without
// query or fragment. Empty when the URL has no such path or holds a broken
// percent escape.
std::optional<std::string> UrlPath(std::string_view url);

// The file that answers |url|: |resource_dir| joined with "www" followed by
// the URL's decoded path. The URL's host, query and fragment play no part.
// Empty when the URL has no usable path or when the path could leave www/
// (a ".." segment, also when written as "%2e%2e") or holds a NUL byte; the
// request is then answered as a missing file.
std::optional<std::string> FileForUrl(std::string_view resource_dir,
                                      std::string_view url);

// The extension of the last segment of |path|, lower-cased, without the dot;
// empty when there is none. A leading dot ("/.hidden") starts no extension.
std::string PathExtension(std::string_view path);

}  // namespace macshell

#endif  // MACSHELL_APP_URL_H_
