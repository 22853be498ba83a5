/*
 * Each job reports through its TaskContext. Most jobs begin with running() and end with
 * finished(); a failure either sets "failed" and returns, or throws so the task ends in error. The
 * jobs that create a date folder (the demo day and the unzip) first check the name through
 * begin_new_day. They build the content in a folder held by ScratchFolder, so it is removed on any
 * exit, and finish with move_folder_into_place, which never overwrites. Jobs that may convert call
 * use_dbc_folder first, so a worker process reads CAN databases from the folder given in the
 * parameters.
 */
#include "services/logfile_tasks.hpp"

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/topic_vocabulary.hpp"
#include "exports/gpx_export.hpp"
#include "logfiles/logfile.hpp"
#include "logfiles/logfile_manager.hpp"
#include "processing/process_configs.hpp"
#include "samplegen.hpp"
#include "store/logfile_names.hpp"
#include "store/zip_archive.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

// The first and the last report of every task.
void running(TaskContext& ctx) {
  // State before progress, so a listener never sees progress 0 under the previous job's state.
  ctx.setState(STATE_RUNNING);
  ctx.setProgress(0.0);
}
void finished(TaskContext& ctx) {
  // Progress is raised to 1.0 before the state turns "finished", so a finished task never shows
  // partial progress.
  ctx.setProgress(1.0);
  ctx.setState(STATE_FINISHED);
}

// A worker process starts with the default paths; the CAN database folder the program uses is
// handed over with the parameters. (On a thread of the program the value is the same and is
// left alone.)
void use_dbc_folder(const Value& params) {
  // A missing or empty "dir_dbc" keeps the folder the process started with; the path is only
  // written when it differs.
  const std::string dir = params.get_string(TASK_KEY_DIR_DBC);
  if (!dir.empty() && PATH().DIR_DBC_FILES != dir) PATH().DIR_DBC_FILES = dir;
}

// A missing or non-list value gives an empty list, and entries that are not integers are dropped.
// For example, [3, "x", 5] gives {3, 5}.
logfiles::LogNums int_list(const Value* v) {
  logfiles::LogNums out;
  if (!v || !v->is_list()) return out;
  for (const Value& e : v->as_list())
    if (e.is_int()) out.push_back(e.as_int());
  return out;
}

List to_list(const logfiles::LogNums& nums) { return List(nums.begin(), nums.end()); }

std::string random_suffix() {
  // Each thread seeds its own engine once, so concurrent jobs neither share nor lock one
  // generator. The 64-bit draw is printed as 16 zero-padded hex digits.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  return fmt::format("{:016x}", rng());
}

// Removes a scratch folder when the job leaves, also on errors.
struct ScratchFolder {
  fs::path path;
  // The error_code overload keeps the destructor from throwing while an exception is already
  // unwinding; an empty path disarms it.
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  // Symbolic links in the source are not followed or copied.
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
}

// Puts a finished folder at `target`, which must not exist: a rename when both lie on one file
// system, else a copy into a hidden folder beside the target that is renamed at the end, so the
// date folder appears complete or not at all.
void move_folder_into_place(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // The rename below could replace an existing empty target on some systems, so existence is
  // refused up front.
  if (fs::exists(target, ec)) throw std::runtime_error(fmt::format("{} exists already", target.string()));
  fs::rename(source, target, ec);
  if (!ec) return;
  // Only a cross-device failure falls back to copying; any other rename error is raised with both
  // paths.
  if (ec != std::errc::cross_device_link) throw fs::filesystem_error("cannot move folder", source, target, ec);
  // The copy goes beside the target, so the final rename stays on one file system. A failed copy
  // leaves only this hidden folder, which the guard removes.
  ScratchFolder partial{target.parent_path() / ("." + target.filename().string() + ".partial-" + random_suffix())};
  copy_tree(source, partial.path);
  // Checked again because another job may have created the date folder while the copy ran.
  if (fs::exists(target, ec)) throw std::runtime_error(fmt::format("{} exists already", target.string()));
  fs::rename(partial.path, target);
  // Clearing the path disarms the guard, which would otherwise delete the folder just renamed into
  // place.
  partial.path.clear();
  // The source is removed only after the target is complete; an error here is ignored.
  fs::remove_all(source, ec);
}

