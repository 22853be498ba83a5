// Shared plumbing of the trace operations: finding groups and traces (throwing DataError
// where the input is a precondition), reading samples as doubles, storing double results,
// and pairing input names with result names.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/name_list.hpp"
#include "data/type_data.hpp"

namespace mv::data {

Type_Group& group_or_throw(Type_Data& Data, std::string_view GROUP, std::string_view op);
const Type_Group& group_or_throw(const Type_Data& Data, std::string_view GROUP, std::string_view op);
const Type_Trace& trace_or_throw(const Type_Group& g, std::string_view GROUP, std::string_view TRACE,
                                 std::string_view op);

// The first n samples of the trace as doubles (text and null become NaN); scratch holds a
// converted copy for non-double forms.
std::span<const double> trace_numbers(const Type_Trace& t, std::vector<double>& scratch, std::size_t n);
// Owned double copy of the first n samples.
std::vector<double> trace_vector(const Type_Trace& t, std::size_t n);

// Stores a double array under name (replacing in place, or appended).
void store_trace(Type_Group& g, std::string_view name, std::vector<double> values);

// Input/result name pairs: TRACE absent -> every trace but TIME_TRACE; TRACE_RES absent ->
// in place; a result list must pair with the inputs (DataError otherwise).
std::vector<std::pair<std::string, std::string>> pair_names(const Type_Group& g, const NameList& TRACE,
                                                            const NameList& TRACE_RES, std::string_view op,
                                                            std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);

}  // namespace mv::data
