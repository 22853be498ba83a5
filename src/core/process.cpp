/*
 * Starts outside programs with posix_spawnp and an argument vector. spawn_process only starts the
 * child. run_process builds on it: it optionally pipes the child's standard output back, then
 * repeatedly checks the child's exit and reads the pipe until both are finished, or kills the
 * child when the deadline passes.
 */
#include "core/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "core/unique_fd.hpp"

extern char** environ;

namespace mv {

bool program_exists(const std::string& name) {
  // A name holding a slash is checked as a path directly, without searching PATH.
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p(path);
  std::size_t start = 0;
  // Walks the ':'-separated PATH entries and skips empty ones; "/bin:/usr/bin" checks "/bin" and
  // then "/usr/bin".
  while (start <= p.size()) {
    auto end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((std::filesystem::path(dir) / name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

int spawn_process(const std::vector<std::string>& argv, int stdout_fd) {
  if (argv.empty()) {
    errno = EINVAL;
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  // The pointers refer into argv's strings, which live until the spawn returns; exec needs the
  // closing null entry.
  args.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (stdout_fd >= 0) posix_spawn_file_actions_adddup2(&fa, stdout_fd, 1);
  // The program blocks SIGINT/SIGTERM for its own threads; a child starts clean.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // An empty mask plus default handling for every signal; the flags are what make the spawn apply
  // these two attributes.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    // posix_spawnp returns its error code instead of setting errno, so it is copied for the
    // caller.
    errno = rc;
    return -1;
  }
  return pid;
}

ProcessResult run_process(const std::vector<std::string>& argv, int timeout_ms, bool capture_stdout) {
  ProcessResult res;
  int pipefd[2] = {-1, -1};
  // Close-on-exec keeps both pipe ends out of the child, except the write end duplicated onto
  // descriptor 1. A failed pipe returns exit_code -1 with nothing started.
  if (capture_stdout && ::pipe2(pipefd, O_CLOEXEC) != 0) return res;
  const UniqueFd read_end(pipefd[0]);
  pid_t pid = -1;
  {
    // Without capture this is -1, which means no redirection. Closing the parent's copy right
    // after the spawn lets read see end-of-file once the child's copy closes.
    const UniqueFd write_end(pipefd[1]);  // the child holds its own copy
    pid = spawn_process(argv, write_end.get());
  }
  if (pid < 0) return res;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  bool exited = false;
  // Without capture the pipe counts as already closed, so the loop ends on the exit alone.
  bool pipe_open = capture_stdout;
  while (true) {
    if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
    // Both the exit and end-of-file are awaited, so output written just before the exit is still
    // read.
    if (exited && !pipe_open) break;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // At the deadline the child is killed and reaped if still running; output read so far is kept,
    // and exit_code stays -1.
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      if (!exited) ::waitpid(pid, &status, 0);
      res.timed_out = true;
      return res;
    }
    if (pipe_open) {
      pollfd p{read_end.get(), POLLIN, 0};
      // Waits at most 50 ms (or the time left), so the exit check and the deadline are revisited
      // often.
      if (::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50))) > 0) {
        char buf[4096];
        ssize_t n = ::read(read_end.get(), buf, sizeof buf);
        if (n > 0) res.out.append(buf, static_cast<std::size_t>(n));
        else if (n == 0) pipe_open = false;
      }
    } else {
      // With no pipe to wait on, this pause spaces out the waitpid checks.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Only a normal exit sets exit_code; a child ended by a signal leaves -1.
  if (WIFEXITED(status)) res.exit_code = WEXITSTATUS(status);
  return res;
}

}  // namespace mv
