#include "convert/logfile_reader.hpp"

#include <future>

#include <fmt/format.h>

#include "convert/logfile_html.hpp"
#include "convert/logfile_read_legacy.hpp"
#include "convert/logfile_read_v6.hpp"
#include "convert/logfile_side_files.hpp"
#include "core/performance_timer.hpp"
#include "core/syslog.hpp"
#include "store/datafile.hpp"

namespace mv::convert {

namespace {

// Writes the side files of the channels that do not go into the data set.
void write_side_channels(const std::string& raw_path, const LogfileRaw& raw, const ReadLogfileOptions& opt) {
  if (!raw.strings.empty()) {
    write_string_log_view(raw_path, raw.strings);
    write_string_side_files(raw_path, raw.strings);
  }
  if (!raw.bytes.empty()) {
    write_bytes_log_view(raw_path, raw.bytes);
    write_bytes_side_files(raw_path, raw.bytes);
  }
  if (!raw.can.empty()) {
    CanStepOptions co;
    co.dbc_folder = opt.dbc_folder;
    if (!can_convert_frames(raw.can, raw_path, co))
      throw std::runtime_error(fmt::format("cannot write the CAN side files of {}", raw_path));
  }
}

}  // namespace

std::optional<data::Type_Data> ReadLogfile(const std::filesystem::path& path,
                                           const formats::ProgressFn& callback_progress,
                                           const ReadLogfileOptions& opt) {
  PerformanceTimer timer;
  const int version = getVersionFromLogFile(path);
  if (version == -1) return std::nullopt;
  std::optional<LogfileRaw> raw;
  if (version == 6) {
    raw = read_logfile_v6(path, callback_progress);
  } else if (version >= 1 && version <= 5) {
    raw = read_logfile_legacy(path, version, callback_progress);
    if (!raw) return std::nullopt;
  } else {
    console_line(fmt::format("Unknown Logfileversion: {}", version));
    return std::nullopt;
  }
  timer.step("read");
  const std::string raw_path = path.string();
  // The side files (string/bytes logs, CAN step) share nothing with the data set: they are
  // written on a second thread while the data set is stored. get() rethrows their failure.
  std::future<void> side = std::async(std::launch::async, [&] { write_side_channels(raw_path, *raw, opt); });

  data::Type_Data& data = raw->data;
  std::vector<std::string> empty_groups;
  for (const auto& [name, group] : data)
    if (group.empty()) empty_groups.push_back(name);
  for (const auto& name : empty_groups) data.erase(name);
  store::store_mat(data, logfile_side_base(raw_path) + ".mat");
  timer.step("store");
  side.get();
  timer.step("side files");
  timer.print();
  console_line(fmt::format("Finished with {}\n", path.filename().string()));
  if (callback_progress) callback_progress(1.0);
  return std::move(data);
}

}  // namespace mv::convert
