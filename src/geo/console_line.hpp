// Plain lines on standard output, the "console lines" that report skipped operations
// (log lines with levels go through the system logger instead).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace mv::geo {

inline void console_line(std::string_view msg) {
  std::string line(msg);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace mv::geo
