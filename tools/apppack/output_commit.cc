/*
 * Moves a finished output from its staged path to its final one, so that the final path never
 * shows a half-written result. CheckOutputPlace refuses unsuitable places; CommitOutput looks
 * again at what lies there, because it may have changed since, and then chooses between a plain
 * rename, an exchange and a replacement in steps. These renames go through RenameCalls, so a
 * caller can supply its own. Failures are thrown as PackError.
 */
#include "tools/apppack/output_commit.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/apppack/app_folder.h"
#include "tools/apppack/pack_error.h"
#include "tools/apppack/path_within.h"

namespace fs = std::filesystem;

namespace {

// A mark that is a link does not count, as links are not followed. If the mark cannot be examined,
// the folder is treated as one apppack did not make.
bool IsReadyFolder(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(
      fs::symlink_status(path + "/" + kReadyFolderMark, error));
}

// What lies at |path| that an output of |kind| must not replace; empty when
// there is nothing, or what it may replace.
std::string InTheWay(const std::string& path, OutputKind kind) {
  std::error_code error;
  // Links are not followed, so even a dangling link is reported as being in the way. A missing
  // path comes back as not_found, while none means that the status could not be determined.
  const fs::file_status status = fs::symlink_status(path, error);
  switch (status.type()) {
    case fs::file_type::not_found:
      return "";
    case fs::file_type::symlink:
      return "a link";
    case fs::file_type::directory:
      if (kind == OutputKind::kFile) {
        return "a folder";
      }
      return IsReadyFolder(path) ? "" : "a folder apppack did not make";
    case fs::file_type::regular:
      return kind == OutputKind::kFile ? "" : "a file";
    case fs::file_type::none:
      throw PackError("cannot look at '" + path + "': " + error.message());
    default:
      return "neither a file nor a folder";
  }
}

void CheckWhatIsThere(const std::string& path, OutputKind kind) {
  const std::string what = InTheWay(path, kind);
  if (!what.empty()) {
    throw PackError("'" + path + "' is in the way: it is " + what +
                    "; move it away or remove it");
  }
}

std::string SystemError(const std::string& what,
                        const std::string& path,
                        int error) {
  return what + " '" + path + "': " + strerror(error);
}

// Replaces the ready folder |final_path| with |staged| without the exchange.
void ReplaceInSteps(const std::string& staged,
                    const std::string& final_path,
                    const RenameCalls& calls) {
  // An empty folder beside the old one, which the old one then replaces.
  std::string aside = final_path + ".apppack-old-XXXXXX";
  // mkdtemp writes the chosen name into |aside| itself. The folder shares its parent with
  // |final_path|, which lets a rename move the old folder over it.
  if (!mkdtemp(aside.data())) {
    throw PackError(SystemError("cannot replace", final_path, errno));
  }
  if (calls.rename(final_path, aside) != 0) {
    // Saved first, because rmdir may overwrite errno.
    const int error = errno;
    rmdir(aside.c_str());
    throw PackError(SystemError("cannot replace", final_path, error));
  }
  // Until this rename succeeds, nothing stands at |final_path|.
  if (calls.rename(staged, final_path) != 0) {
    const int error = errno;
    // If putting the old folder back fails as well, the message says where it is now, but still
    // gives the error of the first failure.
    if (calls.rename(aside, final_path) != 0) {
      throw PackError(SystemError("cannot replace", final_path, error) +
                      "; the old folder is now '" + aside + "'");
    }
    throw PackError(SystemError("cannot replace", final_path, error));
  }
  std::error_code ignored;
  // The new folder is already in place, so a failure to delete the old one does not fail the
  // commit.
  fs::remove_all(aside, ignored);
}

}  // namespace

void CheckOutputPlace(const std::string& final_path,
                      OutputKind kind,
                      const std::string& app_dir) {
  const fs::path app = ResolvedPath(app_dir);
  const fs::path output = ResolvedPath(final_path);
  // With the app in /a/b, this refuses the outputs /a and /a/b, and the next test refuses
  // /a/b/out. Both paths are resolved first, so a link cannot hide the overlap.
  if (IsPathWithin(app, output)) {
    throw PackError("'" + final_path + "' is or holds the app folder '" +
                    app_dir + "': choose another --output");
  }
  if (IsPathWithin(output, app)) {
    throw PackError("'" + final_path + "' lies inside the app folder '" +
                    app_dir +
                    "', which apppack reads: choose another "
                    "--output");
  }
  CheckWhatIsThere(final_path, kind);
}

RenameCalls SystemRenameCalls() {
  RenameCalls calls;
  calls.exchange = [](const std::string& from, const std::string& to) {
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(),
                     RENAME_EXCHANGE);
  };
  calls.rename = [](const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str());
  };
  return calls;
}

void CommitOutput(const std::string& staged,
                  const std::string& final_path,
                  OutputKind kind,
                  const RenameCalls& calls) {
  CheckWhatIsThere(final_path, kind);
  std::error_code error;
  const bool replace_folder =
      kind == OutputKind::kFolder &&
      fs::is_directory(fs::symlink_status(final_path, error));
  // A folder output with nothing at its final path also takes this branch, since an exchange needs
  // both paths to exist.
  if (!replace_folder) {
    // A regular file there is replaced in one step.
    if (calls.rename(staged, final_path) != 0) {
      throw PackError(SystemError("cannot create", final_path, errno));
    }
    return;
  }
  // Any failure of the exchange, whatever its errno, leads to the replacement in steps.
  if (calls.exchange(staged, final_path) == 0) {
    return;
  }
  ReplaceInSteps(staged, final_path, calls);
}
