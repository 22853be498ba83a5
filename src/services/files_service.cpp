/*
 * Runs the files module: a periodic drive watch, a listing of the log folder, and download
 * requests. period compares the lister's current drive list with the stored one, publishes one
 * event for each removed or new drive, then stores the new list. A failed listing skips the whole
 * pass and keeps the old list. A download request is first checked with path_inside_folder against
 * the log folder. It is then forwarded to the web server module, and that module's answer is
 * relayed to the asking client under the same request id.
 */
#include "services/files_service.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"
#include "logfiles/drives.hpp"

namespace mv {

namespace fs = std::filesystem;

DriveChanges drive_list_changes(const std::vector<std::string>& before, const std::vector<std::string>& now) {
  DriveChanges c;
  // Uses a linear search, so each call costs time quadratic in the list lengths.
  auto has = [](const std::vector<std::string>& v, const std::string& d) {
    return std::find(v.begin(), v.end(), d) != v.end();
  };
  // The checks against c.removed and c.discovered report duplicates only once. For example, before
  // {A,B,B} and now {A,C} give removed {B} and discovered {C}.
  for (const std::string& d : before)
    if (!has(now, d) && !has(c.removed, d)) c.removed.push_back(d);
  for (const std::string& d : now)
    if (!has(before, d) && !has(c.discovered, d)) c.discovered.push_back(d);
  return c;
}

std::optional<std::string> path_inside_folder(const std::string& folder, const std::string& file_path) {
  // An empty path or one with an embedded NUL is refused before any filesystem call.
  if (file_path.empty() || file_path.find('\0') != std::string::npos) return std::nullopt;
  std::error_code ec;
  // Makes the folder absolute and then canonical as far as it exists; any error or an empty result
  // refuses the request.
  const fs::path base = fs::weakly_canonical(fs::absolute(path_normalize(folder), ec), ec);
  if (ec || base.empty()) return std::nullopt;
  // Links are resolved too, so a link inside the folder cannot lead out of it.
  const fs::path target = fs::weakly_canonical(base / path_normalize(file_path), ec);
  if (ec) return std::nullopt;
  // Strictly below the folder: not the folder itself, no way up out of it.
  const fs::path rel = target.lexically_relative(base);
  // With folder /log, "a.txt" gives rel "a.txt" and is accepted. "../x" gives a rel starting with
  // "..", and "." gives "."; both are refused. An absolute file_path replaces base under
  // operator/, so "/etc/passwd" gives "../etc/passwd" and is refused.
  if (rel.empty() || rel == "." || *rel.begin() == "..") return std::nullopt;
  return target.string();
}

Value list_plain_files(const std::string& folder) {
  std::vector<std::pair<std::string, Value>> rows;
  std::error_code ec;
  // Any error ends the loop: a missing folder gives an empty list, and an error partway through
  // keeps the rows already gathered.
  for (fs::directory_iterator it(path_normalize(folder), ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    // lstat does not follow links, so symbolic links are skipped even when they point at regular
    // files.
    if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Adds the nanoseconds as a fraction of a second.
    const double mtime = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
    std::string name = it->path().filename().string();
    rows.emplace_back(
        name, Value(Dict{{KEY_FILENAME, name}, {KEY_SIZE, static_cast<std::int64_t>(st.st_size)}, {KEY_DATE, mtime}}));
  }
  // Compares names by std::string byte order, so uppercase names sort before lowercase ones.
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  List out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(std::move(r.second));
  return Value(std::move(out));
}

ThreadModule_Files::ThreadModule_Files(DataBroadcaster& db, StopEvent& stop, DriveLister lister)
    : ThreadModule_Base("files", db, stop), lister_(std::move(lister)) {
  TOPIC = TOPIC_FILES;
  TOPICS_RX = {TOPIC_FILES};
  // An empty function falls back to the system's drive lister.
  if (!lister_) lister_ = logfiles::get_all_drives;
  // The start list is taken here, so drives already present are never announced as discovered. If
  // the lister fails here, the list starts empty, and the first successful pass then announces
  // every drive.
  drive_list = list_drives().value_or(std::vector<std::string>{});
}

std::optional<std::vector<std::string>> ThreadModule_Files::list_drives() {
  try {
    auto drives = lister_();
    // Clearing the error on success means the same failure is logged again if it returns after a
    // recovery.
    last_error_.clear();
    return drives;
  } catch (const std::exception& e) {
    // Keep the last list (no false "removed" events); say so once per distinct failure.
    if (last_error_ != e.what()) log(fmt::format("drive list failed: {}", e.what()));
    last_error_ = e.what();
    return std::nullopt;
  }
}

void ThreadModule_Files::period() {
  auto now = list_drives();
  if (!now) return;
  const DriveChanges c = drive_list_changes(drive_list, *now);
  for (const std::string& d : c.removed) {
    log(">>> DRIVE REMOVED " + d);
    publish(Dict{{SUBTOPIC_EVENT, Dict{{KEY_EVENT, EVENT_REMOVED}, {KEY_PATH, d}}}});
  }
  for (const std::string& d : c.discovered) {
    log(">>> DRIVE NEW " + d);
    publish(Dict{{SUBTOPIC_EVENT, Dict{{KEY_EVENT, EVENT_DISCOVERED}, {KEY_PATH, d}}}});
  }
  // The list is replaced only after a successful listing, so a failing pass leaves the old list in
  // place.
  drive_list = std::move(*now);
}

void ThreadModule_Files::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                      const Value& client_id) {
  if (cmd == CMD_LIST) {
    publish_result(cmd, RESULT_OK, list_plain_files(PATH().DIR_LOG), rqst_id, client_id);
  } else if (cmd == CMD_RQST_DOWNLOAD) {
    cmd_rqst_download(data, rqst_id, client_id);
  }
}

void ThreadModule_Files::cmd_rqst_download(const Value& data, const Value& rqst_id, const Value& client_id) {
  const Value* fp = data.get(KEY_FILE_PATH);
  std::optional<std::string> path;
  if (fp && fp->is_string()) path = path_inside_folder(PATH().DIR_LOG, fp->as_string());
  if (!path) {
    // A missing, non-string or outside path all get the same refusal; a missing field is logged as
    // "None".
    log(fmt::format("rqst_download refused: file_path={}, client_id={}", fp ? repr(*fp) : "None", repr(client_id)));
    publish_result(CMD_RQST_DOWNLOAD, RESULT_ERROR, Value(Dict{{KEY_MSG, "no Access Rights"}}), rqst_id, client_id);
    return;
  }
  // The web server copies the file into its download folder and tells where it is.
  send_cmd_callback_result(
      TOPIC_WEB, CMD_RQST_DOWNLOAD, Value(Dict{{KEY_FILE_PATH, *path}}),
      [this, rqst_id, client_id](const Value& r) {
        // rqst_id and client_id are captured by value, so the later answer still reaches the
        // client that asked.
        if (topic_check_result(r)) {
          const Value* content = r.get(KEY_CONTENT);
          // A success without a content field is still answered OK, with no data.
          publish_result(CMD_RQST_DOWNLOAD, RESULT_OK, content ? std::optional<Value>(*content) : std::nullopt, rqst_id,
                         client_id);
        } else {
          publish_result(CMD_RQST_DOWNLOAD, RESULT_ERROR, std::nullopt, rqst_id, client_id);
        }
      },
      15000);
}

}  // namespace mv
