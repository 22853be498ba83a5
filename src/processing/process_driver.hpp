// Running processing steps over a log: the fixed default order, step lists (strict, or tolerant
// of failing steps), and the stand-alone driver from a converted file to the processed file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/process_configs.hpp"
#include "processing/process_step.hpp"

namespace mv::processing {

// The names of the list that no module of this build provides, in list order.
StepList process_missing_steps(const StepList& steps, const ProcessStepTable& table = process_steps());

// Runs the fixed default order (the develop configuration with Process_MLX_Motorcycle before
// Process_Debug) under a performance timer and prints its report. Steps this build lacks are
// named in one log line and skipped.
void ProcessMain(Type_Data& Data, Type_Meta& meta, const ProcessStepTable& table = process_steps());

// Runs the steps in order under a performance timer ("ProcessDataFunc - {name}" after each)
// and prints its report. A failing step ends the run: its exception reaches the caller.
void Process_RunSteps(Type_Data& Data, Type_Meta& meta, const StepList& steps,
                      const ProcessStepTable& table = process_steps());

// Progress after step i of n: (i / n, step name).
using StepProgressFn = std::function<void(double, const std::string&)>;
// Runs the steps in order; a step that throws is logged with its error and the run goes on with
// the next step. Returns the names of the steps that failed.
StepList Process_RunSteps_Tolerant(Type_Data& Data, Type_Meta& meta, const StepList& steps,
                                   const StepProgressFn& progress = {},
                                   const ProcessStepTable& table = process_steps());

// Sorts the traces of every group (Group_sortTraces).
void ProcessSortGroupTraces(Type_Data& Data);

// Processes the converted file LOGnn.mat of a log into LOGnn/LOGnn_out.mat with
// process_param.json and Process_Log.json. Without steps ProcessMain runs; Process_Cleanup
// always runs last. Entries of meta_in override the stored parameters. Returns the processed
// path, or nothing when the converted file is missing or cannot be loaded. Step failures are
// not caught.
std::optional<std::string> Process_DateNum(std::string_view datestring, std::int64_t lognum,
                                           const std::optional<StepList>& ProcessDataFuncs = std::nullopt,
                                           const Type_Meta& meta_in = {}, const std::string& path_logfiles = {});
// Each log in turn; one result per log in order.
std::vector<std::optional<std::string>> Process_DateNum(std::string_view datestring,
                                                        const std::vector<std::int64_t>& lognums,
                                                        const std::optional<StepList>& ProcessDataFuncs = std::nullopt,
                                                        const Type_Meta& meta_in = {},
                                                        const std::string& path_logfiles = {});

}  // namespace mv::processing
