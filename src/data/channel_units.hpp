// TRACE_TO_UNITS: unit text per trace name, for labels in charts and reports.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace mv::data {

using UnitEntry = std::pair<std::string_view, std::string_view>;

// All (trace name, unit) entries; traces without an entry have no unit.
std::span<const UnitEntry> TRACE_TO_UNITS();
// Unit of a trace name; empty when the table has no entry.
std::optional<std::string_view> trace_unit(std::string_view trace_name);

}  // namespace mv::data
