// Starting outside programs: always with an argument vector (never through a shell) and a time-out.
#pragma once

#include <string>
#include <vector>

namespace mv {

struct ProcessResult {
  int exit_code = -1;   // -1 when it could not be started, was killed or timed out
  bool timed_out = false;
  std::string out;      // standard output, when captured
};

// Runs argv[0] (looked up in PATH) with the arguments and waits at most timeout_ms (killing it
// after that). Standard output is captured when capture_stdout is set.
ProcessResult run_process(const std::vector<std::string>& argv, int timeout_ms, bool capture_stdout = false);

// True when a program of that name is found in PATH.
bool program_exists(const std::string& name);

}  // namespace mv
