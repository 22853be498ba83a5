// CSV export of chosen traces: one "Time" column and one column per trace ("Group/Trace [unit]"),
// every trace moved onto one time base, either the samples of one group's "Time" (full
// resolution) or a uniform grid of step dt, over an optional window. Numbers are written in the
// shortest form that reads back to the same double, with "." as decimal mark whatever the
// locale; a missing value (NaN, or a time outside the trace's own span) is an empty field.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"

namespace mv::exports {

struct CsvTraceRef {
  std::string group;
  std::string trace;
};

struct CsvOptions {
  std::vector<CsvTraceRef> traces;
  // Uniform grid of this step (s); without it the rows are the samples of time_group's "Time".
  std::optional<double> dt = std::nullopt;
  // Group whose "Time" samples are the rows (no dt); default: the group of the first trace.
  std::string time_group = {};
  std::optional<double> t_start = std::nullopt;
  std::optional<double> t_end = std::nullopt;
};

// Rows above this refuse the export (a tiny dt over a long log would fill memory and disk).
inline constexpr std::size_t CSV_MAX_ROWS = 20'000'000;

// "G/T" -> {G, T} at the first "/" (group names hold no "/", trace names may); nothing for a
// text without "/" or with an empty part.
std::optional<CsvTraceRef> CSV_Parse_TraceRef(std::string_view text);
// "G/T,G/T,..." -> the references; nothing when any part is malformed.
std::optional<std::vector<CsvTraceRef>> CSV_Parse_TraceList(std::string_view text);

// A field as CSV writes it: quoted (quotes doubled) when it holds a comma, quote or line break.
std::string CSV_Quote(std::string_view field);
// Column title of a trace: "Group/Trace [unit]", or "Group/Trace" for a trace without unit.
std::string CSV_Column_Title(const CsvTraceRef& ref);

// The rows' times for the options (ascending); empty with the reason in *error when the time
// base cannot be made (missing group or "Time", empty window, too many rows).
std::vector<double> CSV_Time_Base(const data::Type_Data& Data, const CsvOptions& opt, std::string* error);

// Writes the CSV text (header line, then one line per time, "\n" after every line) through
// write, in pieces of about a megabyte; returns the number of rows. Nothing, with the reason in
// *error and nothing written, for a missing or non-numeric trace or a time base that cannot be
// made. The data set is only read.
std::optional<std::size_t> CSV_Write_FromData(const data::Type_Data& Data, const CsvOptions& opt,
                                              const std::function<void(std::string_view)>& write, std::string* error);
// The whole CSV text in memory (small exports and tests).
std::optional<std::string> CSV_Create_FromData(const data::Type_Data& Data, const CsvOptions& opt, std::string* error);

}  // namespace mv::exports
