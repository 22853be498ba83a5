/*
 * Runs processing steps looked up by name in a step table, skipping names the table lacks after
 * one warning per run. ProcessMain walks fixed rows, running each row's steps and then passing
 * that row's labels to a performance timer. Process_RunSteps times each step and lets exceptions
 * through, while the tolerant variant catches std::exception per step and reports progress.
 * Process_DateNum applies these to one log: load, rename old groups, build parameters, run steps,
 * sort traces, clean up and store.
 */
#include "processing/process_driver.hpp"

#include <exception>
#include <filesystem>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/json.hpp"
#include "core/performance_timer.hpp"
#include "core/syslog.hpp"
#include "data/data_edit.hpp"
#include "processing/process_basic.hpp"
#include "store/datafile.hpp"
#include "store/logdata_fix.hpp"
#include "store/logfile_names.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// One line per run naming the steps that are skipped because this build lacks them.
void log_missing(const StepList& steps, const ProcessStepTable& table, std::string_view who) {
  // Nothing is logged when every name is found; otherwise one warning lists all missing names in
  // list order.
  const StepList missing = process_missing_steps(steps, table);
  if (!missing.empty())
    LogW(fmt::format("{}: steps not part of this build, skipped: {}", who, fmt::join(missing, ", ")));
}

// Names the table lacks are skipped silently here, since log_missing has already warned about
// them; exceptions thrown by the step are not caught.
void run_step(std::string_view name, Type_Data& Data, Type_Meta& meta, const ProcessStepTable& table) {
  if (ProcessStepFunc f = table.find(name)) f(Data, meta);
}

// The fixed default order: the steps of each row, then the timer labels after them.
struct MainRow {
  std::vector<std::string_view> steps;
  // Passed to the timer after all steps of the row; the Baro_Pre row passes two labels, and
  // Process_MLX_Motorcycle and Process_Debug share one.
  std::vector<std::string_view> labels;
};
const std::vector<MainRow>& main_rows() {
  static const std::vector<MainRow> rows = {
      {{}, {"ProcessMain - start"}},
      {{"Process_Basic", "Process_Misc"}, {"ProcessMain - Basic Data"}},
      {{"Process_GPS_Pre"}, {"ProcessMain - Process_GPS_Pre"}},
      {{"Process_AGM_Pre"}, {"ProcessMain - Process_AGM_Pre"}},
      {{"Process_Baro_Pre"}, {"ProcessMain - Process_Baro_Pre", "ProcessMain - Pre"}},
      {{"Process_GPS_Create_Group_Dynamics"}, {"ProcessMain - Process_GPS_Create_Group_Dynamics"}},
      {{"Process_Baro"}, {"ProcessMain - Process_Baro"}},
      {{"Process_AGM"}, {"ProcessMain - Process_AGM"}},
      {{"Process_eMerl_Data"}, {"ProcessMain - Process_eMerl_Data"}},
      {{"Process_BMS_Data"}, {"ProcessMain - Process_BMS_Data"}},
      {{"Process_Develop"}, {"ProcessMain - Process_Develop"}},
      {{"Process_MLX_Motorcycle", "Process_Debug"}, {"ProcessMain - Process_Debug"}},
      {{"Process_Cleanup"}, {"ProcessMain - Process_Cleanup"}},
  };
  return rows;
}

}  // namespace

StepList process_missing_steps(const StepList& steps, const ProcessStepTable& table) {
  StepList missing;
  for (const auto& s : steps)
    if (!table.find(s)) missing.push_back(s);
  return missing;
}

void ProcessMain(Type_Data& Data, Type_Meta& meta, const ProcessStepTable& table) {
  // The rows are flattened first so that missing steps are reported in one line before any step
  // runs.
  StepList all;
  for (const auto& row : main_rows())
    for (auto s : row.steps) all.emplace_back(s);
  log_missing(all, table, "ProcessMain");
  PerformanceTimer timer;
  for (const auto& row : main_rows()) {
    for (auto s : row.steps) run_step(s, Data, meta, table);
    for (auto label : row.labels) timer.step(std::string(label));
  }
  timer.print();
}

void Process_RunSteps(Type_Data& Data, Type_Meta& meta, const StepList& steps, const ProcessStepTable& table) {
  log_missing(steps, table, "Process_RunSteps");
  PerformanceTimer timer;
  for (const auto& s : steps) {
    // A throwing step leaves the function before timer.print, so a failed run prints no timing
    // report.
    run_step(s, Data, meta, table);
    timer.step(fmt::format("ProcessDataFunc - {}", s));
  }
  timer.print();
}

