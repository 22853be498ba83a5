// Small file helpers used by every layer that writes files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mv {

// Reads a whole file; false when it cannot be opened.
[[nodiscard]] bool read_text_file(const std::filesystem::path& path, std::string& out);

// Writes data to a temporary file in the target's folder, flushes it and renames it over the
// target, so a crash or a full disk never leaves a half-written file in place of a good one.
// Throws std::runtime_error naming the file on failure (the previous file stays untouched).
void write_file_atomic(const std::filesystem::path& path, std::string_view data);

}  // namespace mv
