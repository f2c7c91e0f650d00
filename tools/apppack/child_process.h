#ifndef TOOLS_APPPACK_CHILD_PROCESS_H_
#define TOOLS_APPPACK_CHILD_PROCESS_H_

#include <string>
#include <vector>

// Runs |argv| (argv[0] looked up on PATH, no shell) and waits for it. Its
// standard output is discarded; standard error stays ours. Throws PackError
// when it cannot start or does not exit with 0.
void RunChecked(const std::vector<std::string>& argv);

#endif  // TOOLS_APPPACK_CHILD_PROCESS_H_
