/*
 * Starts outside desktop programs on files. DIAdem can be opened on a file, on a data set first
 * stored to the temp folder, or on a log's converted or processed file; the platform opener is
 * used for a path. All of these go through run, which either waits for the program with a timeout
 * or starts it on a detached thread.
 */
#include "store/desktop_open.hpp"

#include <filesystem>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/process.hpp"
#include "core/syslog.hpp"
#include "store/datafile.hpp"

namespace mv::store {
namespace fs = std::filesystem;
namespace {

constexpr int WAIT_FOR_VIEWER_MS = 24 * 3600 * 1000;  // a viewer the user keeps open for a day
constexpr int OPENER_TIMEOUT_MS = 10000;              // xdg-open hands over and returns

std::string absolute(const std::string& p) { return fs::absolute(path_normalize(p)).lexically_normal().string(); }

bool run(std::vector<std::string> argv, bool wait, int timeout_ms) {
  if (!wait) {
    // Without wait, the process runs on a detached thread and true comes back at once, before it
    // is known whether the program started.
    std::thread([argv = std::move(argv), timeout_ms] { run_process(argv, timeout_ms); }).detach();
    return true;
  }
  ProcessResult r = run_process(argv, timeout_ms);
  if (r.exit_code != 0)
    LogW(fmt::format("{} ended with status {}{}", argv[0], r.exit_code, r.timed_out ? " (timed out)" : ""));
  return r.exit_code == 0;
}

}  // namespace

bool OpenDiadem(const std::string& file, const std::optional<std::string>& layout, bool wait) {
  const std::string& program = PATH().PATH_DIADEM;
  // The program may be either a file path or a name found on the search path.
  if (program.empty() || !(fs::exists(program) || program_exists(program))) {
    LogW(fmt::format("OpenDiadem: program not found '{}'", program));
    return false;
  }
  // Absolute paths keep the files reachable whatever the program's working directory is.
  std::vector<std::string> argv{program, absolute(file)};
  if (layout) argv.push_back(absolute(*layout));
  return run(std::move(argv), wait, WAIT_FOR_VIEWER_MS);
}

bool OpenDiadem_Data(data::Type_Data& Data, const std::optional<std::string>& layout, bool wait,
                     const std::string& name) {
  // The name must be a single path component, so the file cannot leave DIR_TMP. Data is non-const
  // because StoreData_toPath sorts its traces in place.
  const std::string filename = "diadem_" + std::string(checked_component(name, "name")) + ".mat";
  StoreToPathOptions opt;
  opt.folder = PATH().DIR_TMP;
  opt.alphabetic = true;
  opt.make_folder = true;
  StoreData_toPath(Data, filename, opt);
  return OpenDiadem(path_join({PATH().DIR_TMP, filename}), layout, wait);
}

bool OpenDiadem_DateNum(std::string_view datestring, const LogNum& lognum, bool open_converted,
                        const std::optional<std::string>& layout, bool wait, const std::string& path_logfiles) {
  // The viewer runs on Windows hosts, where paths take backslashes; elsewhere the separator
  // is already the platform's.
  std::string path = open_converted ? getLogfilepath_Converted(datestring, lognum, {}, path_logfiles)
                                    : getLogfilepath_Processed(datestring, lognum, "mat", "out", false, path_logfiles);
  return OpenDiadem(path, layout, wait);
}

bool OpenPath_inFileExplorer(const std::string& path) {
#if defined(__APPLE__)
  const char* opener = "open";
#elif defined(__linux__)
  const char* opener = "xdg-open";
#else
  LogE("Unsupported Operating System");
  return false;
#endif
  if (!program_exists(opener)) {
    LogW(fmt::format("OpenPath_inFileExplorer: {} not found", opener));
    return false;
  }
  return run({opener, absolute(path)}, true, OPENER_TIMEOUT_MS);
}

}  // namespace mv::store
