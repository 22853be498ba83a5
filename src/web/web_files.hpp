// Upload and download folders: safe file names, a new numbered folder per upload or download,
// and download paths that can never leave the download folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mv::web {

// The last path part of a name with every character outside letters, digits, "_", "-" and "."
// removed, and without leading or trailing dots; empty when nothing is left.
std::string secure_filename(std::string_view name);
// Creates a new folder PREFIX + N (N random in 0..10000, at least `digits` digits) in `base`;
// its name, or nothing when no free name was found.
std::optional<std::string> new_numbered_folder(const std::filesystem::path& base, const std::string& prefix,
                                               int digits);
// The file SUB/NAME inside `base` when both are plain names (no separators, not "." or "..")
// and the file exists there as a regular file.
std::optional<std::filesystem::path> resolve_download(const std::filesystem::path& base, std::string_view rel);
// Creates the folder when missing; when `empty` is set, removes everything inside it.
void prepare_folder(const std::filesystem::path& dir, bool empty);

}  // namespace mv::web
