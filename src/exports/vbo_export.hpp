// VBO export: a log's converted data set, prepared with the basic and GPS steps, cropped to
// the span in which the vehicle moved, resampled to 10 Hz and written as the 14-column VBO text
// file LOGnn/LOGnn_out.vbo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::exports {

// Sample time of the written rows (s).
inline constexpr double SAMPLE_TIME = 0.1;

// How a column's value is derived from its source sample (after resampling).
enum class VboValueRule : std::uint8_t {
  Plain,           // as is
  SatCount,        // satellite count, at most 24
  Clock,           // day seconds -> hh x 10000 + mm x 100 + ss.sss (UTC time of day)
  LatMinutes,      // degrees x 60, north positive
  LonMinutesWest,  // degrees x 60, west positive
  Degrees,         // radians -> degrees
  HeadingDegrees,  // radians -> degrees, wrapped to -180 ... +180
  PerG,            // m/s^2 -> g (/ 9.81)
  SampleTime,      // the constant SAMPLE_TIME, whatever the log holds
};

// Text form of a number: the sign either only for negative values ("-5.50") or always as
// "+"/"-" before the zero-padded absolute value ("+3003.00000000"); width counts the digits,
// the point and (natural sign only) the minus. integer_part writes the truncated whole number.
enum class VboSign : std::uint8_t { Natural, Explicit };
struct VboNumberFormat {
  VboSign sign;
  int width;
  int decimals;
  bool integer_part = false;
};

struct VboColumn {
  std::string_view header;  // line of the [header] block
  bool has_unit;            // listed in the [channel units] block
  std::string_view unit;    // empty there: "(null)"
  std::string_view name;    // word of the [column names] line
  std::string_view group;   // source; empty group: no source (the column is 0)
  std::string_view trace;
  double unwrap_period;  // > 0: the source is unwrapped by this period before resampling
  VboValueRule rule;
  VboNumberFormat format;
};

inline constexpr double VBO_PERIOD_ANGLE = 6.283185307179586;  // 2 pi (rad)
inline constexpr double VBO_PERIOD_DAY = 86400.0;              // s

// The written columns, in output order.
inline constexpr std::array<VboColumn, 14> TRACE_SELECTION{{
    {"satellites", false, "", "sats", "gps.sat", "gps.sat", 0, VboValueRule::SatCount, {VboSign::Natural, 3, 0, true}},
    {"time",
     false,
     "",
     "time",
     "TimeStamp",
     "DaySeconds",
     VBO_PERIOD_DAY,
     VboValueRule::Clock,
     {VboSign::Natural, 6, 3}},
    {"latitude", false, "", "lat", "GPS_Position", "Lat", 0, VboValueRule::LatMinutes, {VboSign::Explicit, 13, 8}},
    {"longitude",
     false,
     "",
     "long",
     "GPS_Position",
     "Lon",
     0,
     VboValueRule::LonMinutesWest,
     {VboSign::Explicit, 13, 8}},
    {"velocity kmh",
     false,
     "",
     "velocity",
     "GPS_Speed",
     "Velocity_kmh",
     0,
     VboValueRule::Plain,
     {VboSign::Natural, 7, 3}},
    {"heading",
     false,
     "",
     "heading",
     "GPS_Heading",
     "Heading",
     VBO_PERIOD_ANGLE,
     VboValueRule::HeadingDegrees,
     {VboSign::Natural, 7, 3}},
    {"height", false, "", "height", "", "", 0, VboValueRule::Plain, {VboSign::Explicit, 8, 2}},
    {"vertical velocity m/s", false, "", "vert-vel", "", "", 0, VboValueRule::Plain, {VboSign::Explicit, 7, 2}},
    {"sampleperiod", true, "s", "Tsample", "", "", 0, VboValueRule::SampleTime, {VboSign::Natural, 0, 3}},
    {"Roll Angle", true, "deg", "RollAngle", "Nav", "r_x", 0, VboValueRule::Degrees, {VboSign::Natural, 5, 2}},
    {"Accel Long", true, "g", "a_hor_x", "Nav", "a_hor_x", 0, VboValueRule::PerG, {VboSign::Natural, 5, 2}},
    {"Accel Lateral", true, "g", "a_hor_y", "Nav", "a_hor_y", 0, VboValueRule::PerG, {VboSign::Natural, 5, 2}},
    {"Yaw Rate", true, "deg/s", "g_hor_z", "Nav", "g_hor_z", 0, VboValueRule::Degrees, {VboSign::Natural, 5, 2}},
    {"Yaw Angle",
     true,
     "deg",
     "r_z",
     "Nav",
     "r_z",
     VBO_PERIOD_ANGLE,
     VboValueRule::HeadingDegrees,
     {VboSign::Natural, 5, 2}},
}};

// ---- pure building blocks ------------------------------------------------------------------

// The column value of one resampled source sample. Non-numbers stay non-numbers.
double VBO_Apply_ValueRule(VboValueRule rule, double v);
// Appends v in the format; a non-number (NaN, infinite) is written as "nan" zero-padded to
// the same width ("00nan"), after "+" for the always-signed formats.
void VBO_Append_Number(std::string& out, const VboNumberFormat& format, double v);
std::string VBO_Format_Number(const VboNumberFormat& format, double v);
// Unwraps samples by whole periods: a step of more than 3/4 period between valid samples is
// taken as a wrap. Non-numbers stay as they are and do not break the walk.
std::vector<double> VBO_Unwrap(std::vector<double> values, double period);

// The resampled columns: one row per grid time, one array per column of TRACE_SELECTION.
struct VBO_Samples {
  std::vector<double> time;
  std::array<std::vector<double>, TRACE_SELECTION.size()> columns;
};
// The 0.1 s grid over the "Time" of "TimeStamp" (first to last time) with every column
// resampled linearly and its value rule applied; a column whose source is missing or empty
// holds 0. Nothing without a "TimeStamp" group with at least two samples.
std::optional<VBO_Samples> VBO_Resample_Columns(const data::Type_Data& Data);
// The whole file text: the fixed header blocks, then one line per row.
std::string VBO_Format_File(const VBO_Samples& samples);

// ---- steps and drivers ---------------------------------------------------------------------

// The export's own GPS preparation: outliers removed from the positions (and the speed), the
// timestamp group rebuilt, speed and heading from the positions where missing, and the speed
// group's distance, smoothed velocity, acceleration and km/h trace. Does nothing without
// "GPS_Position".
void Process_GPS_Pre_Minimal(data::Type_Data& Data, store::Type_Meta& meta);

// The converted data set of a log after the preparation steps, the event-log satellite count
// and the crop to the motion window; nothing (console line) when the converted file is missing
// or cannot be loaded, or when the log has no "TimeStamp" group.
std::optional<data::Type_Data> VBO_Prepare_Data(std::string_view datestring, std::int64_t lognum,
                                                const std::string& path_logfiles = {});

// Exports one log (a negative number counts from the end of the date folder's raw log numbers,
// -1 = the last) to LOGnn/LOGnn_out.vbo. Returns the written file, or nothing when nothing was
// written. Never throws: failures are console or log lines.
std::optional<std::string> Convert_to_VBO(std::string_view datestring, std::int64_t lognum,
                                          const std::string& path_logfiles = {});
// Each log in turn; one result per requested log, in order.
std::vector<std::optional<std::string>> Convert_to_VBO(std::string_view datestring,
                                                       const std::vector<std::int64_t>& lognums,
                                                       const std::string& path_logfiles = {});

}  // namespace mv::exports
