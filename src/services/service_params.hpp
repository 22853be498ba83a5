// Reading the parameters of the per-client services' commands. A parameter of the wrong kind
// throws BadParam, which the services answer with the result "error" and {"error_msg": text};
// an absent or null optional parameter gives nothing (or its fallback).
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::svc {

struct BadParam : std::runtime_error {
  explicit BadParam(const std::string& key) : std::runtime_error("invalid parameter: " + key) {}
};

// The parameter, or null when it is absent or null.
const Value* param(const Value& data, const char* key);
std::optional<std::string> opt_text(const Value& data, const char* key);
std::string req_text(const Value& data, const char* key);
// A truth value (or a whole number as one).
bool opt_bool(const Value& data, const char* key, bool fallback);
// A finite number.
std::optional<double> opt_number(const Value& data, const char* key);
// A whole number from 0 to 2^53 (a JSON number that a browser may have written as 500.0).
std::optional<std::int64_t> opt_count(const Value& data, const char* key);
// A trace name or a non-empty list of trace names; `is_list` tells which form came.
data::Names req_names(const Value& data, const char* key, bool& is_list);
// Times to look values up at: a list of numbers (null counts as a missing time) or a numeric array.
std::vector<double> req_times(const Value& data, const char* key);

}  // namespace mv::svc
