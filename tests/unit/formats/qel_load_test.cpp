// Loading event logs: groups per entry name, typed value traces, line rules and progress.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/qel_load.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv;
using namespace mv::formats;
using mv::data::TraceForm;

namespace {

// Views the string's bytes without copying, so the view is valid only while the string lives.
std::span<const std::uint8_t> bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(QelLoad, GroupsInFirstOccurrenceOrderWithTypedTraces) {
  // The input holds a BOM and a CRLF line end, a line with no stamp, a non-ASCII value, a
  // 33-character key, a CAN-style list, and a last line without a newline.
  const std::string text =
      "\xEF\xBB\xBF[1000] cfg.name: My Car\r\n"
      "[1500] lap.time: 83.25\n"
      "2000: gps.fix: x03\n"
      "no stamp: 1\n"
      "[2500] lap.time: 84\n"
      "[3000] gps.list: [1|2|3]\n"
      "[3500] lap.time: \xC3\xA9\n"  // not ASCII: reported and skipped
      "[4000] abcdefghij.abcdefghij.abcdefghijk: 1\n"
      "[4500] rx: id=x333, dlc=1, data=[x11]\n"
      "[9000] cfg.name: lost";  // no newline: not read
  OutputCapture cap;
  const data::Type_Data d = qel_build_data(bytes(text));
  cap.finish();
  std::vector<std::string> names;
  for (const auto& [n, g] : d) names.push_back(n);
  // Each entry name is its own group in the order of first occurrence, and the rx line gives three
  // groups; the line without a stamp and the unterminated last line add nothing.
  EXPECT_EQ(names, (std::vector<std::string>{"cfg.name", "lap.time", "gps.fix", "gps.list",
                                             "abcdefghij.abcdefghij.abcdefghijk", "rx.id", "rx.dlc", "rx.data"}));
  const auto& lap = *d.find("lap.time");
  EXPECT_EQ(lap.find("Time")->f64(), (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(lap.find("lap.time")->f64(), (std::vector<double>{83.25, 84.0}));
  EXPECT_EQ(d.find("cfg.name")->find("cfg.name")->value(0), Value("My Car"));  // BOM and CR removed
  EXPECT_EQ(d.find("gps.fix")->find("gps.fix")->value(0), Value(3));
  EXPECT_EQ(d.find("gps.list")->find("gps.list")->value(0), Value(List{1, 2, 3}));
  // The 33-character name is longer than 30 characters, so its value trace is named "Value".
  EXPECT_TRUE(d.find("abcdefghij.abcdefghij.abcdefghijk")->contains("Value"));
  EXPECT_NE(cap.out.find("load_file_lines_robust: error in line 6"), std::string::npos);
  EXPECT_NE(cap.out.find("line bytes: b'[3500] lap.time: \\xc3\\xa9'"), std::string::npos);
}

TEST(QelLoad, TraceNameRuleAndMixedValues) {
  EXPECT_EQ(qel_value_trace_name(std::string(30, 'a')), std::string(30, 'a'));
  // A name longer than 30 characters, or "Time", which would clash with the time trace, becomes
  // "Value".
  EXPECT_EQ(qel_value_trace_name(std::string(31, 'a')), "Value");
  EXPECT_EQ(qel_value_trace_name("Time"), "Value");  // would collide with the time trace
  // One entry that has an integer, text and a real gives a single Mixed trace that keeps each
  // value's kind.
  const data::Type_Data d = qel_build_data(bytes("[1] a: 1\n[2] a: text\n[3] a: 2.5\n"));
  const auto& tr = *d.find("a")->find("a");
  EXPECT_EQ(tr.form(), TraceForm::Mixed);
  EXPECT_EQ(tr.value(1), Value("text"));
  EXPECT_EQ(tr.value(2), Value(2.5));
}

TEST(QelLoad, EmptyAndDamagedInputsGiveEmptyOrPartialData) {
  EXPECT_TRUE(qel_build_data(bytes("")).empty());
  EXPECT_TRUE(qel_build_data(bytes("\n\n\r\n")).empty());
  // Unlike load_qdl, a path that cannot be read gives an empty data set instead of throwing.
  EXPECT_TRUE(load_qel("/nonexistent/EventLog01.qel").empty());
  std::string junk;
  // A line holding every byte value is skipped, and reading goes on with the lines after it;
  // "[|||]" gives four empty strings.
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  junk += "\n[1] ok: 1\n[2] {{{{[[[['\n[3] a: [|||]\n";
  const data::Type_Data d = qel_build_data(bytes(junk));
  EXPECT_TRUE(d.contains("ok"));
  EXPECT_EQ(d.find("a")->find("a")->value(0), Value(List{"", "", "", ""}));
}

TEST(QelLoad, FileWithProgressEvery1000Lines) {
  const auto path = std::filesystem::temp_directory_path() / ("mv_qel_" + std::to_string(::getpid()) + ".qel");
  {
    std::ofstream f(path, std::ios::binary);
    // Writes 2500 stamped lines with one entry each.
    for (int i = 0; i < 2500; ++i) f << "[" << i << "] bat.volt: " << (3 + i * 0.001) << "\n";
  }
  std::vector<double> progress;
  const data::Type_Data d = load_qel(path, [&](double p) { progress.push_back(p); });
  std::filesystem::remove(path);
  // Progress is reported every 1000 lines as the line index divided by 2500, giving 0, 0.4 and
  // 0.8, with no final 1.0.
  EXPECT_EQ(progress, (std::vector<double>{0.0, 0.4, 0.8}));
  ASSERT_TRUE(d.contains("bat.volt"));
  EXPECT_EQ(d.find("bat.volt")->find("Time")->size(), 2500u);
}

}  // namespace
