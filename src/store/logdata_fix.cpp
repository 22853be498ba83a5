/*
 * Repairs data sets written under older group names or with a clock bug, and walks every log of a
 * logfiles root. LogData_Fix does the renames every data set gets. LogData_Fix_OldLogfiles adds
 * the steps bound to the date parsed from the date string, plus repair_hhmmss for listed dates.
 * Each step reports whether it changed the data, and these results are OR-ed so callers know
 * whether to store again. Logfiles_FixAllLogfiles drives LogData_Fix through
 * Logfiles_RunForAllLogfiles and writes back only changed files.
 */
#include "store/logdata_fix.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/data_edit.hpp"
#include "data/trace_arith.hpp"
#include "data/trace_smooth.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"

namespace mv::store {
namespace {

using data::Type_Data;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;
using std::chrono::year_month_day;

// Moves group `from` to `to`: to the end, or into the place of an existing group of that name.
bool rename_group(Type_Data& Data, std::string_view from, std::string_view to) {
  // A missing source group counts as no change; otherwise the result of Type_Data::rename is
  // passed on.
  if (!Data.contains(from)) return false;
  return Data.rename(from, to);
}

// The calendar date of the date string's first part (before the first "_"); nullopt when it
// is not a real Y-M-D date.
std::optional<year_month_day> date_of(std::string_view datestring) {
  // Only the part before the first "_" counts, so "2020-08-12_F" is read as 2020-08-12.
  std::string_view s = datestring.substr(0, datestring.find('_'));
  int parts[3];
  for (int i = 0; i < 3; ++i) {
    std::size_t dash = i < 2 ? s.find('-') : s.size();
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view p = s.substr(0, dash);
    auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), parts[i]);
    // An empty part or trailing characters reject the string; "2021-03-05-07" fails because its
    // third part "05-07" is not all digits.
    if (ec != std::errc() || end != p.data() + p.size() || p.empty()) return std::nullopt;
    s = i < 2 ? s.substr(dash + 1) : std::string_view{};
  }
  year_month_day d{year{parts[0]}, month{static_cast<unsigned>(parts[1])}, day{static_cast<unsigned>(parts[2])}};
  // Zero and negative months or days are rejected here because the unsigned casts above would wrap
  // them. ok() then rejects dates such as 2021-02-30.
  if (parts[1] < 1 || parts[2] < 1 || !d.ok()) return std::nullopt;
  return d;
}

constexpr year_month_day ymd(int y, unsigned m, unsigned d) { return {year{y}, month{m}, day{d}}; }

data::SmoothWindow window(long samples) {
  data::SmoothWindow w;
  w.i_range = samples;
  return w;
}

// Floored modulo whose result takes the sign of m: py_mod(-5, 100) is 95, where std::fmod gives
// -5.
double py_mod(double x, double m) { return x - std::floor(x / m) * m; }

// Undoes HHMMSS samples stored at ten times their value. True when any sample jumped.
bool repair_hhmmss(Type_Data& Data) {
  const std::string_view G = "GPS_Time";
  data::Trace_Derivative(Data, G, "HHMMSS", "dev1");
  auto& grp = *Data.find(G);
  std::vector<double> dev1 = grp.find("dev1")->to_doubles();
  std::vector<double> dev2(dev1.size());
  // Steps of dev1 under 9 or strictly between 390 and 410 are marked 0, and every other step is
  // marked 1.
  for (std::size_t i = 0; i < dev1.size(); ++i) dev2[i] = (dev1[i] < 9 || (dev1[i] > 390 && dev1[i] < 410)) ? 0.0 : 1.0;
  grp.set("dev2", data::Type_Trace(std::move(dev2)));
  // A 7-sample median keeps a mark only where most samples of its window are marked.
  data::Trace_Smooth_Median(Data, G, "dev2", {}, window(7));

  // The group is looked up again after each data:: call, since those calls write into Data.
  auto& g = *Data.find(G);
  const std::span<const double> jump = g.find("dev2")->f64();
  bool changed = false;
  std::vector<double> hhmmss = g.find("HHMMSS")->to_doubles();
  for (std::size_t i = 0; i < hhmmss.size() && i < jump.size(); ++i)
    if (jump[i] == 1.0) {
      // A marked sample is divided by ten and truncated: 1234560 becomes 123456.
      hhmmss[i] = std::trunc(hhmmss[i] / 10.0);
      changed = true;
    }
  g.set("HHMMSS", data::Type_Trace(std::move(hhmmss)));
  data::Trace_Smooth_Median(Data, G, "HHMMSS", {}, window(3));

  auto& g2 = *Data.find(G);
  const std::vector<double> t = g2.find("HHMMSS")->to_doubles();
  std::vector<double> sec(t.size()), min(t.size()), hour(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // Splits HHMMSS into its fields; 123456 gives Seconds 56, Minutes trunc(3456/100) = 34 and
    // Hour trunc(123456/10000) = 12. Seconds keep any fraction.
    sec[i] = py_mod(t[i], 100);
    min[i] = std::trunc(py_mod(t[i], 10000) / 100);
    hour[i] = std::trunc(py_mod(t[i], 1000000) / 10000);
  }
  g2.set("Seconds", data::Type_Trace(std::move(sec)));
  g2.set("Minutes", data::Type_Trace(std::move(min)));
  g2.set("Hour", data::Type_Trace(std::move(hour)));
  // dev1 and dev2 exist only for this repair and are removed again.
  g2.erase("dev1");
  g2.erase("dev2");
  return changed;
}

}  // namespace

