// Building small data sets, converted logs and event logs for the processing tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "convert/eventlog_convert.hpp"
#include "processing/process_step.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"
#include "unit/store/store_fixture.hpp"

namespace mv::processing::test {

using Columns = std::vector<std::pair<std::string, data::Type_Trace>>;

inline Type_Group make_group(Columns cols) {
  Type_Group g;
  for (auto& [name, t] : cols) g.set(name, std::move(t));
  return g;
}

inline std::vector<double> ramp(std::size_t n, double dt, double t0 = 0) {
  std::vector<double> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = t0 + static_cast<double>(i) * dt;
  return v;
}

inline const std::string kDate = "2024-06-01";

// A logfiles root with helpers to write converted logs and event logs.
class ProcessRoot : public StoreRoot {
 protected:
  // Stores Data as the converted file LOGnn.mat of the date folder.
  void write_log(std::int64_t lognum, const Type_Data& Data) {
    std::filesystem::create_directories(store::getLogfilefolder(kDate, root));
    store::store_mat(Data, store::getLogfilepath_Converted(kDate, lognum, {}, root));
  }
  // Writes EventLogNN.qel from "[ms] key: value" lines and converts it.
  void write_eventlog(std::int64_t eventnum, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    touch(kDate + "/" + std::filesystem::path(store::getEventLogRaw_Path(kDate, eventnum, root)).filename().string(),
          text);
    ASSERT_TRUE(
        convert::ConvertEventLog_byDateNum(kDate, convert::EventNums{std::vector<std::int64_t>{eventnum}}, root));
  }
  // Parameters as the driver gives them to the steps.
  Type_Meta meta_for(std::int64_t lognum, std::optional<std::int64_t> eventnum = std::nullopt) {
    Type_Meta m;
    m.set("datestring", kDate);
    m.set("lognum", lognum);
    m.set("path_logfiles", root);
    if (eventnum) m.set("eventnum", *eventnum);
    return m;
  }
};

}  // namespace mv::processing::test
