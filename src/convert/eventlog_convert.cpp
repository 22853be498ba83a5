// Converting raw event logs and serial logs into data-set files.
#include "convert/eventlog_convert.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "convert/eventlog_lookup.hpp"
#include "core/syslog.hpp"
#include "formats/qel_load.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"

namespace mv::convert {

namespace fs = std::filesystem;

bool ConvertEventLog_byPath(const std::string& path, bool override_,
                            const std::function<void(double)>& callback_progress) {
  // The output is the input with its extension replaced: ".../EventLog03.qel" gives
  // ".../EventLog03.mat".
  fs::path out = path;
  out.replace_extension(".mat");
  std::error_code ec;
  // An existing output is replaced atomically when the new one is written, never deleted
  // first: a failed conversion keeps the previous file.
  if (fs::exists(out, ec) && !override_) return false;
  data::Type_Data Data = formats::load_qel(path, callback_progress);
  // An empty data set, from an unreadable file or one with nothing to load, writes nothing and
  // counts as failure.
  if (Data.empty()) return false;
  try {
    store::StoreToPathOptions so;
    so.alphabetic = true;
    store::StoreData_toPath(Data, out.string(), so);
  } catch (const std::exception& e) {
    LogE(fmt::format("ConvertEventLog_byPath: {} not written: {}", out.string(), e.what()));
    return false;
  }
  return true;
}

bool ConvertEventLog_byDateNum(std::string_view datestring, const EventNums& eventnum,
                               const std::string& path_logfiles) {
  const std::string folder = store::getLogfilefolder(datestring, path_logfiles);
  std::vector<std::int64_t> available = store::getAllEventfileNum(datestring, true, path_logfiles);
  // Sorting and removing duplicates makes back() the highest number for -1, and makes "all"
  // convert each number once, in ascending order.
  std::sort(available.begin(), available.end());
  available.erase(std::unique(available.begin(), available.end()), available.end());
  std::vector<std::int64_t> nums;
  if (!eventnum.nums) {
    nums = available;
  } else {
    for (std::int64_t n : *eventnum.nums) {
      // -1 stands for the highest available number and is dropped when none is available. Other
      // listed numbers are not checked against available, so a missing one is reported in the loop
      // below, and a number listed twice is converted twice.
      if (n == -1) {
        if (available.empty()) continue;
        n = available.back();
      }
      nums.push_back(n);
    }
  }
  bool ok = true;
  for (std::int64_t n : nums) {
    const std::string raw = eventlog_raw_path_existing(folder, n);
    if (raw.empty()) {
      LogE(fmt::format("ERROR: Could not find {}", store::getEventLogRaw_Path(datestring, n, path_logfiles)));
      ok = false;
      continue;
    }
    // The call comes before "&& ok", so every number is still converted after an earlier failure.
    // The default override_ replaces existing outputs.
    ok = ConvertEventLog_byPath(raw) && ok;
  }
  return ok;
}

void ConvertCOMLog_Path(const std::string& folder, bool override_) {
  static constexpr std::array<std::string_view, 6> kStarts = {"COM", "SYS", "PUB", "SerialLog", "EventLog", "output_"};
  std::error_code ec;
  std::vector<fs::path> files;
  // With the error code, a missing or unreadable folder yields no entries instead of throwing; the
  // error is logged below as a warning.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const bool ext = name.ends_with(".txt") || name.ends_with(".TXT") || name.ends_with(".log");
    const bool start =
        std::any_of(kStarts.begin(), kStarts.end(), [&](std::string_view s) { return name.starts_with(s); });
    // The name must match both a prefix and a suffix, case-sensitively. Only ".txt", ".TXT" and
    // ".log" count as suffixes.
    if (ext && start && e.is_regular_file(ec)) files.push_back(e.path());
  }
  if (ec) LogW(fmt::format("ConvertCOMLog_Path: cannot list {}", folder));
  // Conversion runs in path order.
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    fs::path out = p;
    out.replace_extension(".mat");
    if (fs::exists(out, ec) && !override_) continue;
    console_line(fmt::format("Starting with {}", p.string()));
    // override_ was already applied by the skip above, so true is passed here. A failed conversion
    // is not reported to the caller.
    ConvertEventLog_byPath(p.string(), true);
  }
}

}  // namespace mv::convert
