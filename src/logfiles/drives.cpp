/*
 * Finds mounted drives that belong to a logger. get_all_drives runs lsblk with JSON output, and
 * drives_from_lsblk_json collects every non-empty mountpoint from its device tree. logger_drives
 * then keeps the drives that qdevices_is_msc recognises, either by a README containing the mark
 * text or, when include_sd is set, by a config file. qdevices_get_all_msc and
 * qdevices_get_msc_path chain these steps, the latter returning the first drive found.
 */
#include "logfiles/drives.hpp"

#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/process.hpp"
#include "core/syslog.hpp"
#include "store/file_help.hpp"
#include "store/logfile_names.hpp"

namespace mv::logfiles {

namespace fs = std::filesystem;

namespace {

// The text that marks a logger's README.
constexpr std::string_view README_MARK = "Vortane";

// Walks the tree depth first: a device's own mountpoint comes before those of its children.
// Entries that are not dicts or have no non-empty string mountpoint are skipped.
void collect_mountpoints(const Value& devices, std::vector<std::string>& out) {
  if (!devices.is_list()) return;
  for (const Value& dev : devices.as_list()) {
    if (!dev.is_dict()) continue;
    const Dict& d = dev.as_dict();
    if (const Value* mp = d.find("mountpoint"); mp && mp->is_string() && !mp->as_string().empty())
      out.push_back(mp->as_string());
    if (const Value* children = d.find("children")) collect_mountpoints(*children, out);
  }
}

}  // namespace

// Anything other than a dict with "blockdevices" yields an empty list.
std::vector<std::string> drives_from_lsblk_json(std::string_view json) {
  std::vector<std::string> out;
  const Value v = json_parse(json);
  if (v.is_dict())
    if (const Value* devices = v.as_dict().find("blockdevices")) collect_mountpoints(*devices, out);
  return out;
}

std::vector<std::string> get_all_drives() {
  const ProcessResult r = run_process({"lsblk", "--json", "-o", "NAME,TYPE,SIZE,MOUNTPOINT"}, 5000, true);
  // A non-zero exit throws with the command's output in the message.
  if (r.exit_code != 0) throw std::runtime_error(fmt::format("Command failed with code {}: {}", r.exit_code, r.out));
  return drives_from_lsblk_json(r.out);
}

bool qdevices_is_msc(const std::string& drive, bool include_sd) {
  std::error_code ec;
  const fs::path root(drive);
  // The error_code overloads keep access errors from throwing; an unreadable path just counts as
  // no file.
  if (fs::is_regular_file(root / store::FILENAME_README, ec)) {
    const std::string text = store::load_txt((root / store::FILENAME_README).string());
    if (text.find(README_MARK) != std::string::npos) {
      Log(fmt::format("qDevice Drive found via readme file: '{}'", drive));
      return true;
    }
  }
  // The config file alone is enough, but only when include_sd asks for it and the README test has
  // failed.
  if (include_sd && fs::is_regular_file(root / store::FILENAME_CONFIG, ec)) {
    Log(fmt::format("qDevice Drive found via config.txt: '{}'", drive));
    return true;
  }
  return false;
}

std::vector<std::string> logger_drives(const std::vector<std::string>& drives, bool include_sd) {
  std::vector<std::string> found;
  // Keeps the order of the input list.
  for (const std::string& drive : drives)
    if (qdevices_is_msc(drive, include_sd)) found.push_back(drive);
  return found;
}

std::vector<std::string> qdevices_get_all_msc(bool include_sd) { return logger_drives(get_all_drives(), include_sd); }

std::optional<std::string> qdevices_get_msc_path(bool include_sd) {
  std::vector<std::string> all = qdevices_get_all_msc(include_sd);
  // With several loggers, the first in lsblk order is returned.
  if (all.empty()) return std::nullopt;
  return all.front();
}

}  // namespace mv::logfiles
