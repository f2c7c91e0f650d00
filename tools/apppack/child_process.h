#ifndef TOOLS_APPPACK_CHILD_PROCESS_H_
#define TOOLS_APPPACK_CHILD_PROCESS_H_

#include <string>
#include <vector>

// Where a child runs and where its standard output goes. By default it runs
// in our folder and its output is discarded.
struct ChildOptions {
  std::string cwd;          // empty: ours
  std::string stdout_path;  // created or truncated, mode 0644; empty: none
};

// Runs |argv| (argv[0] looked up on PATH, no shell) and waits for it.
// Standard error stays ours. Throws PackError when it cannot start or does
// not exit with 0.
void RunChecked(const std::vector<std::string>& argv,
                const ChildOptions& options = {});

// How a child ended, and what it wrote to its standard output.
struct ChildOutput {
  int exit_code = -1;  // -1 when a signal ended it
  std::string output;
};

// Runs |argv| as above and collects its standard output. Throws PackError
// only when it cannot start or be waited for: the caller judges the exit
// code.
ChildOutput RunForOutput(const std::vector<std::string>& argv);

#endif  // TOOLS_APPPACK_CHILD_PROCESS_H_
