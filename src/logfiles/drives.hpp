// Mounted drives and the ones that belong to a connected logger (its own drive or its memory
// card), for importing raw logs straight from the logger.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mv::logfiles {

// Mount points of every block device and partition that has one, as "lsblk --json" lists them.
// Throws std::runtime_error("Command failed with code {}: {}") when lsblk fails.
std::vector<std::string> get_all_drives();

// The mount points of an "lsblk --json" listing, in listing order (children after their parent).
std::vector<std::string> drives_from_lsblk_json(std::string_view json);

// A logger's drive: "README.TXT" in its root naming the maker, or (include_sd) a "config.txt".
bool qdevices_is_msc(const std::string& drive, bool include_sd = true);
// The logger drives among the given drives, in their order.
std::vector<std::string> logger_drives(const std::vector<std::string>& drives, bool include_sd = true);
std::vector<std::string> qdevices_get_all_msc(bool include_sd = true);
std::optional<std::string> qdevices_get_msc_path(bool include_sd = true);

}  // namespace mv::logfiles
