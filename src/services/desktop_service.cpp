/*
 * Runs the desktop module. On a command it builds a target (the web address, the web address with
 * an encoded file path, or a checked filesystem path) and hands it to open_with_system. The
 * address is computed once at construction from the web_port and web_ssl options, so later changes
 * to those options do not reach a running module. The outcome of opening is only logged, never
 * answered.
 */
#include "services/desktop_service.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "core/options.hpp"
#include "core/paths.hpp"
#include "core/topic_vocabulary.hpp"
#include "services/desktop_opener.hpp"

namespace mv {

namespace fs = std::filesystem;

// Delegates to the full constructor with the program's global options.
ThreadModule_Desktop::ThreadModule_Desktop(DataBroadcaster& db, StopEvent& stop)
    : ThreadModule_Desktop(db, stop, opt()) {}

ThreadModule_Desktop::ThreadModule_Desktop(DataBroadcaster& db, StopEvent& stop, const Options& o)
    : ThreadModule_Base("desktop", db, stop, o),
      address_(web_address(static_cast<int>(o.integer("web_port")), o.flag("web_ssl"))) {
  TOPIC = TOPIC_DESKTOP;
  TOPICS_RX = {TOPIC_DESKTOP};
}

std::string ThreadModule_Desktop::open_file_address(const std::string& file_path) const {
  return address_ + "?open_file=" + percent_encode_path(file_path);
}

void ThreadModule_Desktop::onTopicCMDIn(const std::string& cmd, const Value& data, const Value&, const Value&) {
  if (cmd == CMD_OPEN_WEB) {
    log("CMD_OPEN_WEB");
    open_with_system(address_);
  } else if (cmd == CMD_OPEN_FILEPATH) {
    cmd_open_filepath(data);
  } else if (cmd == CMD_OPEN_FILE_EXPLORER) {
    cmd_open_file_explorer(data);
  } else if (cmd == CMD_DEV1 || cmd == CMD_DEV2 || cmd == CMD_DEV3) {
    // Logs the last character of the command text as the number.
    log(fmt::format("CMD Dev #{}", cmd.back()));
  }
}

void ThreadModule_Desktop::cmd_open_filepath(const Value& data) {
  log("CMD_OPEN_FILEPATH");
  const Value* path = data.get(KEY_FILE_PATH);
  // A missing or non-string path is dropped without any further log.
  if (!path || !path->is_string()) return;
  // Only an existing file is handed to the page (the path may come from outside the program).
  std::error_code ec;
  // The error_code overload returns false instead of throwing, so an unreadable path is refused
  // like a missing one.
  if (!fs::is_regular_file(path->as_string(), ec)) {
    log(fmt::format("open_filepath: not a file: '{}'", path->as_string()));
    return;
  }
  open_with_system(open_file_address(path->as_string()));
}

void ThreadModule_Desktop::cmd_open_file_explorer(const Value& data) {
  const Value* given = data.get(KEY_PATH);
  if (!given || !given->is_string()) return;
  // Only the exact text "PATH.DIR_LOG" is replaced by the log folder; any other text is used as
  // given.
  std::string path = given->as_string() == "PATH.DIR_LOG" ? PATH().DIR_LOG : given->as_string();
  log(fmt::format("CMD_OPEN_FILE_EXPLORER path={}", path));
  std::error_code ec;
  const fs::path abs = fs::absolute(path_normalize(path), ec).lexically_normal();
  // Accepts folders as well as files, unlike cmd_open_filepath, which accepts regular files only.
  if (ec || !fs::exists(abs, ec)) {
    log(fmt::format("open_file_explorer: no such folder or file: '{}'", path));
    return;
  }
  // Here the exception that opener_argv throws on a system without an opener is caught and logged.
  try {
    open_with_system(abs.string());
  } catch (const std::exception& e) {
    log(fmt::format("open_file_explorer: {}", e.what()));
  }
}

}  // namespace mv
