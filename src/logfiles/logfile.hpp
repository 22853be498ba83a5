// LogFile: one log (date string, log number, optional parameter sub number) with all its files:
// where they are, which exist, what the log holds, and converting, processing, exporting,
// moving and deleting it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/value.hpp"
#include "data/type_data.hpp"
#include "processing/process_configs.hpp"
#include "store/logfile_data.hpp"
#include "store/process_param_class.hpp"

namespace mv::logfiles {

using DataPtr = std::shared_ptr<data::Type_Data>;
using FractionProgress = std::function<void(double)>;
using StepProgress = std::function<void(double, const std::string&)>;

class LogFile {
 public:
  LogFile(std::string datestring, std::int64_t lognum, std::optional<std::int64_t> subnum = std::nullopt,
          const std::string& path_logfiles = {});

  const std::string& datestring() const { return datestring_; }
  std::int64_t lognum() const { return lognum_; }
  const std::string& path_logfiles() const { return root_; }

  // File locations.
  std::string getFilepathRAW() const;
  std::string getFilepath() const;
  std::string getFilepathOut() const;
  std::string getFolderOut() const;
  std::optional<std::int64_t> getEventLognum();
  std::string getFilepathEventRaw();
  std::string getFilepathEvent();
  std::string getFilepathEventOut();
  std::string getFilepathCanRaw() const;
  std::string getFilepathCan() const;
  // The raw, the converted or the processed file exists.
  bool exits() const;
  std::uint64_t get_filesize_raw() const;

  // Loading: true when the data set is now held; a held, non-empty one is only loaded again
  // with reload.
  bool load_data(bool reload = false);
  bool load_data_out(bool reload = false);
  bool load_data_event(bool reload = false);
  bool load_data_event_out(bool reload = false);
  bool load_data_can(bool reload = false);
  void load(bool reload = false);
  void close() {}

  const DataPtr& data() const { return data_; }
  const DataPtr& data_out() const { return data_out_; }
  const DataPtr& data_event() const { return data_event_; }
  const DataPtr& data_event_out() const { return data_event_out_; }
  const DataPtr& data_can() const { return data_can_; }

  // Description.
  std::optional<double> get_duration() const;
  Value get_device_name();
  Value get_device_id();
  // (first, last) UNIX time in seconds from the processed set, else in milliseconds from the
  // GPS date and time of the converted set, else (null, null).
  std::pair<Value, Value> get_timestamp_start_end() const;
  Value get_date() const;
  Value get_time_start() const;
  Value get_time_end() const;
  Dict get_info();

  // Work on the log.
  bool convert(const FractionProgress& callback_progress = {});
  // Processes the converted file into LOGnn/LOGnn_out.mat; nullptr when the converted file is
  // missing or empty. A failing step is logged and the next one runs.
  DataPtr process(const std::optional<processing::StepList>& steps = std::nullopt, const Dict& meta_in = {},
                  const StepProgress& callback_progress = {});
  bool extract_eventlog(std::optional<std::int64_t> eventnum = std::nullopt);
  std::optional<std::string> export_vbo();
  std::optional<std::string> export_gpx(const std::optional<std::string>& out_path = std::nullopt);
  void delete_(bool delete_eventlog = false);
  // Moves the log's files into an existing date folder (see logfile.cpp for what is refused).
  void move(const std::string& datestring_new, bool copy_eventlog = false);

  // The converted (or processed) data set as chart data, optionally joined with the event-log
  // segment; nullopt when that data set is missing or empty.
  std::optional<store::LogFileData> getLogData(bool processed = false, bool include_eventlog = false,
                                               bool deep_copy = false);
  store::ProcessParam& get_ProcessParam() { return process_param_; }

 private:
  std::string prefix() const;
  bool load_into(DataPtr& slot, const std::string& path, bool reload, std::optional<bool> repair_processed);
  Value event_value(const char* group_trace_1, const char* group_trace_2);
  // The stored parameters without path entries; empty (logged) when the file is damaged.
  Dict stored_params();

  std::string datestring_;
  std::int64_t lognum_;
  std::optional<std::int64_t> subnum_;
  std::string root_;
  DataPtr data_, data_out_, data_event_, data_event_out_, data_can_;
  store::ProcessParam process_param_;
};

// "HH:MM:SS" with at least two digits each, hours not limited to 24, seconds truncated.
std::string duration_string(double seconds);

}  // namespace mv::logfiles
