// The long jobs of the logfiles manager: converting and processing a log, importing logs from a
// folder, writing a demo day, zipping and unzipping date folders, importing a GPX file and
// exporting a log. Each is a task job (see core/task_worker.hpp): it takes its parameters as a
// Value, so it runs on a thread of the program or in a worker process alike, and reports state,
// progress and result through its TaskContext. An error it raises ends the task in "error".
//
// Every job takes "path_logfiles" (the root, absolute) and, optionally, "debug" (state texts
// with the step in parentheses) and "dir_dbc" (CAN database folder for conversions).
#pragma once

#include "core/task_worker.hpp"
#include "core/value.hpp"

namespace mv {

// Names under which the jobs are registered.
inline constexpr const char* TASK_JOB_LOGFILE = "logfile";
inline constexpr const char* TASK_JOB_IMPORT_FROM_PATH = "logfiles_import_frompath";
inline constexpr const char* TASK_JOB_DEMO_DAY = "logfiles_demo_day";
inline constexpr const char* TASK_JOB_ZIP_FOLDER = "logfiles_zip_folder";
inline constexpr const char* TASK_JOB_UNZIP_DATESTRING = "logfiles_unzip_datestring";
inline constexpr const char* TASK_JOB_GPX_IMPORT = "logfiles_gpx_import";
inline constexpr const char* TASK_JOB_LOGFILE_EXPORT = "logfile_export";

// Parameter and result keys of the jobs beyond the shared message keys.
inline constexpr const char* TASK_KEY_ARCHIVE = "archive";
inline constexpr const char* TASK_KEY_CONVERT = "convert";
inline constexpr const char* TASK_KEY_CONVERT_EVENTLOGS = "convert_eventlogs";
inline constexpr const char* TASK_KEY_DIR_DBC = "dir_dbc";
inline constexpr const char* TASK_KEY_EVENTNUMS = "eventnums";
inline constexpr const char* TASK_KEY_EXTRACT_FOLDER = "extract_folder";
inline constexpr const char* TASK_KEY_FOLDER = "folder";
inline constexpr const char* TASK_KEY_OUTPUT_FOLDER = "output_folder";
inline constexpr const char* TASK_KEY_PROCESS = "process";
inline constexpr const char* TASK_KEY_TMP_DIR = "tmp_dir";
inline constexpr const char* TASK_KEY_ZIP_NAME = "zip_name";

// One log: "datestring", "lognum", "convert" (false), "process" (false).
// States: "running", "converting", "processing" ("processing (STEP)" in debug), "finished";
// "failed" when the log does not exist; "error" when converting or processing fails.
void Task_Logfile(TaskContext& ctx, const Value& params);

// Copies raw logs and the event logs that record them from a folder into a date folder:
// "path", "lognums", "datestring" (today), "convert_eventlogs" (false: also convert the copied
// event logs). States: "running", "copying" ("copying (Log5)" in debug), "finished"; "failed"
// when the source is not a folder. Result {"lognums": copied, "eventnums": copied event logs}.
void Task_LogfilesImport_FromPath(TaskContext& ctx, const Value& params);

// A generated demo day (two logs of three minutes, event log, DBC into "dir_dbc") written into
// the new date folder "datestring" of the root; "tmp_dir" holds the generator's scratch folder.
// Fails with an error when the date folder exists. Result {"datestring": ...}.
void Task_DemoDay(TaskContext& ctx, const Value& params);

// Zips "folder" into "output_folder"/"zip_name" (entries begin with the folder's name).
// Result {"file": archive path}.
void Task_ZipFolder(TaskContext& ctx, const Value& params);

// Extracts "archive" (a zipped date folder, checked by the caller; unsafe entries are skipped
// here too) into "extract_folder" and moves it, or its inner folder named "datestring", into the
// root as the new date folder "datestring"; fails when that folder exists. The extract folder is
// removed at the end. Result {"datestring": ...}.
void Task_UnzipDatestring(TaskContext& ctx, const Value& params);

// Imports the GPX file "file" as log "lognum" of "datestring" with "convert", "process" and
// "comment"; "error" when the import fails.
void Task_GPXImport(TaskContext& ctx, const Value& params);

// Exports log "lognum" of "datestring" as "type" ("vbo" or "gpx"); "error" when nothing was
// written. Result {"file": written path}.
void Task_LogfileExport(TaskContext& ctx, const Value& params);

}  // namespace mv