// Starts a task that creates a new date folder: its valid name and the folder, which must not exist.
std::pair<std::string, fs::path> begin_new_day(TaskContext& ctx, const Value& params) {
  // Reports "running" before validating, so a rejected name still ends a task that has started.
  running(ctx);
  std::string datestring = params.get_string(KEY_DATESTRING);
  if (!store::isValidDatestring(datestring))
    throw std::invalid_argument(fmt::format("invalid datestring {}", datestring));
  fs::path target = fs::path(params.get_string(KEY_PATH_LOGFILES)) / datestring;
  std::error_code ec;
  // An early refusal before any work; move_folder_into_place repeats the check at the end.
  if (fs::exists(target, ec)) throw std::runtime_error(fmt::format("date folder {} exists already", datestring));
  return {std::move(datestring), std::move(target)};
}

}  // namespace

void Task_Logfile(TaskContext& ctx, const Value& params) {
  running(ctx);
  use_dbc_folder(params);
  const std::string root = params.get_string(KEY_PATH_LOGFILES);
  const std::string datestring = params.get_string(KEY_DATESTRING);
  const std::int64_t lognum = params.get_int(KEY_LOGNUM, -1);
  const bool debug = params.get_bool(KEY_DEBUG);

  logfiles::LogFile log(datestring, lognum, std::nullopt, root);
  // A negative "lognum" (also the default when the key is missing) fails without asking the file
  // system.
  if (lognum < 0 || !log.exits()) {
    ctx.log("logfile not found");
    ctx.setState(STATE_FAILED);
    return;
  }
  if (params.get_bool(TASK_KEY_CONVERT)) {
    ctx.setState(STATE_CONVERTING);
    ctx.setProgress(0.0);
    // The converter's fraction is passed straight through as the task progress, after a reset to 0
    // under the "converting" state.
    if (!log.convert([&ctx](double f) { ctx.setProgress(f); }))
      throw std::runtime_error(fmt::format("conversion of {} #{} failed", datestring, lognum));
  }
  if (params.get_bool(TASK_KEY_PROCESS)) {
    ctx.setState(STATE_PROCESSING);
    ctx.setProgress(0.0);
    // The event log is extracted before the processing steps run.
    log.extract_eventlog();
    // "debug" picks the development step list as well as the per-step state texts.
    const auto& steps = debug ? processing::PROCESS_CFG_DEVELOP : processing::PROCESS_CFG_DEFAULT;
    auto out = log.process(steps, {}, [&ctx, debug](double f, const std::string& step) {
      ctx.setProgress(f);
      if (debug) ctx.setState(fmt::format("processing ({})", step));
    });
    // An empty result from process counts as "no converted data", so processing without an earlier
    // conversion ends in error.
    if (!out)
      throw std::runtime_error(fmt::format("processing of {} #{} failed: no converted data", datestring, lognum));
  }
  finished(ctx);
}

void Task_LogfilesImport_FromPath(TaskContext& ctx, const Value& params) {
  running(ctx);
  const std::string path = params.get_string(KEY_PATH);
  std::error_code ec;
  if (path.empty() || !fs::is_directory(path, ec)) {
    ctx.log("import path not found");
    ctx.setState(STATE_FAILED);
    return;
  }
  // Without "datestring", today's date string from store::getDateString() is used.
  const std::string datestring = params.get_string(KEY_DATESTRING, store::getDateString());
  const bool debug = params.get_bool(KEY_DEBUG);
  logfiles::LogFileManager man(params.get_string(KEY_PATH_LOGFILES));
  ctx.setState(STATE_COPYING);
  // Event logs are copied after the data logs and report from 0 again: the task's progress
  // only ever grows.
  double shown = 0.0;
  auto r =
      man.ImportLogfile(path, int_list(params.get(KEY_LOGNUMS)), datestring, [&](double f, const std::string& text) {
        // For example, data logs reaching 0.9 and event logs then reporting 0.2 keep the shown
        // progress at 0.9 until the event logs pass it.
        shown = std::max(shown, f);
        ctx.setProgress(shown);
        if (debug) ctx.setState(fmt::format("copying ({})", text));
      });
  if (params.get_bool(TASK_KEY_CONVERT_EVENTLOGS)) {
    // The DBC folder is only needed, and only set, when event logs are converted.
    use_dbc_folder(params);
    // Only the event logs this import copied are converted, not the whole date folder.
    man.ConvertEventLogfile(datestring, r.eventnums);
  }
  ctx.setResult(Dict{{KEY_LOGNUMS, to_list(r.lognums)}, {TASK_KEY_EVENTNUMS, to_list(r.eventnums)}});
  finished(ctx);
}

