// Imports and archives of the logfiles manager: logs from a folder or from uploaded files, a GPX
// file sent as text, a zipped date folder, and the zip export of a date folder.
#include <sys/stat.h>
#include "core/topic_vocabulary.hpp"
#include "store/libzip_api.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "services/download_area.hpp"
#include "services/logfile_tasks.hpp"
#include "services/logfiles_manager_params.hpp"
#include "services/logfiles_manager_service.hpp"
#include "store/file_help.hpp"
#include "store/log_folder_ops.hpp"
#include "store/logfile_names.hpp"

namespace mv {

namespace fs = std::filesystem;
using svc::new_numbered_folder;

namespace {

// Resolved against the process's current directory on each call.
fs::path upload_dir() { return fs::absolute(PATH().DIR_WEBSERVER_UPLOAD); }

// A text made only of spaces, tabs or line breaks gives an empty string. For example, "  a b \n"
// gives "a b".
std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A file name of letters, digits, "_", "-" and "." from the last part of a name sent by a client.
std::string plain_file_name(const std::string& name) {
  // Both slash kinds count as separators, so Windows and Unix paths both reduce to their last
  // part.
  const std::size_t slash = name.find_last_of("/\\");
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  std::string out;
  // For example, "C:\tmp\my log (1).gpx" keeps "my log (1).gpx", then drops the spaces and
  // parentheses, giving "mylog1.gpx".
  for (char c : last)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.') out += c;
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  return out;
}

// The same rules the extraction applies, checked for every entry before anything is written: a
// relative name without "..", backslash, drive or NUL, and not a link.
bool safe_zip_entry(std::string_view name, zip_t* za, zip_uint64_t i) {
  // A leading '/' is absolute, and a colon also covers Windows drive letters such as "C:".
  if (name.empty() || name.front() == '/' || name.find_first_of("\\:") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  // Walks every '/'-separated part, the last one included, because pos may equal the size. For
  // example, "a/../b" fails on its second part, while "a/..b" passes.
  for (std::size_t pos = 0; pos <= name.size();) {
    const std::size_t slash = std::min(name.find('/', pos), name.size());
    if (name.substr(pos, slash - pos) == "..") return false;
    pos = slash + 1;
  }
  // For archives made on Unix, the upper 16 bits of the external attributes hold the file mode. An
  // entry whose attributes cannot be read is not treated as a link.
  zip_uint8_t opsys = 0;
  zip_uint32_t attr = 0;
  if (store::libzip().zip_file_get_external_attributes(za, i, 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX &&
      S_ISLNK(attr >> 16))
    return false;
  return true;
}

// Raw and converted forms of both data logs and event logs count.
bool log_file_name(std::string_view name) {
  return store::isDataLogfileRAW(name) || store::isDataLogfile(name) || store::isEventlogfileRAW(name) ||
         store::isEventLogfile(name);
}

// Why a zip archive cannot become the date folder `datestring`, or empty when it can: every
// entry must be safe, either all or none of them must lie in a top folder named like the date
// string, the folder must hold at least one log or event log, and the content must fit on disk.
std::string zip_datestring_problem(const std::string& archive, const std::string& datestring) {
  int err = 0;
  // zip_discard closes the archive without writing to it on every return path.
  zip_t* za = store::libzip().zip_open(archive.c_str(), ZIP_RDONLY, &err);
  if (!za) return "not a zip archive";
  std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, store::libzip().zip_discard);
  const std::string prefix = datestring + "/";
  const zip_int64_t n = store::libzip().zip_get_num_entries(za, 0);
  std::size_t with_prefix = 0, files = 0;
  bool has_log = false;
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    const auto idx = static_cast<zip_uint64_t>(i);
    const char* raw = store::libzip().zip_get_name(za, idx, 0);
    std::string name = raw ? raw : "";
    // The first entry that fails the check refuses the whole archive.
    if (!safe_zip_entry(name, za, idx)) return fmt::format("entry '{}' leaves the date folder", name);
    while (name.starts_with("./")) name.erase(0, 2);
    // Directory entries take no part in the counts, so an archive of only folders is "empty".
    if (name.ends_with('/')) continue;
    ++files;
    const bool inner = name.starts_with(prefix);
    with_prefix += inner ? 1 : 0;
    const std::string rest = inner ? name.substr(prefix.size()) : name;
    // A log only counts at the top of the date folder: "D/Log" or "Log" counts, "D/sub/Log" does
    // not.
    if (rest.find('/') == std::string::npos && log_file_name(rest)) has_log = true;
    zip_stat_t st;
    // Sizes are the uncompressed sizes libzip reports; entries without a valid size add nothing.
    if (store::libzip().zip_stat_index(za, idx, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) total += st.size;
  }
  if (files == 0) return "empty archive";
  // Mixed layouts are refused. For example, with three files of which two start with "D/", 2 is
  // neither 0 nor 3.
  if (with_prefix != 0 && with_prefix != files) return fmt::format("not a date folder: entries outside {}", prefix);
  if (!has_log) return "not a date folder: no log or event log in it";
  std::error_code ec;
  const auto space = fs::space(fs::path(archive).parent_path(), ec);
  // The content may use at most half of the free space on the archive's file system: 10 GB free
  // allows up to 5 GB. When the space query fails, this check is skipped.
  if (!ec && total > space.available / 2) return fmt::format("{} bytes do not fit on the disk", total);
  return {};
}

}  // namespace

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_import_from_path(const Request& rq) {
  const std::string path_text = lfm::text(rq.data, KEY_PATH);
  // The path is resolved against the upload folder before the job is queued.
  const fs::path path = lfm::import_path(path_text, upload_dir());
  const std::vector<std::int64_t> nums = lfm::lognums(rq.data, KEY_LOGNUMS);
  const std::string date = lfm::datestring_or_today(rq.data, KEY_DATESTRING);
  const bool convert = lfm::flag(rq.data, KEY_DO_CONVERT, true);
  const bool process = lfm::flag(rq.data, KEY_DO_PROCESSING, false);

  // Shared by the step and finish handlers of one job; it lives as long as either handler.
  struct Progress {
    bool imported = false;
    std::string failure;
  };
  auto pr = std::make_shared<Progress>();
  auto job = quick(rq, [this, path_text, path, nums, date](Job& j) {
    toast(fmt::format("Import from {} started", path_text), "Import from SD");
    j.steps.push_back(
        task(TASK_JOB_IMPORT_FROM_PATH,
             Dict{{KEY_PATH, path.string()}, {KEY_LOGNUMS, List(nums.begin(), nums.end())}, {KEY_DATESTRING, date}}));
  });
  job->after_step = [this, pr, date, convert, process](Job& j, const TaskOutcome& out) {
    // Only the import step is handled here; the steps added by add_logfile_tasks also pass through
    // this handler and return at once.
    if (pr->imported) return;
    pr->imported = true;
    // Reloaded before queuing conversions, so the manager knows the newly copied logs.
    LogfileMan->Reload();
    const Value* copied = out.result.get(KEY_LOGNUMS);
    if (!out.finished() || !copied || !copied->is_list()) {
      // A "failed" state means the task found no source folder; any other failure forwards the
      // task's error message.
      pr->failure = out.state == STATE_FAILED ? "import path not found" : out.error_msg();
      return;
    }
    std::vector<std::int64_t> lognums;
    for (const Value& v : copied->as_list()) lognums.push_back(v.as_int());
    // The conversion and processing steps are appended to this same job, so finish only runs after
    // them.
    add_logfile_tasks(j, date, lognums, convert, process);
  };
  job->finish = [this, pr](Job& j) {
    // Reloaded again, so the answer reflects files that conversion and processing wrote.
    LogfileMan->Reload();
    set_service_state(STATE_IDLE);
    if (!pr->failure.empty()) {
      toast("Import failed", "Import from SD");
      return answer(j.rq, RESULT_ERROR, Dict{{KEY_MSG, pr->failure}});
    }
    toast("Import finished", "Import from SD");
    answer(j.rq, RESULT_OK, Dict{});
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_import_files(const Request& rq) {
  const Value& fp = rq.data[KEY_FILE_PATH];
  // A single value is treated as a list of one.
  List given = fp.is_list() ? fp.as_list() : List{fp};
  const std::string date = lfm::datestring_or_today(rq.data, KEY_DATESTRING);
  const bool convert = lfm::flag(rq.data, KEY_DO_CONVERT, true);
  // Processing is only requested together with conversion.
  const bool process = convert && lfm::flag(rq.data, KEY_DO_PROCESSING, false);

  // Log numbers by source folder, in the order given; names that are not raw data logs are skipped.
  std::vector<std::pair<std::string, List>> folders;
  for (const Value& v : given) {
    if (!v.is_string()) throw lfm::BadParam(fmt::format("'file_path' must be texts, got {}", repr(v)));
    // Each name is trimmed and resolved against the upload folder. For example, two files in
    // folder A and one in folder B give two imports, A with two numbers and B with one.
    const fs::path p = lfm::import_path(trimmed(v.as_string()), upload_dir());
    const std::string name = p.filename().string();
    if (!store::isDataLogfileRAW(name)) continue;
    const std::string folder = p.parent_path().string();
    auto it = std::find_if(folders.begin(), folders.end(), [&](const auto& f) { return f.first == folder; });
    if (it == folders.end()) it = folders.insert(folders.end(), {folder, List{}});
    it->second.push_back(*store::getLogfileNum(name));
  }
  if (folders.empty()) {
    // When no given name is a raw data log, the request is answered with an error and no job is
    // created.
    answer(rq, RESULT_ERROR);
    return nullptr;
  }
  auto job = quick(rq, [this, folders, date, convert](Job& j) {
    set_service_state(STATE_IMPORTING);
    for (const auto& [folder, nums] : folders)
      j.steps.push_back(task(
          TASK_JOB_IMPORT_FROM_PATH,
          Dict{
              {KEY_PATH, folder}, {KEY_LOGNUMS, nums}, {KEY_DATESTRING, date}, {TASK_KEY_CONVERT_EVENTLOGS, convert}}));
  });
  // Each import adds the conversion of what it copied behind the remaining imports.
  auto imports_left = std::make_shared<std::size_t>(folders.size());
  job->after_step = [this, imports_left, date, convert, process](Job& j, const TaskOutcome& out) {
    // The first N steps are the N imports, queued in order; once they are counted down, later
    // calls come from the conversion steps and are ignored.
    if (*imports_left == 0) return;
    --*imports_left;
    LogfileMan->Reload();
    std::vector<std::int64_t> lognums;
    // An import without a result list still counts down and queues nothing.
    if (const Value* copied = out.result.get(KEY_LOGNUMS); copied && copied->is_list())
      for (const Value& v : copied->as_list()) lognums.push_back(v.as_int());
    add_logfile_tasks(j, date, lognums, convert, process);
  };
  job->finish = [this](Job& j) {
    LogfileMan->Reload();
    set_service_state(STATE_IDLE);
    toast("Import finished", "Import Logfiles");
    answer(j.rq, RESULT_OK, Dict{});
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_upload_logfile(const Request& rq) {
  const Value& data = rq.data[KEY_DATA];
  if (!data.is_string()) throw lfm::BadParam("'data' must be the file's text");
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  const std::string file_type = lfm::text(rq.data, KEY_FILE_TYPE);
  std::string filename = lfm::text(rq.data, KEY_FILENAME);
  const std::string date = lfm::datestring_or_today(rq.data, KEY_DATESTRING);
  const bool convert = lfm::flag(rq.data, KEY_DO_CONVERT, false);
  const bool process = lfm::flag(rq.data, KEY_DO_PROCESSING, false);
  std::string comment = lfm::text(rq.data, KEY_COMMENT);
  // The user's comment follows the file name; without one no dangling separator is shown.
  if (!filename.empty())
    comment = comment.empty() ? fmt::format("imported from file {}", filename)
                              : fmt::format("imported from file {} | {}", filename, comment);
  filename = plain_file_name(filename);
  // A name that reduces to nothing is stored as "data.tmp".
  if (filename.empty()) filename = "data.tmp";

  // The scratch path is set inside the job but read in finish, so it is shared through a pointer.
  auto scratch = std::make_shared<fs::path>();
  auto outcome = std::make_shared<TaskOutcome>();
  auto job = quick(rq, [this, data, lognum, file_type, filename, date, convert, process, comment, scratch](Job& j) {
    // Only GPX uploads are imported; other types drop the job and are answered with RESULT_NONE.
    if (file_type != FILE_TYPE_GPX) {
      j.dropped = true;
      return answer(j.rq, RESULT_NONE, Dict{});
    }
    // An import never replaces the files of a log that is there already.
    if (!store::Logfile_getFileNames(date, lognum, LogfileMan->path_logfiles()).empty()) {
      toast("GPX Import failed", "Import");
      throw lfm::BadParam(fmt::format("log {} #{} exists already", date, lognum));
    }
    const fs::path tmp = fs::absolute(PATH().DIR_TMP_LOCAL);
    *scratch = tmp / new_numbered_folder(tmp, "upload_");
    const fs::path file = *scratch / filename;
    store::store_txt(data.as_string(), file.string());
    toast("GPX Import started", "Import");
    j.steps.push_back(task(TASK_JOB_GPX_IMPORT,
                           Dict{{KEY_FILE, file.string()},
                                {KEY_DATESTRING, date},
                                {KEY_LOGNUM, lognum},
                                {TASK_KEY_CONVERT, convert},
                                {TASK_KEY_PROCESS, process},
                                {KEY_COMMENT, comment}},
                           fmt::format("{}#{}", date, lognum)));
  });
  job->after_step = [outcome](Job&, const TaskOutcome& out) { *outcome = out; };
  job->finish = [this, outcome, scratch](Job& j) {
    std::error_code ec;
    // The uploaded copy is removed whatever the outcome; errors are ignored.
    fs::remove_all(*scratch, ec);
    LogfileMan->Reload();
    set_service_state(STATE_IDLE);
    // Success is judged only by the last step's outcome; it is kept by after_step.
    const bool ok = outcome->finished();
    toast(ok ? "GPX Import finished" : "GPX Import failed", "Import");
    answer(j.rq, ok ? RESULT_OK : RESULT_ERROR, Dict{});
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_upload_datestring(const Request& rq) {
  const std::string given = trimmed(lfm::text(rq.data, KEY_FILE_PATH));
  // Only a trimmed name that starts with 'u' and ends in ".zip" is accepted.
  if (!given.starts_with('u') || !given.ends_with(".zip"))
    throw lfm::BadParam(fmt::format("not an uploaded zip archive: {}", given));
  const fs::path archive = lfm::import_path(given, upload_dir());
  // The archive's stem is the date folder's name: "D.zip" gives "D".
  const std::string date = archive.stem().string();
  if (!store::isValidDatestring(date)) throw lfm::BadParam(fmt::format("{} is not named like a date string", given));

  auto outcome = std::make_shared<TaskOutcome>();
  auto job = quick(rq, [this, archive, date](Job& j) {
    std::error_code ec;
    // All checks run before any step is queued, so a refused archive leaves the disk untouched.
    if (!fs::is_regular_file(archive, ec))
      throw lfm::BadParam(fmt::format("{} not found", archive.filename().string()));
    // An upload never merges into an existing date folder, and a refused archive writes nothing.
    if (LogfileMan->hasDatestring(date)) throw lfm::BadParam(fmt::format("date folder {} exists already", date));
    if (const std::string problem = zip_datestring_problem(archive.string(), date); !problem.empty())
      throw lfm::BadParam(fmt::format("{} refused: {}", archive.filename().string(), problem));
    // The extract folder lies beside the archive and is cleared by the task before and after use.
    const fs::path extract = archive.parent_path() / "extracted";
    log(fmt::format("extracting {} to {}", archive.string(), extract.string()));
    j.steps.push_back(task(
        TASK_JOB_UNZIP_DATESTRING,
        Dict{{TASK_KEY_ARCHIVE, archive.string()}, {TASK_KEY_EXTRACT_FOLDER, extract.string()}, {KEY_DATESTRING, date}},
        date));
  });
  job->after_step = [outcome](Job&, const TaskOutcome& out) { *outcome = out; };
  job->finish = [this, outcome](Job& j) {
    LogfileMan->Reload();
    set_service_state(STATE_IDLE);
    // A failed task's message is passed to the client.
    if (outcome->finished()) return answer(j.rq, RESULT_OK, Dict{});
    answer(j.rq, RESULT_ERROR, Dict{{KEY_MSG, outcome->error_msg()}});
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_export_log(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  const std::string type = lfm::text(rq.data, KEY_TYPE);
  auto outcome = std::make_shared<TaskOutcome>();
  const std::string title = type == FILE_TYPE_VBO ? "VBO Export" : "GPX Export";
  auto job = quick(rq, [this, date, lognum, type, title](Job& j) {
    // Checked inside the job, against the logs known when it runs; an unknown log is answered like
    // an unsupported type.
    if ((type != FILE_TYPE_VBO && type != FILE_TYPE_GPX) || !LogfileMan->getLogfile(date, lognum)) {
      toast("Export", "Unsupported File Format");
      j.dropped = true;
      return answer(j.rq, RESULT_ERROR);
    }
    toast("export started", title);
    j.steps.push_back(task(TASK_JOB_LOGFILE_EXPORT,
                           Dict{{KEY_DATESTRING, date}, {KEY_LOGNUM, lognum}, {KEY_TYPE, type}},
                           fmt::format("{}#{}", date, lognum)));
  });
  job->after_step = [outcome](Job&, const TaskOutcome& out) { *outcome = out; };
  job->finish = [this, outcome, title](Job& j) {
    if (outcome->finished()) {
      // A copy in a new folder of the download area, so the browser can fetch the file.
      const fs::path file(outcome->result.get_string(KEY_FILE));
      const fs::path downloads = fs::absolute(PATH().DIR_WEBSERVER_DOWNLOAD);
      // A new numbered folder per export keeps earlier downloads with the same name intact.
      const std::string sub = new_numbered_folder(downloads, "d");
      if (store::file_copy(file.string(), (downloads / sub).string())) {
        toast("export done", title);
        // The path given back is relative to the download area, "SUB/NAME".
        return answer(j.rq, RESULT_OK, Dict{{KEY_FILE_PATH, sub + "/" + file.filename().string()}});
      }
    }
    // A failed copy also ends here, with the task's error message, which may be empty.
    toast("export failed", title);
    answer(j.rq, RESULT_ERROR, Dict{{KEY_MSG, outcome->error_msg()}});
  };
  return job;
}

ThreadModule_LogfilesManager::JobPtr ThreadModule_LogfilesManager::cmd_export_zip(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  auto sub = std::make_shared<std::string>();
  auto outcome = std::make_shared<TaskOutcome>();
  auto job = quick(rq, [this, date, sub](Job& j) {
    if (!LogfileMan->hasDatestring(date)) {
      j.dropped = true;
      return answer(j.rq, RESULT_ERROR);
    }
    const fs::path downloads = fs::absolute(PATH().DIR_WEBSERVER_DOWNLOAD);
    *sub = new_numbered_folder(downloads, "d");
    j.steps.push_back(task(TASK_JOB_ZIP_FOLDER,
                           Dict{{TASK_KEY_FOLDER, LogfileMan->getDatestringFolderPath(date)},
                                {TASK_KEY_OUTPUT_FOLDER, (downloads / *sub).string()},
                                {TASK_KEY_ZIP_NAME, date + ".zip"}},
                           date));
  });
  job->after_step = [outcome](Job&, const TaskOutcome& out) { *outcome = out; };
  job->finish = [this, outcome, sub, date](Job& j) {
    // The returned path matches the zip name given to the task.
    if (outcome->finished()) return answer(j.rq, RESULT_OK, Dict{{KEY_FILE_PATH, *sub + "/" + date + ".zip"}});
    std::error_code ec;
    // On failure the download folder is removed, so no partial archive is left for fetching.
    fs::remove_all(fs::absolute(PATH().DIR_WEBSERVER_DOWNLOAD) / *sub, ec);
    answer(j.rq, RESULT_ERROR, Dict{{KEY_MSG, outcome->error_msg()}});
  };
  return job;
}

}  // namespace mv
