/*
 * Builds the local web address, percent-encodes paths for it, and starts the platform's opener
 * program on a target. opener_argv picks the program: a non-empty environment override first,
 * otherwise the opener chosen for the platform at compile time. open_with_system runs that program
 * through run_process with a time-out and logs why opening failed.
 */
#include "services/desktop_opener.hpp"

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>

#include "core/process.hpp"
#include "core/syslog.hpp"

namespace mv {

std::string web_address(int port, bool ssl) { return fmt::format("{}://localhost:{}", ssl ? "https" : "http", port); }

std::string percent_encode_path(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '.' || c == '-' || c == '~' || c == '/';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      // Writes the high nibble and then the low nibble. A space (0x20) becomes "%20", and the
      // UTF-8 bytes 0xC3 0xA9 become "%C3%A9".
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<std::string> opener_argv(const std::string& target) {
  // A variable that is set but empty counts as unset.
  if (const char* custom = std::getenv("MORVANE_OPENER"); custom && *custom) return {custom, target};
#if defined(_WIN32)
  // Explorer runs the shell's open action for files, folders and addresses.
  return {"explorer.exe", target};
#elif defined(__APPLE__)
  return {"open", target};
#elif defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
  return {"xdg-open", target};
#else
  throw std::runtime_error("Unsupported Operating System");
#endif
}

bool open_with_system(const std::string& target, int timeout_ms) {
  const std::vector<std::string> argv = opener_argv(target);
  const ProcessResult r = run_process(argv, timeout_ms);
  // Only exit status 0 counts as success, so a run that timed out returns false.
  if (r.exit_code == 0) return true;
  if (r.timed_out) Log(fmt::format("opening '{}' with {}: no answer within {} ms", target, argv[0], timeout_ms));
  else Log(fmt::format("opening '{}' with {} failed (exit status {})", target, argv[0], r.exit_code));
  return false;
}

}  // namespace mv
