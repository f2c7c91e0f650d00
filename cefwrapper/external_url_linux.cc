// Hands a URL to the desktop's default handler.

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "cefwrapper/wrapper_handler.h"

extern char** environ;

void OpenUrlExternally(const std::string& url) {
  // The URL is one element of the argument vector, never seen by a shell.
  std::string program = "xdg-open";
  std::vector<char*> argv;
  argv.push_back(program.data());
  std::string argument = url;
  if (!argument.empty()) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(),
                   environ) != 0) {
    return;  // no xdg-open: the popup is cancelled all the same
  }
  // xdg-open may wait for the browser it starts, so the UI thread never waits
  // for it; a thread of its own reaps it, so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}
