// Opening addresses, files and folders with the system's default applications. The program named
// by the environment variable MORVANE_OPENER replaces the system's opener (tests and machines
// without a desktop use it so that no real browser starts).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv {

// The local web interface: "http://localhost:PORT" ("https" when ssl is set).
std::string web_address(int port, bool ssl);

// Percent-encodes UTF-8 text for an address: letters, digits, "_.-~" and "/" stay, every other
// byte becomes %XX.
std::string percent_encode_path(std::string_view text);

// The argument vector that opens `target`: MORVANE_OPENER (when set and not empty) or the
// system's opener, with the target as its only argument. Throws std::runtime_error
// ("Unsupported Operating System") where the system has no known opener.
std::vector<std::string> opener_argv(const std::string& target);

// Runs the opener without a shell and waits for it at most timeout_ms; true when it ended with
// exit status 0. A failure is logged and otherwise left to the system.
bool open_with_system(const std::string& target, int timeout_ms = 5000);

}  // namespace mv
