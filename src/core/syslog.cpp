#include "core/syslog.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace mv {

namespace {
constexpr const char* kPattern = "%H:%M:%S.%e: %v";

spdlog::level::level_enum to_spd(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> make_logger(const char* name, spdlog::sink_ptr sink) {
  auto lg = std::make_shared<spdlog::logger>(name, std::move(sink));
  lg->set_pattern(kPattern);
  lg->set_level(spdlog::level::trace);
  lg->flush_on(spdlog::level::trace);
  return lg;
}
}  // namespace

struct SystemLogger::Impl {
  mutable std::mutex mu;  // serialises lines and guards the channels
  LogLevel level = LogLevel::Info;
  bool color = ::isatty(2) != 0;
  std::shared_ptr<spdlog::logger> console =
      make_logger("console", std::make_shared<spdlog::sinks::stderr_sink_mt>());
  std::shared_ptr<spdlog::logger> file;  // absent until setLogfile
  std::filesystem::path file_path;
  bool root_has_file = false;
};

SystemLogger::SystemLogger() : impl_(new Impl) {}

SystemLogger& SystemLogger::instance() {
  // Never destroyed: threads may still log while the process ends.
  static SystemLogger* inst = new SystemLogger();
  return *inst;
}

void SystemLogger::setLogfile(const std::filesystem::path& path) {
  std::shared_ptr<spdlog::sinks::basic_file_sink_mt> sink;
  std::string error;
  std::error_code ec;
  if (path.empty()) {
    // An empty path only removes the current file handler.
  } else if (!std::filesystem::is_directory(path.parent_path().empty() ? "." : path.parent_path(), ec)) {
    // The sink would create missing folders; a log file goes only into an existing folder.
    error = "No such directory: " + path.parent_path().string();
  } else {
    try {
      sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false);
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  {
    std::lock_guard lk(impl_->mu);
    impl_->file.reset();
    impl_->file_path.clear();
    if (sink) {
      impl_->file = make_logger("file", sink);
      impl_->file_path = path;
      // Library output through the default logger lands in the first log file as well.
      if (!impl_->root_has_file) {
        auto root = make_logger("root", sink);
        root->set_level(to_spd(impl_->level));
        spdlog::set_default_logger(root);
        impl_->root_has_file = true;
      }
    }
  }
  if (!sink && !path.empty()) LogW("Failed to create filelogger with file " + path.string() + ": " + error);
}

std::filesystem::path SystemLogger::logfile() const {
  std::lock_guard lk(impl_->mu);
  return impl_->file_path;
}

void SystemLogger::setLevel(LogLevel level) {
  std::lock_guard lk(impl_->mu);
  impl_->level = level;
  if (auto root = spdlog::default_logger()) root->set_level(to_spd(level));
}

LogLevel SystemLogger::level() const {
  std::lock_guard lk(impl_->mu);
  return impl_->level;
}

void SystemLogger::setConsoleColor(bool enabled) {
  std::lock_guard lk(impl_->mu);
  impl_->color = enabled;
}

void SystemLogger::redirectConsole(const std::filesystem::path& path) {
  std::lock_guard lk(impl_->mu);
  if (path.empty()) {
    impl_->console = make_logger("console", std::make_shared<spdlog::sinks::stderr_sink_mt>());
  } else {
    impl_->console = make_logger("console", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path.string(), false));
  }
}

void SystemLogger::flush() {
  std::lock_guard lk(impl_->mu);
  impl_->console->flush();
  if (impl_->file) impl_->file->flush();
}

void SystemLogger::write(LogLevel level, std::string_view msg, const char* color) {
  std::lock_guard lk(impl_->mu);
  if (level < impl_->level) return;
  auto lvl = to_spd(level);
  if (impl_->color) {
    std::string colored;
    colored.reserve(msg.size() + 16);
    colored.append(color ? color : CONSOLE_COLOR_RESET).append(msg).append(CONSOLE_COLOR_RESET);
    impl_->console->log(lvl, "{}", colored);
  } else {
    impl_->console->log(lvl, "{}", msg);
  }
  if (impl_->file) impl_->file->log(lvl, "{}", msg);
}

void Log(std::string_view s, const char* color) { syslogger().write(LogLevel::Info, s, color); }
void LogD(std::string_view s, const char* color) { syslogger().write(LogLevel::Debug, s, color); }
void LogW(std::string_view s, const char* color) { syslogger().write(LogLevel::Warning, s, color); }
void LogE(std::string_view s, const char* color) { syslogger().write(LogLevel::Error, s, color); }

void console_line(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void cprint(std::string_view msg, const char* color, std::string_view end) {
  std::string line;
  line.append(color ? color : CONSOLE_COLOR_RESET).append(msg).append(CONSOLE_COLOR_RESET).append(end);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace mv
