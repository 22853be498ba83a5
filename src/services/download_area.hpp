// The download area of the web server (PATH().DIR_WEBSERVER_DOWNLOAD): every file handed to a
// browser gets a new numbered folder of its own, and the browser fetches it as
// "/download/FOLDER/NAME".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mv::svc {

// A new folder PREFIX + N (N in 0..10000) in base (made when missing); its name.
std::string new_numbered_folder(const std::filesystem::path& base, const char* prefix);

// A file name made from a free text (a data set's name): letters, digits, "-", "_" and "." kept,
// every other run of characters one "_", no leading dot; `fallback` when nothing is left.
std::string download_file_stem(std::string_view text, std::string_view fallback);

// NAME in a new folder of the download area: the path to write and the "FOLDER/NAME" the
// browser fetches.
struct DownloadTarget {
  std::filesystem::path path;
  std::string relative;
};
DownloadTarget new_download_target(const std::string& name);

// Writes data as NAME into a new folder of the download area; returns "FOLDER/NAME". Throws
// when the file cannot be written.
std::string write_download(const std::string& name, std::string_view data);

}  // namespace mv::svc
