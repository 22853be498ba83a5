// Finding event logs and the data logs they cover, from the raw event-log text.
#include "convert/eventlog_lookup.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qel_line.hpp"
#include "formats/qel_load.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"

namespace mv::convert {

namespace fs = std::filesystem;

namespace {
// The format comes from the store's name constants at run time and takes the event number as its
// only argument.
std::string event_name(const char* format, std::int64_t num) { return fmt::format(fmt::runtime(format), num); }

// The whole file is read as bytes. False is returned when the file cannot be opened or a read
// error sets the bad bit; reaching the end of the file is not an error.
bool read_bytes(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

// The raw event log, reported when missing or unreadable.
bool read_raw_eventlog(std::int64_t eventnum, const std::string& folder, std::vector<std::uint8_t>& bytes) {
  const std::string path = eventlog_raw_path_existing(folder, eventnum);
  if (path.empty()) {
    // When neither raw name exists, the message names the path under the current format.
    LogE(fmt::format("ERROR: Could not find {}",
                     (fs::path(folder) / event_name(store::FILEFORMAT_EVENTLOG_RAW, eventnum)).string()));
    return false;
  }
  if (!read_bytes(path, bytes)) {
    LogE(fmt::format("ERROR: Could not open {}", path));
    return false;
  }
  return true;
}
}  // namespace

std::string eventlog_raw_path_existing(const std::string& folder, std::int64_t eventnum) {
  std::error_code ec;
  // The current name format is tried before the old one, and the first regular file wins. An error
  // while checking counts as absent.
  for (const char* format : {store::FILEFORMAT_EVENTLOG_RAW, store::FILEFORMAT_EVENTLOG_RAW_OLD}) {
    const fs::path p = fs::path(folder) / event_name(format, eventnum);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

std::vector<std::pair<double, std::string>> LoadEventLogRawLines(std::int64_t eventnum, const std::string& folder) {
  std::vector<std::pair<double, std::string>> out;
  std::vector<std::uint8_t> bytes;
  if (!read_raw_eventlog(eventnum, folder, bytes)) return out;
  formats::qel_for_each_line(bytes, [&](std::size_t, std::string_view line) {
    const auto ts = formats::qel_dataline_extract_timestamp(line);
    // Lines without a time stamp are dropped, and the data part of each kept line is copied out of
    // the byte buffer.
    if (ts.t) out.emplace_back(*ts.t, std::string(ts.data));
  });
  return out;
}

std::vector<std::int64_t> eventlog_line_lognums(std::string_view line) {
  std::vector<std::int64_t> nums;
  // Only lines with one of the three start markers are searched, so "LOG" names in other lines
  // never count.
  if (line.find("New Logfile Started") == std::string_view::npos &&
      line.find("storage.logfile.new") == std::string_view::npos &&
      line.find("storage.dlog: new") == std::string_view::npos)
    return nums;
  // Every "LOG" + digits + one character + "TXT"/"qdl", scanning left to right.
  std::size_t pos = 0;
  while ((pos = line.find("LOG", pos)) != std::string_view::npos) {
    std::size_t d = pos + 3;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
    const std::size_t ndig = d - (pos + 3);
    // the digits are greedy but may give one back to the "any character" slot
    bool matched = false;
    // Trying fewer digits lets the last digit serve as the separator slot. "LOG1234TXT": take=4
    // would read past the end, take=3 finds "TXT" after the '4' slot, and 123 is recorded.
    // "LOG05.qdl" matches at once with take=2 and records 5.
    for (std::size_t take = ndig; take >= 1 && !matched; --take) {
      const std::size_t ext = pos + 3 + take + 1;
      // The extension would run past the end of the line, so one digit fewer is tried.
      if (ext + 3 > line.size()) continue;
      const std::string_view e = line.substr(ext, 3);
      if (e == "TXT" || e == "qdl") {
        const std::string_view digits = line.substr(pos + 3, take);
        std::int64_t v = 0;
        for (char c : digits) v = v * 10 + (c - '0');
        // Numbers of more than 18 digits are not recorded, but the scan still moves past them.
        if (digits.size() <= 18) nums.push_back(v);
        pos = ext + 3;
        matched = true;
      }
    }
    // No match: the scan moves past this "LOG" and looks for the next one.
    if (!matched) pos += 3;
  }
  return nums;
}

std::vector<std::int64_t> getAllLogfileNum_inEventLog(std::int64_t eventnum, const std::string& folder) {
  std::vector<std::int64_t> nums;
  std::vector<std::uint8_t> bytes;
  if (!read_raw_eventlog(eventnum, folder, bytes)) return nums;
  formats::qel_for_each_line(bytes, [&](std::size_t, std::string_view line) {
    // Only time-stamped lines are searched, as in LoadEventLogRawLines.
    if (!formats::qel_dataline_extract_timestamp(line).t) return;
    for (std::int64_t n : eventlog_line_lognums(line)) nums.push_back(n);
  });
  return nums;
}

std::vector<std::int64_t> getEventLogNum_byLognum(const std::vector<std::int64_t>& lognums, const std::string& folder) {
  std::vector<std::int64_t> result;
  std::vector<std::int64_t> missing = lognums;
  // Sorting and removing duplicates lets the reverse loop visit each event log once, highest
  // number first.
  std::vector<std::int64_t> events = store::getAllEventLogNum_byPath(folder, true);
  std::sort(events.begin(), events.end());
  events.erase(std::unique(events.begin(), events.end()), events.end());
  // The loop stops once every requested log has been found, so older event logs are not read.
  // Example: lognums {4,5}; event log 7 names 5 and event log 6 names 4 and 5; the result is [7,
  // 6] and event log 5 is never opened.
  for (auto it = events.rbegin(); it != events.rend() && !missing.empty(); ++it) {
    const std::vector<std::int64_t> covered = getAllLogfileNum_inEventLog(*it, folder);
    bool any = false;
    for (std::int64_t n : covered) {
      auto m = std::find(missing.begin(), missing.end(), n);
      if (m != missing.end()) {
        any = true;
        missing.erase(m);
      } else if (std::find(lognums.begin(), lognums.end(), n) != lognums.end()) {
        any = true;
      }
    }
    if (any) result.push_back(*it);
  }
  return result;
}

}  // namespace mv::convert
