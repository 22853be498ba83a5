/*
 * Lets a person choose the logfiles folder and an optional program file through zenity dialogs,
 * and records the choices in paths.json in the current directory. Every dialog goes through
 * run_picker, which returns an empty string when there is no display, no zenity, or the dialog
 * exits non-zero. Setup_User and Setup_PostInstall store that empty string as it is, while
 * Setup_ChangeLogfilesPath takes it to mean the old value stays.
 * Setup_ChangeLogfilesPath_FromBackend runs the program file with --setup_dir_logfiles as a child
 * process, then reloads the in-memory paths from what the child wrote.
 */
#include "core/setup_paths.hpp"

#include <cstdlib>
#include <filesystem>

#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/process.hpp"
#include "core/syslog.hpp"

namespace mv {

namespace {
constexpr int kPickerTimeoutMs = 30 * 60 * 1000;  // a person may take a while to choose
constexpr const char* kAskLogfiles = "Select Folder all Logfiles are stored";

// Either variable being set counts as a display, so X11 and Wayland sessions both qualify.
bool has_display() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

std::string run_picker(std::vector<std::string> argv) {
  // argv[2] is the "--title=..." element, so the message shows the title with that prefix.
  if (!has_display() || !program_exists("zenity")) {
    cprint("No graphical display or no zenity available: cannot show the picker \"" + argv[2] +
           "\" - treated as cancelled. Edit paths.json in the program folder instead.");
    return "";
  }
  ProcessResult r = run_process(argv, kPickerTimeoutMs, true);
  // A non-zero exit covers both a cancelled dialog and a failed one; both become "".
  if (r.exit_code != 0) return "";
  std::string out = r.out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

std::string home_dir() {
  const char* h = std::getenv("HOME");
  // Without HOME the pickers start in the current directory.
  return h ? h : ".";
}

Value load_paths_json() {
  if (!std::filesystem::exists("paths.json")) return Dict{};
  Value v = json_load_file("paths.json");
  // A file holding valid JSON that is not a mapping is treated like a missing file, so callers can
  // always index keys.
  return v.is_dict() ? v : Value(Dict{});
}

void print_and_store(const Value& contents) {
  cprint(json_dump_file_form(contents));
  json_store_file("paths.json", contents);
}
}  // namespace

std::string pick_folder(const std::string& title, const std::string& start_dir) {
  return run_picker({"zenity", "--file-selection", "--title=" + title, "--directory", "--filename=" + start_dir + "/"});
}

std::string pick_file(const std::string& title, const std::string& start_dir, const std::string& suffix) {
  // The filter pattern is "*" plus the suffix, e.g. ".exe" gives "*.exe".
  return run_picker(
      {"zenity", "--file-selection", "--title=" + title, "--filename=" + start_dir + "/", "--file-filter=*" + suffix});
}

void Setup_User() {
  std::string logfiles = pick_folder(kAskLogfiles, home_dir());
  std::string diadem = pick_file("[OPTIONAL] Select DIAdem.exe in National Instruments Installation Folder",
                                 "C:/Program Files/National Instruments", ".exe");
  cprint("DIR_LOGFILES: " + logfiles);
  cprint("PATH_DIADEM: " + diadem);
  // Replaces the whole file with just these two keys; a cancelled picker stores "".
  json_store_file("paths.json", Dict{{"DIR_LOGFILES", logfiles}, {"PATH_DIADEM", diadem}});
}

void Setup_PostInstall() {
  Value contents = load_paths_json();
  // An existing key is kept even when its value is "", so the question is asked only once.
  if (!contents.has("DIR_LOGFILES")) contents["DIR_LOGFILES"] = pick_folder(kAskLogfiles, home_dir());
  print_and_store(contents);
}

void Setup_ChangeLogfilesPath() {
  Log("Setup_ChangeLogfilesPath");
  Value contents = load_paths_json();
  std::string dir = pick_folder(kAskLogfiles, home_dir());
  if (!dir.empty()) {
    contents["DIR_LOGFILES"] = dir;
    // The running process's paths are updated too, not just the file.
    PATH().DIR_LOGFILES = dir;
  }
  print_and_store(contents);
}

void Setup_ChangeLogfilesPath_FromBackend() {
  Log("Setup_ChangeLogfilesPath_FromBackend");
  // The extra minute lets the child's own picker time out first and still write paths.json.
  run_process({PATH().FILE_MAIN, "--setup_dir_logfiles"}, kPickerTimeoutMs + 60000);
  PATH().load();
}

}  // namespace mv