void Task_DemoDay(TaskContext& ctx, const Value& params) {
  const auto [datestring, target] = begin_new_day(ctx, params);

  // The generator also writes its truth file beside the day: it works in a scratch folder.
  ScratchFolder scratch{fs::path(params.get_string(TASK_KEY_TMP_DIR, PATH().DIR_TMP_LOCAL)) /
                        ("demo_day_" + random_suffix())};
  fs::create_directories(scratch.path);
  samplegen::Options o;
  o.out = scratch.path;
  o.date = datestring;
  o.logs = 2;
  o.minutes = 3.0;
  // An empty "dir_dbc" leaves the generator's own default DBC folder.
  if (const std::string dbc = params.get_string(TASK_KEY_DIR_DBC); !dbc.empty()) o.dbc_dir = dbc;
  samplegen::generate_day(o);
  // Generation counts as 80% of the job; the move into place is the rest.
  ctx.setProgress(0.8);
  ctx.setState(STATE_COPYING);
  // Only the generated date folder is moved; the guard then deletes the scratch folder with the
  // truth file still in it.
  move_folder_into_place(scratch.path / datestring, target);
  ctx.setResult(Dict{{KEY_DATESTRING, datestring}});
  finished(ctx);
}

void Task_ZipFolder(TaskContext& ctx, const Value& params) {
  // This job does not call running(); it starts directly in "zipping".
  ctx.setState(STATE_ZIPPING);
  ctx.setProgress(0.0);
  store::ZipOptions zo;
  zo.zip_name = params.get_string(TASK_KEY_ZIP_NAME);
  zo.output_folder = params.get_string(TASK_KEY_OUTPUT_FOLDER);
  const std::string file = store::zip_folder(params.get_string(TASK_KEY_FOLDER), zo);
  ctx.setResult(Dict{{KEY_FILE, file}});
  finished(ctx);
}

void Task_UnzipDatestring(TaskContext& ctx, const Value& params) {
  const auto [datestring, target] = begin_new_day(ctx, params);
  std::error_code ec;

  ScratchFolder extracted{params.get_string(TASK_KEY_EXTRACT_FOLDER)};
  // Leftovers of an earlier extraction are cleared first, so they cannot end up in the new date
  // folder.
  fs::remove_all(extracted.path, ec);
  auto out = store::unzip(params.get_string(TASK_KEY_ARCHIVE), extracted.path.string());
  // An empty result from unzip is reported as a missing archive.
  if (!out) throw std::runtime_error("archive not found");
  ctx.log(fmt::format("extracted to {}", *out));
  ctx.setProgress(0.8);
  ctx.setState(STATE_COPYING);
  // A zip of the date folder itself holds it as its only top folder.
  fs::path folder = extracted.path;
  // When there is no inner folder named like the date string, the whole extract folder becomes the
  // date folder. Afterwards the guard's remove_all finds nothing and its error is ignored.
  if (fs::is_directory(folder / datestring, ec)) folder /= datestring;
  move_folder_into_place(folder, target);
  ctx.setResult(Dict{{KEY_DATESTRING, datestring}});
  finished(ctx);
}

void Task_GPXImport(TaskContext& ctx, const Value& params) {
  ctx.setState(STATE_IMPORTING);
  ctx.setProgress(0.0);
  use_dbc_folder(params);
  const std::string comment = params.get_string(KEY_COMMENT);
  // A missing "lognum" is passed as -1.
  const bool ok = exports::Import_GPXFile(params.get_string(KEY_FILE), params.get_string(KEY_DATESTRING),
                                          params.get_int(KEY_LOGNUM, -1), params.get_string(KEY_PATH_LOGFILES),
                                          params.get_bool(TASK_KEY_CONVERT), params.get_bool(TASK_KEY_PROCESS),
                                          comment.empty() ? std::nullopt : std::optional<std::string>(comment));
  if (!ok) throw std::runtime_error("GPX import failed");
  finished(ctx);
}

void Task_LogfileExport(TaskContext& ctx, const Value& params) {
  running(ctx);
  const std::string type = params.get_string(KEY_TYPE);
  logfiles::LogFile log(params.get_string(KEY_DATESTRING), params.get_int(KEY_LOGNUM, -1), std::nullopt,
                        params.get_string(KEY_PATH_LOGFILES));
  if (!log.exits()) throw std::runtime_error("logfile not found");
  std::optional<std::string> file;
  // The type is matched exactly against FILE_TYPE_VBO and FILE_TYPE_GPX; anything else is an
  // invalid argument.
  if (type == FILE_TYPE_VBO) file = log.export_vbo();
  else if (type == FILE_TYPE_GPX) file = log.export_gpx();
  else throw std::invalid_argument(fmt::format("unsupported export type '{}'", type));
  // Both exporters return an optional path; an empty one means nothing was written.
  if (!file) throw std::runtime_error(fmt::format("{} export wrote nothing", type));
  ctx.setResult(Dict{{KEY_FILE, *file}});
  finished(ctx);
}

}  // namespace mv
