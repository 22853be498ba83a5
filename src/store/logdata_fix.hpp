// Repairs of data sets written under older group names, and walks over every converted log of
// the logfiles root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::store {

// Renames "Gyroskop" to "Gyroscope" and "Gyroskop_RAW" to "Gyroscope_RAW" (a group of the new
// name is replaced in place). True when anything changed.
bool LogData_Fix(data::Type_Data& Data, bool processed = false);

// The repair for data sets converted by early versions, bound to the date of the date string;
// see logdata_fix.cpp. True when any step changed the data set.
bool LogData_Fix_OldLogfiles(data::Type_Data& Data, std::string_view datestring);

// Called with (root, date string, log number, result map); returning true stops the walk.
using LogfileCallback = std::function<bool(const std::string&, const std::string&, std::int64_t, mv::Dict&)>;

// Runs the callback for every converted log of every valid date folder of the root.
void Logfiles_RunForAllLogfiles(const std::string& path_logfiles, const LogfileCallback& callback,
                                std::string_view name = "Running", mv::Dict* result = nullptr);

// Applies LogData_Fix to every LOGnn.mat and LOGnn/LOGnn_out.mat and stores back what changed.
void Logfiles_FixAllLogfiles(const std::string& path_logfiles);

}  // namespace mv::store
