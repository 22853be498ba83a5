// Zip archives of folders (deflate) and their safe extraction.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mv::store {

struct ZipOptions {
  std::vector<std::string> excluded_extensions;             // last extension, with or without "."
  std::optional<std::string> zip_name;                      // default: the folder's name
  std::optional<std::string> output_folder;                 // default: the folder's parent
  std::function<bool(const std::string& filename)> filter;  // false skips the file
};

// Zips every file below the folder; entries are named by their path relative to the folder's
// parent (so all begin with the folder's name). Links are not followed. Returns the archive
// path; throws std::runtime_error when the archive cannot be written.
std::string zip_folder(const std::string& folder, const ZipOptions& opt = {});

// Extracts the archive into the output folder (default: the archive's folder) and returns it;
// nullopt when the archive does not exist. Entries that would land outside the folder
// (absolute paths, "..", links) are skipped with a log line. Throws when it is not a zip file.
std::optional<std::string> unzip(const std::string& archive, const std::optional<std::string>& output_folder = {});

}  // namespace mv::store
