// LogFileData: one in-memory data set with a name, and what the browser asks of it: the
// structure, single traces, statistics, values at given times and chart data.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"
#include "store/plot_data.hpp"

namespace mv::store {

class LogFileData {
 public:
  LogFileData() : Data(std::make_shared<data::Type_Data>()) {}
  // Shares the given data set (a log file's cached one), or holds a deep copy of it.
  explicit LogFileData(std::shared_ptr<data::Type_Data> data, bool deep_copy = false, std::string name = {});
  explicit LogFileData(data::Type_Data data, std::string name = {});

  void setData(std::shared_ptr<data::Type_Data> data, bool deep_copy = false);
  void setData(data::Type_Data data);
  std::shared_ptr<data::Type_Data> getData(bool deep_copy = false) const;
  void clearData();
  // Joins data onto the held data set (copying); clashing group names become NAME_1 (held)
  // and NAME_2 (new).
  void addData(const data::Type_Data& data);
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& getName() const { return name_; }

  // Group name -> list of its trace names, in data-set order.
  Dict getDataStructure() const;
  bool hasGroup(std::string_view group) const;
  bool hasTrace(std::string_view group, std::string_view trace) const;
  // The trace, null when missing; the list form gives one result per name.
  const data::Type_Trace* getTrace(std::string_view group, std::string_view trace) const;
  std::vector<const data::Type_Trace*> getTrace(std::string_view group, const data::Names& traces) const;

  // Chart data; never changes the data set (see plot_data.hpp).
  PlotData getPlotData(const PlotRequest& rq) const { return get_plot_data(*Data, rq); }
  PlotData64 getPlotData64(const PlotRequest& rq) const { return get_plot_data64(*Data, rq); }
  // The trace resampled at the given times (order 0 for the nearest mode, 1 otherwise) as a
  // list; the list form gives a list of lists. Null (and a log line) for a missing group or trace.
  Value getValues_byTimestamps(std::span<const double> times, std::string_view group, std::string_view trace,
                               std::string_view time_trace = data::DEFAULT_TIME_TRACE,
                               int sample_mode = SAMPLE_MODE_INTERPOLATE) const;
  Value getValues_byTimestamps(std::span<const double> times, std::string_view group, const data::Names& traces,
                               std::string_view time_trace = data::DEFAULT_TIME_TRACE,
                               int sample_mode = SAMPLE_MODE_INTERPOLATE) const;

  void Time_Shift(double dt);
  // Shifts so that the earliest group start becomes 0.
  void Time_Zero();

  // {} for an empty data set; else {"groups": [...]} plus "t_start", "t_end", "duration".
  Dict getDataStats() const;
  // {} for a missing or empty group; else {"len": number of traces} plus the time span.
  Dict getGroupStats(std::string_view group) const;
  // {} for a missing or empty trace; else "max", "min", "avg" over all samples (one NaN makes
  // them NaN), "value_first", "value_last" and "len".
  Dict getTraceStats(std::string_view group, std::string_view trace) const;

 private:
  std::shared_ptr<data::Type_Data> Data;
  std::string name_;
};

}  // namespace mv::store
