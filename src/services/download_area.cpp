/*
 * Manages the web server's download folder. Each file gets a freshly created, randomly numbered
 * subfolder, and a name counts as taken only when create_directory reports that it made the
 * folder. write_download writes the file there with write_file_atomic and returns the
 * "FOLDER/NAME" part that the browser fetches.
 */
#include "services/download_area.hpp"

#include <cctype>
#include <random>
#include <stdexcept>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "core/paths.hpp"

namespace mv::svc {

namespace fs = std::filesystem;

namespace {

std::string random_number_name(const char* prefix) {
  // A single generator is shared by all calls and seeded once per process.
  static std::mt19937_64 rng{std::random_device{}()};  // NOLINT(bugprone-narrowing-conversions): a widening seed
  // Both bounds are inclusive, so each prefix has 10001 possible names.
  return fmt::format("{}{}", prefix, std::uniform_int_distribution<int>(0, 10000)(rng));
}

}  // namespace

std::string new_numbered_folder(const fs::path& base, const char* prefix) {
  fs::create_directories(base);
  // Gives up with an exception after 100000 random tries, for instance when the folder cannot be
  // created or nearly every name is taken.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    std::string name = random_number_name(prefix);
    if (fs::create_directory(base / name)) return name;
  }
  throw std::runtime_error(fmt::format("no free folder name in {}", base.string()));
}

std::string download_file_stem(std::string_view text, std::string_view fallback) {
  std::string out;
  for (char c : text) {
    // A run of other characters adds one "_" only after something was kept. For example, "My log
    // (1).mf4" becomes "My_log_1_.mf4".
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') out += c;
    else if (!out.empty() && out.back() != '_') out += '_';
  }
  while (!out.empty() && (out.front() == '.' || out.front() == '_')) out.erase(out.begin());
  while (!out.empty() && out.back() == '_') out.pop_back();
  // For example, "..." loses all its leading dots and becomes empty, so the fallback is used.
  return out.empty() ? std::string(fallback) : out;
}

DownloadTarget new_download_target(const std::string& name) {
  const fs::path downloads = fs::absolute(PATH().DIR_WEBSERVER_DOWNLOAD);
  const std::string sub = new_numbered_folder(downloads, "d");
  return {downloads / sub / name, sub + "/" + name};
}

std::string write_download(const std::string& name, std::string_view data) {
  DownloadTarget target = new_download_target(name);
  write_file_atomic(target.path, data);
  return target.relative;
}

}  // namespace mv::svc
