// Starting outside programs: always with an argument vector (never through a shell) and a time-out.
#pragma once

#include <string>
#include <vector>

namespace mv {

struct ProcessResult {
  int exit_code = -1;  // -1 when it could not be started, was killed or timed out
  bool timed_out = false;
  std::string out;  // standard output, when captured
};

// Starts argv[0] (looked up in PATH unless it holds a slash) with default signal handling and
// no blocked signals; its standard output goes to stdout_fd when that is >= 0. Returns the
// process id, or -1 with errno set.
int spawn_process(const std::vector<std::string>& argv, int stdout_fd = -1);

// Runs argv[0] (looked up in PATH) with the arguments and waits at most timeout_ms (killing it
// after that). Standard output is captured when capture_stdout is set.
ProcessResult run_process(const std::vector<std::string>& argv, int timeout_ms, bool capture_stdout = false);

// True when a program of that name is found in PATH.
bool program_exists(const std::string& name);

}  // namespace mv
