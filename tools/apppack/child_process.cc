/*
 * Runs other programs without a shell and turns their failures into PackError. Both entry points
 * prepare file actions that redirect the child's standard output, start it through Spawn and
 * collect its status through Wait. RunChecked sends the output to a file or /dev/null and insists
 * on exit code 0, while RunForOutput reads it through a pipe and hands the exit code back. |argv|
 * must hold at least the program name.
 */
#include "tools/apppack/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/apppack/pack_error.h"

// Handed to posix_spawnp so that the child gets our environment.
extern char** environ;

namespace {

// Spawns |argv| with |actions| and returns its pid.
pid_t Spawn(const std::vector<std::string>& argv,
            posix_spawn_file_actions_t* actions) {
  // These pointers borrow the strings in |argv|, which outlive the spawn call. The closing nullptr
  // marks the end of the list for the new program.
  std::vector<char*> args;
  for (const std::string& arg : argv) {
    args.push_back(const_cast<char*>(arg.c_str()));
  }
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so the message is built from that value and not
  // from errno.
  const int spawn_error =
      posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ);
  if (spawn_error != 0) {
    throw PackError("cannot run " + argv[0] + ": " + strerror(spawn_error));
  }
  return pid;
}

// Waits for |pid|; its exit code, or -1 with |signal| set.
int Wait(pid_t pid, const std::string& name, int* signal) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      throw PackError("cannot wait for " + name + ": " + strerror(errno));
    }
  }
  // waitpid is called without flags that report stopped children, so a status that is not a normal
  // exit means that a signal ended the child.
  if (WIFEXITED(status)) {
    return WEXITSTATUS(status);
  }
  *signal = WTERMSIG(status);
  return -1;
}

}  // namespace

void RunChecked(const std::vector<std::string>& argv,
                const ChildOptions& options) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so the chdir takes effect before the open of
  // standard output.
  if (!options.cwd.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  }
  // Opened by the child after its chdir: a relative path is the caller's,
  // so it is made absolute here.
  std::string stdout_path = options.stdout_path;
  if (stdout_path.empty()) {
    stdout_path = "/dev/null";
  } else if (stdout_path[0] != '/') {
    // With a null buffer getcwd allocates the result, hence the free(). Called from /work,
    // "out.gz" becomes "/work/out.gz" whatever |options.cwd| is.
    char* here = getcwd(nullptr, 0);
    if (here) {
      stdout_path = std::string(here) + "/" + stdout_path;
      free(here);
    }
  }
  posix_spawn_file_actions_addopen(&actions, 1, stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  try {
    pid = Spawn(argv, &actions);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  int signal = 0;
  const int code = Wait(pid, argv[0], &signal);
  if (code == 0) {
    return;
  }
  // Wait returns either a positive exit code here or -1 with |signal| filled in, so the sign picks
  // the wording: "exit code 3" or "signal 9".
  throw PackError(argv[0] + " failed (" +
                  (code > 0 ? "exit code " + std::to_string(code)
                            : "signal " + std::to_string(signal)) +
                  ")");
}

ChildOutput RunForOutput(const std::vector<std::string>& argv) {
  int pipe_fds[2];
  // O_CLOEXEC keeps both pipe ends out of the started program. The dup2 copy on descriptor 1 does
  // not carry the flag, so that one stays open.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    throw PackError("cannot run " + argv[0] + ": " + strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  pid_t pid = 0;
  try {
    pid = Spawn(argv, &actions);
  } catch (...) {
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    throw;
  }
  posix_spawn_file_actions_destroy(&actions);
  // Our copy of the write end must go before the loop, or read() would never report the end of the
  // output.
  close(pipe_fds[1]);
  ChildOutput result;
  char buffer[4096];
  for (;;) {
    // The pipe is drained before the child is waited for. The other way round, a child that fills
    // the pipe would block on its write while we block in Wait.
    const ssize_t n = read(pipe_fds[0], buffer, sizeof(buffer));
    if (n > 0) {
      result.output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_fds[0]);
  int signal = 0;
  result.exit_code = Wait(pid, argv[0], &signal);
  return result;
}
