// Converting event logs: a raw event log (.qel/.TXT) to "EventLogNN.mat", by path or by date
// and number, and batch conversion of serial logs in a folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::convert {

// Writes the ".mat" beside the raw file (groups sorted by name); true when written. An
// existing output is replaced with override_, else the call returns false.
bool ConvertEventLog_byPath(const std::string& path, bool override_ = true,
                            const std::function<void(double)>& callback_progress = {});

// Which event logs of a day: all of them (nullopt), the latest (-1) or the listed numbers.
struct EventNums {
  std::optional<std::vector<std::int64_t>> nums;
  static EventNums all() { return {}; }
  static EventNums latest() { return {std::vector<std::int64_t>{-1}}; }
};
// Converts the chosen raw event logs of the date folder; true when every conversion succeeded.
bool ConvertEventLog_byDateNum(std::string_view datestring, const EventNums& eventnum = EventNums::all(),
                               const std::string& path_logfiles = {});

// Converts every serial log (COM*/SYS*/PUB*/SerialLog*/EventLog*/output_* ending in .txt/.TXT/.log)
// of the folder to a ".mat" beside it; existing ".mat" files are kept unless override_.
void ConvertCOMLog_Path(const std::string& folder, bool override_ = false);

}  // namespace mv::convert
