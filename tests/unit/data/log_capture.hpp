// Captures the system logger's console output and standard output of one test scope.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/syslog.hpp"

class OutputCapture {
 public:
  OutputCapture() : path_(std::filesystem::temp_directory_path() / ("mv_data_log_" + std::to_string(::getpid()))) {
    mv::syslogger().redirectConsole(path_);
    testing::internal::CaptureStdout();
  }
  ~OutputCapture() {
    if (!done_) finish();
    std::filesystem::remove(path_);
  }
  // Stops capturing; log holds the logger lines, out the standard output.
  void finish() {
    done_ = true;
    out = testing::internal::GetCapturedStdout();
    mv::syslogger().flush();
    mv::syslogger().redirectConsole({});
    std::ifstream in(path_);
    std::stringstream ss;
    ss << in.rdbuf();
    log = ss.str();
  }
  std::string log, out;

 private:
  std::filesystem::path path_;
  bool done_ = false;
};
