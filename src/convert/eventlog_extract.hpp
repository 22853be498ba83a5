// Cutting the part of an event log that covers one data log into the log's sub folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/data_queries.hpp"

namespace mv::convert {

// For each log: finds (or uses) its event log, converts it when needed, cuts it to the log's
// time span and stores it under the log's event-log path. True when every log was written.
bool ExtractEventlog_forLog(std::string_view datestring, const std::vector<std::int64_t>& lognums,
                            std::optional<std::int64_t> eventnum = std::nullopt, const std::string& path_logfiles = {});

// The same for one log whose data set the caller holds: its time span saves loading the log
// again (a span without both ends falls back to loading). Log lines begin with log_prefix.
bool ExtractEventlog_forLog(std::string_view datestring, std::int64_t lognum, std::optional<std::int64_t> eventnum,
                            const std::string& path_logfiles, const data::TimeRange& time_span,
                            std::string_view log_prefix = "ExtractEventlog_forLog: ");

}  // namespace mv::convert
