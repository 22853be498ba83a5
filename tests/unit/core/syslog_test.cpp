/*
 * Tests the system logger: the time-stamped line layout, colour only on the console, level
 * filtering, switching to another log file or failing to create one, pending lines written when
 * the process dies, a warning written at once while an info line waits for the flusher thread, and
 * the PerformanceTimer report. CapturedLogger points the console at a temp file for each test and
 * puts the logger back afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

#include <unistd.h>

#include "core/performance_timer.hpp"
#include "core/syslog.hpp"
#include "test_util.hpp"

using namespace mv;

namespace {
// Points console and file output at files in a temp folder for the scope of a test.
struct CapturedLogger {
  test::TempDir dir;
  std::filesystem::path console = dir.path / "console.txt";
  CapturedLogger() {
    // Colour is switched on so that the console file shows the escape sequences that the log file
    // must not contain.
    syslogger().redirectConsole(console);
    syslogger().setConsoleColor(true);
    syslogger().setLevel(LogLevel::Info);
  }
  // Sets the logger back to console output, Info level and no colour, so later tests start from
  // the same state.
  ~CapturedLogger() {
    syslogger().redirectConsole({});
    syslogger().setLevel(LogLevel::Info);
    syslogger().setConsoleColor(false);
  }
};
}  // namespace

TEST(SystemLogger, LayoutColourAndLevels) {
  CapturedLogger cap;
  auto file1 = cap.dir.path / "a.log";
  syslogger().setLogfile(file1);
  Log("plain");
  Log("coloured", CONSOLE_COLOR_RED);
  // Dropped at Info level; after setLevelDebug the next debug line is written.
  LogD("hidden debug");
  syslogger().setLevelDebug();
  LogD("shown debug");
  LogE("an error");
  syslogger().flush();

  std::string file = test::read_file(file1);
  std::string console = test::read_file(cap.console);
  // Each line is a time of day with milliseconds, a colon and a space, then the message, which is
  // captured as group 1.
  const std::regex line_re(R"([0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}: (.*))");
  std::smatch m;
  std::string first = file.substr(0, file.find('\n'));
  ASSERT_TRUE(std::regex_match(first, m, line_re)) << file;
  EXPECT_EQ(m[1], "plain");
  EXPECT_EQ(file.find('\x1b'), std::string::npos) << "no escape sequences in the file";
  EXPECT_NE(console.find(std::string(CONSOLE_COLOR_RED) + "coloured" + CONSOLE_COLOR_RESET), std::string::npos);
  for (const std::string* s : {&file, &console}) {
    EXPECT_EQ(s->find("hidden debug"), std::string::npos);
    EXPECT_NE(s->find("shown debug"), std::string::npos);
    EXPECT_NE(s->find("an error"), std::string::npos);
  }

  // A second log file replaces the first.
  auto file2 = cap.dir.path / "b.log";
  syslogger().setLogfile(file2);
  Log("only in the second");
  syslogger().flush();
  EXPECT_EQ(test::read_file(file1).find("only in the second"), std::string::npos);
  EXPECT_NE(test::read_file(file2).find("only in the second"), std::string::npos);
  // A path that cannot be created leaves the logger with no log file, and the failure is reported
  // on the console.
  syslogger().setLogfile("/nonexistent-folder/x/y.log");
  EXPECT_TRUE(syslogger().logfile().empty());
  syslogger().flush();
  EXPECT_NE(test::read_file(cap.console).find("Failed to create filelogger with file /nonexistent-folder/x/y.log"),
            std::string::npos);
}

TEST(SystemLogger, PendingLinesAreWritten) {
  test::TempDir dir;
  // A fatal signal writes the pending lines before the program dies. The child runs this test
  // anew, so it names the file after its parent.
  auto crash_log = [](pid_t parent) {
    return std::filesystem::temp_directory_path() / ("mv_syslog_crash_" + std::to_string(parent) + ".log");
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the logger's flusher is a thread
  EXPECT_DEATH(
      {
        syslogger().setLogfile(crash_log(::getppid()));
        Log("line before the crash");
        std::abort();
      },
      "");
  // The child named its file with getppid(), which is this process's pid.
  EXPECT_NE(test::read_file(crash_log(::getpid())).find("line before the crash"), std::string::npos);
  std::filesystem::remove(crash_log(::getpid()));

  // Without a flush: a warning is in the file at once (with the line before it), an info line
  // after the flush interval.
  const auto path = dir.path / "c.log";
  syslogger().setLogfile(path);
  Log("info first");
  LogW("a warning");
  const std::string now = test::read_file(path);
  // If "a warning" were missing its position would be npos, so the next check tells the two
  // failures apart.
  EXPECT_LT(now.find("info first"), now.find("a warning")) << now;
  EXPECT_NE(now.find("a warning"), std::string::npos) << now;
  Log("an info line");
  bool seen = false;
  // Polls for up to 100 × 20 ms = 2 s, waiting for the flusher thread to write the info line.
  for (int i = 0; i < 100 && !seen; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    seen = test::read_file(path).find("an info line") != std::string::npos;
  }
  EXPECT_TRUE(seen);
  // An empty path closes the log file, so later tests do not write into this temp folder.
  syslogger().setLogfile({});
}

// Steps hold absolute times in ms, and each is reported as the difference from the time before it:
// read 3499 − 1000 = 2499 ms, Step1 2500 ms shown as 2.50 s, and slow 155999 − 5999 = 150000 ms
// shown as 2.50 min. The total, 152500, equals 155999 − 3499.
TEST(PerformanceTimer, ReportUnitsAndTotal) {
  PerformanceTimer t;
  t.start_ms() = 1000;
  t.steps() = {{"read", 1000 + 2499}, {"Step1", 1000 + 2499 + 2500}, {"slow", 1000 + 4999 + 150000}};
  EXPECT_EQ(t.report(), std::string(42, '_') +
                            "\n- read: 2499.00 ms\n- Step1: 2.50 s\n- slow: 2.50 min\n\nTotal: 152500.00 ms\n" +
                            std::string(42, '_') + "\n");
  PerformanceTimer u;
  u.step();
  u.step();
  // Unnamed steps are called "Step" followed by their index.
  EXPECT_EQ(u.steps()[0].first, "Step0");
  EXPECT_EQ(u.steps()[1].first, "Step1");
  PerformanceTimer one;
  one.step("x");
  // With a single step the report has no Total line.
  EXPECT_EQ(one.report().find("Total"), std::string::npos);
}
