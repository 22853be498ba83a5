// Finding event logs and the data logs they cover, from the raw event-log text.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mv::convert {

// The raw event log of a number: ".qel", or ".TXT" when there is no ".qel"; empty when neither.
std::string eventlog_raw_path_existing(const std::string& folder, std::int64_t eventnum);

// (time in seconds, data part) of every line with a time stamp.
std::vector<std::pair<double, std::string>> LoadEventLogRawLines(std::int64_t eventnum, const std::string& folder);

// Numbers of the data logs started during the event log ("New Logfile Started",
// "storage.logfile.new", "storage.dlog: new" lines naming LOGnn.TXT / LOGnn.qdl).
std::vector<std::int64_t> getAllLogfileNum_inEventLog(std::int64_t eventnum, const std::string& folder);
// The data-log numbers named in one event-log line (empty for other lines).
std::vector<std::int64_t> eventlog_line_lognums(std::string_view line);

// Event-log numbers of the folder that started any of the logs, descending; the search stops
// once every log was found.
std::vector<std::int64_t> getEventLogNum_byLognum(const std::vector<std::int64_t>& lognums, const std::string& folder);

}  // namespace mv::convert