// processed is accepted but not read, so both kinds of file get the same renames.
bool LogData_Fix(Type_Data& Data, bool /*processed*/) {
  bool changed = rename_group(Data, "Gyroskop", data::GROUP_GYRO);
  changed |= rename_group(Data, "Gyroskop_RAW", data::GROUP_GYRO_RAW);
  return changed;
}

bool LogData_Fix_OldLogfiles(Type_Data& Data, std::string_view datestring) {
  bool changed = LogData_Fix(Data);
  const auto date = date_of(datestring);
  if (!date) return changed;  // date zero: no date-bound step
  const auto d = *date;

  // Both bounds are exclusive, so 2000-01-01 itself and 2023-01-01 onward get no rename. A set
  // from 2019-11-30 gets this step and the next one.
  if (ymd(2000, 1, 1) < d && d < ymd(2023, 1, 1)) {
    Log("Applying fix for 2022 and before");
    changed |= rename_group(Data, "Altitude_Baro", "Baro_Altitude");
  }
  if (ymd(2000, 1, 1) < d && d < ymd(2021, 1, 1)) {
    Log("Applying fix for before 2021");
    changed |= rename_group(Data, "TimeStamp", "GPS_Time");
    changed |= rename_group(Data, "Date", "GPS_Date");
    changed |= rename_group(Data, "Heading", "GPS_Heading");
    changed |= rename_group(Data, "GPS_Info4", "GPS_Fix");
    changed |= rename_group(Data, "Battery", "Battery_Data");
    // Altitude goes to Baro_Altitude only for dates after 2019-12-01; a set from 2019-11-30 gets
    // GPS_Altitude.
    changed |= rename_group(Data, "Altitude", d > ymd(2019, 12, 1) ? "Baro_Altitude" : "GPS_Altitude");
    changed |= rename_group(Data, "Temperature", "Baro_Temperature");
    // erase yields a value only when the group existed, and that counts as a change.
    changed |= Data.erase("Sim_Realtime").has_value();
  }
  // January 2020 matches by date whatever the suffix. The other dates compare as whole strings, so
  // only "2020-08-12_F" matches with a suffix.
  const bool clock_dates = (ymd(2020, 1, 1) <= d && d <= ymd(2020, 1, 31)) || datestring == "2020-10-30" ||
                           datestring == "2019-05-15" || datestring == "2019-05-31" || datestring == "2020-08-12_F";
  const auto* gps_time = Data.find("GPS_Time");
  // The renames above run first, so a set that still had TimeStamp is already found as GPS_Time
  // here.
  if (clock_dates && gps_time && gps_time->contains("HHMMSS")) {
    Log("Applying fix for HHMMSS Bug");
    changed |= repair_hhmmss(Data);
  }
  return changed;
}

void Logfiles_RunForAllLogfiles(const std::string& path_logfiles, const LogfileCallback& callback,
                                std::string_view name, mv::Dict* result) {
  mv::Dict local;
  // Without a caller's map, a local one collects the callback's entries, and it is printed at the
  // end either way.
  mv::Dict& res = result ? *result : local;
  bool stop = false;
  for (const auto& datestring : getAllDatestrings(path_logfiles)) {
    for (auto lognum : getAllLogfileNum(datestring, path_logfiles)) {
      cprint(fmt::format("{} on {}#{}", name, datestring, lognum));
      // A true result ends both loops, so no later log or date is visited.
      if (callback(path_logfiles, datestring, lognum, res)) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  cprint(repr(mv::Value(res)));
}

void Logfiles_FixAllLogfiles(const std::string& path_logfiles) {
  Logfiles_RunForAllLogfiles(
      path_logfiles,
      [](const std::string& root, const std::string& datestring, std::int64_t lognum, mv::Dict&) {
        // Each log is tried as a converted file and as a processed file, and a path that is not a
        // regular file is skipped.
        for (bool processed : {false, true}) {
          std::string path = processed ? getLogfilepath_Processed(datestring, lognum, "mat", "out", false, root)
                                       : getLogfilepath_Converted(datestring, lognum, {}, root);
          std::error_code ec;
          if (!std::filesystem::is_regular_file(path, ec)) continue;
          Type_Data d = load_mat(path);
          // Only a data set that LogData_Fix changed is written back, to the same path.
          if (LogData_Fix(d, processed)) store_mat(d, path);
        }
        // Returning false lets the walk reach every log.
        return false;
      },
      "Fixing");
}

}  // namespace mv::store
