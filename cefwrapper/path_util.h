#ifndef CEFWRAPPER_PATH_UTIL_H_
#define CEFWRAPPER_PATH_UTIL_H_

#include <string>

// All paths are byte strings; folder paths end with "/".

// $HOME, or the password-database home of the real user when HOME is unset
// (empty when there is none).
std::string GetHomeDirectory();

// $XDG_DATA_HOME exactly as set (an empty value stays empty); when unset,
// GetHomeDirectory() + "/.local/share".
std::string GetXdgDataHome();

// The folder of the running executable, ending with "/"; empty when
// /proc/self/exe can't be read.
std::string GetExecutableDirectory();

// The prefix of |path| up to and including its last "/" or "\"; |path| itself
// when it has neither.
std::string GetDirectoryOf(const std::string& path);

// The whole content of a file; empty when it can't be opened or sized.
std::string ReadWholeFile(const std::string& path);

// Creates the folder |path| and any missing parents, each new one with
// exactly |mode| (the umask does not narrow it: packages need their modes as
// written); folders that exist keep theirs. True when |path| is a folder
// afterwards; otherwise false with the reason, as strerror gives it, in
// |error|.
bool CreateFolders(const std::string& path, unsigned mode, std::string* error);

#endif  // CEFWRAPPER_PATH_UTIL_H_
