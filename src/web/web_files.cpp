/*
 * Filesystem helpers for the web server: cleaning a client-supplied file name, creating a randomly
 * numbered new folder, resolving a download path that must stay inside a base folder, and creating
 * or emptying a folder. Errors are reported through empty results rather than exceptions.
 */
#include "web/web_files.hpp"

#include <fmt/format.h>

#include <random>

namespace mv::web {

namespace fs = std::filesystem;

std::string secure_filename(std::string_view name) {
  // Keeps only the part after the last slash or backslash. Example: "../a b/..x y.txt." becomes
  // "..x y.txt.", then "..xy.txt.", and after the dot trim "xy.txt".
  std::size_t cut = name.find_last_of("/\\");
  if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
  std::string out;
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.')
      out.push_back(c);
  std::size_t a = out.find_first_not_of('.');
  // An empty name or one made only of dots gives "".
  if (a == std::string::npos) return "";
  std::size_t b = out.find_last_not_of('.');
  return out.substr(a, b - a + 1);
}

std::optional<std::string> new_numbered_folder(const fs::path& base, const std::string& prefix, int digits) {
  // A single generator for all calls, seeded once on first use.
  static std::mt19937_64 rng{std::random_device{}()};  // NOLINT(bugprone-narrowing-conversions): a widening seed
  std::uniform_int_distribution<int> dist(0, 10000);
  std::error_code ec;
  // Errors here are ignored; a base that cannot be created makes create_directory fail below.
  fs::create_directories(base, ec);
  for (int attempt = 0; attempt < 100000; ++attempt) {
    // The number is zero-padded to digits, e.g. prefix "run", 42 and 4 give "run0042".
    std::string name = fmt::format("{}{:0{}}", prefix, dist(rng), digits);
    if (fs::create_directory(base / name, ec)) return name;  // false when it exists already
    // An existing folder means another draw; any real error ends the search.
    if (ec) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<fs::path> resolve_download(const fs::path& base, std::string_view rel) {
  std::size_t slash = rel.find('/');
  // rel must have the form "folder/file". A second slash lands in name and is refused by plain.
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view sub = rel.substr(0, slash), name = rel.substr(slash + 1);
  auto plain = [](std::string_view p) {
    return !p.empty() && p != "." && p != ".." && p.find_first_of("/\\") == std::string_view::npos &&
           p.find('\0') == std::string_view::npos;
  };
  if (!plain(sub) || !plain(name)) return std::nullopt;
  std::error_code ec;
  // canonical fails for a base that does not exist, which gives nullopt.
  fs::path root = fs::canonical(base, ec);
  if (ec) return std::nullopt;
  // canonical resolves symbolic links and fails when the file is missing.
  fs::path file = fs::canonical(root / fs::path(std::string(sub)) / fs::path(std::string(name)), ec);
  if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
  // Symbolic links inside the folder must not lead out of it either.
  auto rel_path = file.lexically_relative(root);
  // lexically_relative is empty when no relative path exists, and begins with ".." when the file
  // lies outside root.
  if (rel_path.empty() || *rel_path.begin() == "..") return std::nullopt;
  return file;
}

void prepare_folder(const fs::path& dir, bool empty) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    // A freshly created folder is already empty, so nothing more is done.
    return;
  }
  if (!empty) return;
  // Removes the folder's contents but keeps the folder itself. Errors are ignored, and an
  // unreadable folder simply yields no entries.
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

}  // namespace mv::web
