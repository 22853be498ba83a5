// Loading CAN databases from the DBC folder.
#include "convert/can_dbs.hpp"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "core/syslog.hpp"
#include "formats/dbc_parse.hpp"

namespace mv::convert {

namespace fs = std::filesystem;

// Appends ".dbc" when it is missing and keeps only the file-name part, so "../x" reads
// folder/x.dbc. A read or parse failure logs a warning and gives nothing.
std::optional<formats::DbcDatabase> can_load_db(std::string dbc_name, const std::string& folder) {
  if (!dbc_name.ends_with(".dbc")) dbc_name += ".dbc";
  std::string text;
  const fs::path path = fs::path(folder) / fs::path(dbc_name).filename();  // stays in the folder
  if (!read_text_file(path, text)) {
    LogW(fmt::format("failed to load dbc file: '{}'", dbc_name));
    return std::nullopt;
  }
  formats::DbcParseResult res = formats::dbc_parse(text);
  if (!res.ok) {
    LogW(fmt::format("failed to load dbc file: '{}'", dbc_name));
    return std::nullopt;
  }
  // Reports at most 20 problems: 25 problems give 20 line warnings plus "5 more problems".
  constexpr std::size_t kMaxReported = 20;
  for (std::size_t i = 0; i < res.problems.size() && i < kMaxReported; ++i)
    LogW(fmt::format("dbc file '{}' line {}: {}", dbc_name, res.problems[i].line, res.problems[i].text));
  if (res.problems.size() > kMaxReported)
    LogW(fmt::format("dbc file '{}': {} more problems", dbc_name, res.problems.size() - kMaxReported));
  // The database is named by the given name with ".dbc" added, not by the path that was read.
  res.db.name = dbc_name;
  return std::move(res.db);
}

// Gives an empty list when the folder cannot be opened. Only regular files ending in ".dbc"
// (case-sensitive, so "X.DBC" is skipped) are loaded, in name order, and files that fail to load
// are left out.
std::vector<formats::DbcDatabase> can_load_dbs(const std::string& folder) {
  std::vector<formats::DbcDatabase> dbs;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) {
    console_line(fmt::format("get_files_in_Folder: Error with access to '{}'", folder));
    return dbs;
  }
  for (const auto& e : it) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".dbc") && e.is_regular_file(ec)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());  // a stable choice of which file wins a shared identifier
  for (const std::string& n : names)
    if (auto db = can_load_db(n, folder)) dbs.push_back(std::move(*db));
  return dbs;
}

}  // namespace mv::convert
