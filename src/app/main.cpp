// Morvane LogData: start-up, run and shutdown of the program.
#include <fmt/format.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/segments/segments.hpp"
#include "app/tray/tray_icon.hpp"
#include "core/application.hpp"
#include "core/options.hpp"
#include "core/paths.hpp"
#include "core/setup_paths.hpp"
#include "core/syslog.hpp"
#include "services/ipc_host.hpp"

namespace fs = std::filesystem;
using namespace mv;

namespace {

constexpr const char* kAppName = "Morvane_LogData";

// The program file as started: argv[0] when it holds a folder (symlinks kept, so a linked copy
// runs in the link's folder), otherwise the running executable.
fs::path program_file(const char* argv0) {
  std::string a = argv0 ? argv0 : "";
  if (a.find('/') != std::string::npos) return fs::absolute(a);
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return fs::path(std::string(buf, static_cast<std::size_t>(n)));
  return fs::absolute(a);
}

void Pre_FixPath() {
  PATH().APP_NAME = kAppName;
  LogD(fmt::format("main file folder: {}", fs::path(PATH().FILE_MAIN).parent_path().string()));
}

// Single-instance hand-over of a file given as the only argument (relative to the folder the
// program was started from). Returns true when this process should end here.
bool Pre_FileOpen(const std::vector<std::string>& args, const fs::path& start_dir) {
  std::string line = PATH().FILE_MAIN;
  for (const auto& a : args) line += " " + a;
  Log(fmt::format("command line: {}", line));
  if (args.size() != 1) return false;
  const std::string& word = args[0];
  if (word.find('.') == std::string::npos || word.rfind('-', 0) == 0) return false;
  std::error_code ec;
  const fs::path file = (start_dir / word).lexically_normal();
  if (!fs::exists(file, ec)) {
    Log("Invalid File Path");
    return true;
  }
  Log(fmt::format("Detected File given as Param: {}", file.string()));
  try {
    const std::string reply = ipc_send_message(ipc_address(), ipc_handover_message(file.string()));
    std::printf("%s\n", reply.c_str());
    std::fflush(stdout);
    return true;
  } catch (const std::exception& e) {
    Log(e.what());
    Log("Failed to open pip connection - Morvane might not be running");
    opt().set("open", file.string());
    return false;
  }
}

bool Application_Pre(const std::vector<std::string>& args, const fs::path& start_dir) {
  if (Pre_FileOpen(args, start_dir)) return true;
  if (opt().flag("setup")) {
    Setup_User();
    return true;
  }
  if (opt().flag("setup_post_install")) {
    Setup_PostInstall();
    return true;
  }
  if (opt().flag("setup_dir_logfiles")) {
    Setup_ChangeLogfilesPath();
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  block_interrupt_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  command_line_args() = args;

  // Check the command line before anything is touched.
  try {
    Options first = get_opt(args, {.quiet = true});
    if (first.help_requested) {
      std::fputs(options_help("morvane").c_str(), stdout);
      return 0;
    }
  } catch (const OptionError& e) {
    std::fprintf(stderr, "%s\nmorvane: error: %s\n", "usage: morvane [options] (see --help)", e.what());
    return 2;
  }

  std::error_code cwd_ec;
  const fs::path start_dir = fs::current_path(cwd_ec);
  try {
    init_paths(program_file(argc > 0 ? argv[0] : nullptr));
  } catch (const std::exception& e) {
    LogE(fmt::format("Error: cannot start: {}", e.what()));
    return 1;
  }

  opt() = get_opt(args);
  if (opt().flag("debug")) syslogger().setLevelDebug();
  Pre_FixPath();
  fix_option_set(opt());

  // A file to open named relative to where the program was started.
  if (const std::string o = opt().text("open"); !o.empty())
    opt().set("open", (start_dir / o).lexically_normal().string());
  try {
    if (Application_Pre(args, start_dir)) qApplication::exit_force();
  } catch (const std::exception& e) {
    LogE(fmt::format("Error: {}", e.what()));
    return 1;
  }

  // Threads keep references to the application until the process ends, so it is never destroyed.
  auto* app = new qApplication();
  app->install_interrupt_handler = true;
  app->log("creating thread");
  add_segments(*app, opt());
  if (opt().flag("desktop")) app->run_on_main_thread = Post_StartTray;
  app->run();
  qApplication::exit_force();
}
