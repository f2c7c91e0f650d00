#ifndef TOOLS_APPPACK_OUTPUT_COMMIT_H_
#define TOOLS_APPPACK_OUTPUT_COMMIT_H_

#include <functional>
#include <string>

// What an output is: the ready folder, or a file (.tar.gz, .deb).
enum class OutputKind { kFolder, kFile };

// Throws PackError, with one line naming |final_path|, unless an output of
// |kind| may go there: nothing there; for a folder, a ready folder apppack
// made (one holding kReadyFolderMark); for a file, a regular file (the same
// output made before). Also refuses a |final_path| that is, holds or lies
// inside the app folder |app_dir|, which apppack reads.
void CheckOutputPlace(const std::string& final_path,
                      OutputKind kind,
                      const std::string& app_dir);

// The renames CommitOutput makes, as the system calls do them: 0, or -1 with
// errno set. |exchange| swaps two existing paths in one step.
struct RenameCalls {
  std::function<int(const std::string&, const std::string&)> exchange;
  std::function<int(const std::string&, const std::string&)> rename;
};
RenameCalls SystemRenameCalls();

// Moves |staged| to |final_path|, after checking again what lies there. A
// ready folder there is exchanged with the new one in one step, leaving the
// old one at |staged|; where the file system cannot, the old one is moved
// aside and put back if the new one cannot take its place. Throws PackError.
void CommitOutput(const std::string& staged,
                  const std::string& final_path,
                  OutputKind kind,
                  const RenameCalls& calls = SystemRenameCalls());

#endif  // TOOLS_APPPACK_OUTPUT_COMMIT_H_
