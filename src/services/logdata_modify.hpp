// The editing operations of the logdata service ("modify_data"): one table from data-function
// name to the trace operation it runs on the held data set, with its parameters read from the
// command.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::svc {

// Answer text for a data function outside the table, or missing or ill-typed parameters.
inline constexpr const char* MODIFY_PARAM_ERROR = "unknown cmd or incorrect parameter";

// Runs the data function params["data_func"] on Data. Nothing when it ran; otherwise the
// error text, and the data set is unchanged: MODIFY_PARAM_ERROR, "invalid function syntax
// '...'" for a rejected formula, or "Group or Trace not found G::T" for a missing input.
std::optional<std::string> modify_data(data::Type_Data& Data, const Value& params);

// Names of the data functions, in table order.
std::vector<std::string> modify_data_functions();

}  // namespace mv::svc
