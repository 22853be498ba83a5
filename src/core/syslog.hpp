// The process-wide system logger: every line to the console (standard error, optionally
// coloured) and, once a file is set, to the system log file, as "HH:MM:SS.mmm: message".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mv {

inline constexpr const char* CONSOLE_COLOR_BLACK = "\x1b[30m";
inline constexpr const char* CONSOLE_COLOR_RED = "\x1b[31m";
inline constexpr const char* CONSOLE_COLOR_GREEN = "\x1b[32m";
inline constexpr const char* CONSOLE_COLOR_YELLOW = "\x1b[33m";
inline constexpr const char* CONSOLE_COLOR_BLUE = "\x1b[34m";
inline constexpr const char* CONSOLE_COLOR_MAGENTA = "\x1b[35m";
inline constexpr const char* CONSOLE_COLOR_CYAN = "\x1b[36m";
inline constexpr const char* CONSOLE_COLOR_WHITE = "\x1b[37m";
inline constexpr const char* CONSOLE_COLOR_RESET = "\x1b[0m";

enum class LogLevel { Debug = 10, Info = 20, Warning = 30, Error = 40 };

class SystemLogger {
 public:
  static SystemLogger& instance();

  // Replaces the log file (appending to it). On failure logs a warning and file logging is off.
  // An empty path just ends file logging.
  void setLogfile(const std::filesystem::path& path);
  // The current log file, empty when none is set.
  std::filesystem::path logfile() const;
  void setLevel(LogLevel level);
  void setLevelDebug() { setLevel(LogLevel::Debug); }
  LogLevel level() const;
  // Colour on the console; on by default when standard error is a terminal.
  void setConsoleColor(bool enabled);
  // Sends console lines to this file instead of standard error (tests); empty restores stderr.
  void redirectConsole(const std::filesystem::path& path);
  // Writes pending file output.
  void flush();

  void write(LogLevel level, std::string_view msg, const char* color);

 private:
  SystemLogger();
  struct Impl;
  Impl* impl_;
};

inline SystemLogger& syslogger() { return SystemLogger::instance(); }

void Log(std::string_view s, const char* color = CONSOLE_COLOR_RESET);
void LogD(std::string_view s, const char* color = CONSOLE_COLOR_RESET);
void LogW(std::string_view s, const char* color = CONSOLE_COLOR_RESET);
void LogE(std::string_view s, const char* color = CONSOLE_COLOR_RESET);
// Writes a plain line (no colour) to standard output, bypassing the logger.
void console_line(std::string_view text);
// Prints colour + message + reset + end directly to standard output, bypassing the logger.
void cprint(std::string_view msg, const char* color = CONSOLE_COLOR_RESET, std::string_view end = "\n");

}  // namespace mv