StepList Process_RunSteps_Tolerant(Type_Data& Data, Type_Meta& meta, const StepList& steps,
                                   const StepProgressFn& progress, const ProcessStepTable& table) {
  log_missing(steps, table, "process");
  StepList failed;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& s = steps[i];
    try {
      run_step(s, Data, meta, table);
    } catch (const std::exception& e) {
      LogE(fmt::format("processing step {} failed: {}", s, e.what()));
      failed.push_back(s);
    }
    // Progress is i/n, counted before the step just run and reported whether it failed or not:
    // four steps give 0, 0.25, 0.5 and 0.75, never 1. An empty list makes no call.
    if (progress) progress(static_cast<double>(i) / static_cast<double>(steps.size()), s);
  }
  return failed;
}

void ProcessSortGroupTraces(Type_Data& Data) {
  for (const auto& name : Data.keys()) data::Group_sortTraces(Data, name);
}

std::optional<std::string> Process_DateNum(std::string_view datestring, std::int64_t lognum,
                                           const std::optional<StepList>& ProcessDataFuncs, const Type_Meta& meta_in,
                                           const std::string& path_logfiles) {
  console_line(std::string(60, '='));
  console_line(fmt::format("start with file {} #{}", datestring, lognum));

  const std::string path_mat = store::getLogfilepath_Converted(datestring, lognum, {}, path_logfiles);
  if (!std::filesystem::is_regular_file(path_mat)) {
    console_line(fmt::format("file {} not found", path_mat));
    return std::nullopt;
  }
  // The outputs follow the file found: its folder's name and the number in its name.
  const std::string date_out = store::getDateString_byPath(path_mat);
  // Falls back to the requested number when the file name yields none.
  const std::int64_t lognum_out =
      store::getLogfileNum(std::filesystem::path(path_mat).filename().string()).value_or(lognum);

  Type_Data Data;
  // A throwing load is logged and treated like an empty file; both cases return below before any
  // output exists.
  try {
    Data = store::LoadData_byPath(path_mat);
  } catch (const std::exception& e) {
    LogW(fmt::format("Process_DateNum: {}: {}", path_mat, e.what()));
    Data = {};
  }
  if (Data.empty()) {
    console_line("file load failed");
    return std::nullopt;
  }
  console_line("file loaded");
  store::LogData_Fix(Data, false);  // old group names, so the steps find what they look for

  // Created only now, so a missing or unloadable log leaves nothing behind.
  const std::string sub = store::CreateLogFileSubfolder(date_out, lognum_out, path_logfiles);
  const std::string path_out =
      store::getLogfilepath_Processed(date_out, lognum_out, "mat", "out", false, path_logfiles);

  // Path data comes first, then the stored parameters of an earlier run (is_first_create is set
  // when there are none), and meta_in last so that its entries win.
  Type_Meta meta = store::ProcessParam_AddPathData(date_out, lognum_out, {}, path_logfiles);
  if (!store::ProcessParam_Update_fromPath(meta)) meta.set("is_first_create", true);
  for (const auto& [k, v] : meta_in) meta.set(k, v);
  store::ProcessParam_Print(meta);

  // Step exceptions pass through here; the subfolder then exists, but no processed file or
  // parameters are written.
  if (ProcessDataFuncs) Process_RunSteps(Data, meta, *ProcessDataFuncs);
  else ProcessMain(Data, meta);

  ProcessSortGroupTraces(Data);
  // Runs even if the list already ended with Process_Cleanup; lists without it, such as drive,
  // still lose their temporary and empty groups here.
  Process_Cleanup(Data, meta);

  store::StoreToPathOptions store_opt;
  store_opt.logfile_order = true;
  store::StoreData_toPath(Data, path_out, store_opt);
  json_store_file(std::filesystem::path(sub) / "Process_Log.json", Value(Dict{}));
  const Value* dir_out = meta.find("dir_out");
  // A string dir_out redirects only the stored parameters; the processed file stays at path_out.
  store::ProcessParam_Store_toPath(meta, dir_out && dir_out->is_string() ? dir_out->as_string() : sub);
  console_line("finished");
  return path_out;
}

// A missing or unloadable log gives nothing at its place in the result; an exception from one log
// stops the remaining ones.
std::vector<std::optional<std::string>> Process_DateNum(std::string_view datestring,
                                                        const std::vector<std::int64_t>& lognums,
                                                        const std::optional<StepList>& ProcessDataFuncs,
                                                        const Type_Meta& meta_in, const std::string& path_logfiles) {
  std::vector<std::optional<std::string>> out;
  out.reserve(lognums.size());
  for (std::int64_t n : lognums)
    out.push_back(Process_DateNum(datestring, n, ProcessDataFuncs, meta_in, path_logfiles));
  return out;
}

}  // namespace mv::processing
