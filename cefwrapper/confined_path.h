#ifndef CEFWRAPPER_CONFINED_PATH_H_
#define CEFWRAPPER_CONFINED_PATH_H_

#include <string_view>

// Checks of relative paths taken from outside (a request URL, a bundle's
// directory, package.json) before they are joined to a folder. Segments are
// separated by "/" only: "\" is an ordinary byte of a name on Linux and macOS.

// True when |path| cannot name anything outside the folder it is joined to:
// not absolute, no ".." segment, no NUL byte (which would cut the name short
// at the system call). Empty and "." segments name the folder itself and are
// allowed, as is the empty path.
bool IsConfinedPath(std::string_view path);

// Stricter, for a name the caller compares or writes segment by segment: also
// not empty and no empty or "." segment, so that "./x" or "x//y" cannot pass
// for another spelling of "x" or "x/y".
bool IsPlainRelativePath(std::string_view path);

#endif  // CEFWRAPPER_CONFINED_PATH_H_
