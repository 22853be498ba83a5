// ReadLogfile on hand-made raw logs: version detection by name and content, too-short files,
// split and continuation files, side files and HTML views, and damaged logs.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "convert/logfile_side_files.hpp"
#include "formats/qdl_encode.hpp"
#include "formats/qdl_load.hpp"

namespace fs = std::filesystem;
using mv::convert::ReadLogfile;
using namespace mv::formats;

namespace {

// Builds a folder per test name and process. It is emptied first so files from an earlier run
// cannot leak into the checks, and it is not removed afterwards.
fs::path temp_dir(const char* name) {
  auto p = fs::temp_directory_path() / fmt::format("mv_reader_{}_{}", name, ::getpid());
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// Binary mode keeps the bytes, including NULs and "\r\n", exactly as given.
void write(const fs::path& p, std::string_view s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Copies the value's bytes as they lie in memory, so the result is little-endian only on a
// little-endian host.
template <typename T> std::string le(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

// A binary line of versions 3 to 5, padded to the tag's length.
std::string bin_line(std::uint32_t ms, char tag, std::string_view values, std::size_t len) {
  // The line is 4 time bytes, '|', tag, '|', the values, zero padding, then "#\n", and len counts
  // the whole line. Example: bin_line(1000, 'U', "4", 10) has 8 bytes before the end, no padding,
  // and 10 in all. A len shorter than the content plus 2 would cut the values.
  std::string s = le(ms) + "|" + tag + "|" + std::string(values);
  s.resize(len - 2, '\0');
  return s + "#\n";
}

// A trace of the data set; throws when it is missing.
const mv::data::Type_Trace& tr(const mv::data::Type_Data& d, std::string_view group, std::string_view trace) {
  const auto* g = d.find(group);
  const auto* t = g ? g->find(trace) : nullptr;
  // Throwing instead of returning null lets a missing trace fail the test with its name, rather
  // than dereferencing null.
  if (!t) throw std::runtime_error(fmt::format("no trace {}/{}", group, trace));
  return *t;
}

// Copies encoded records into a string so they can be concatenated into file content.
std::string str(const QdlBytes& b) { return {b.begin(), b.end()}; }

}  // namespace

TEST(ReadLogfile, VersionFromNameOrContent) {
  const auto dir = temp_dir("version");
  // Three version 1 text lines of the form "time:tag:value#"; the two S lines give NumSat its two
  // samples.
  const std::string v1 = "1234:U:1#\n1300:S:9#\n1400:S:9#\n";
  write(dir / "LOG01.TXT", v1);
  write(dir / "LOG01.bin", v1);
  write(dir / "LOG02.TXT", "123456789012345");
  EXPECT_EQ(mv::convert::getVersionFromLogFile(dir / "LOG01.TXT"), 1);
  EXPECT_EQ(mv::convert::getVersionFromLogFile(dir / "LOG01.bin"), 6);  // by name, content unread
  // Fifteen digits with no line structure give version -1, which ReadLogfile refuses without
  // writing a mat.
  EXPECT_EQ(mv::convert::getVersionFromLogFile(dir / "LOG02.TXT"), -1);
  EXPECT_FALSE(ReadLogfile(dir / "LOG02.TXT"));
  EXPECT_FALSE(fs::exists(dir / "LOG02.mat"));
  const auto d = ReadLogfile(dir / "LOG01.TXT");
  ASSERT_TRUE(d);
  EXPECT_EQ(tr(*d, "GPS_Info1", "NumSat").size(), 2u);
  EXPECT_TRUE(fs::exists(dir / "LOG01.mat"));
}

TEST(ReadLogfile, Version4BarometerAcrossASplitFile) {
  const auto dir = temp_dir("split");
  // A barometer line of pressure and temperature floats: 4 + 1 + 1 + 1 + 4 + 1 + 4 = 16 bytes,
  // padded to 18.
  auto k = [](std::uint32_t ms, float p) { return bin_line(ms, 'K', le(p) + "|" + le(20.5f), 18); };
  // LOG03 holds a U line, then K, A (three int16), K, a "-S" marker at 1050 and a K at 1060. LOG04
  // begins with U and a "-+" marker, then a K, so the reader continues into LOG04 after the
  // marker.
  write(
      dir / "LOG03.TXT",
      bin_line(1000, 'U', "4", 10) + k(1000, 95000.f) +
          bin_line(1010, 'A', le<std::int16_t>(1000) + "|" + le<std::int16_t>(0) + "|" + le<std::int16_t>(-1000), 17) +
          k(1040, 95001.f) + bin_line(1050, '-', "S", 10) + k(1060, 1.f));
  write(dir / "LOG04.TXT", bin_line(1070, 'U', "4", 10) + bin_line(1070, '-', "+", 10) + k(1080, 95002.f));
  const auto d = ReadLogfile(dir / "LOG03.TXT");
  ASSERT_TRUE(d);
  EXPECT_EQ(tr(*d, "Baro_Pressure", "Pressure").f64(),
            (std::vector<double>{95000, 95001, 95002}));  // 1.0 after the marker is not read
  EXPECT_EQ(tr(*d, "Baro_Pressure", "Temperature").f64(), (std::vector<double>{20.5, 20.5, 20.5}));
  // The raw values 1000 and -1000 come out as 3.9 and -3.9.
  EXPECT_DOUBLE_EQ(tr(*d, "Accelerometer", "AccelX").f64()[0], 3.9);
  EXPECT_DOUBLE_EQ(tr(*d, "Accelerometer", "AccelZ").f64()[0], -3.9);
  // The continuation file on its own is refused and nothing is written.
  EXPECT_FALSE(ReadLogfile(dir / "LOG04.TXT"));
  EXPECT_FALSE(fs::exists(dir / "LOG04.mat"));
}

TEST(ReadLogfile, StringAndBytesLogsGoToSideFilesAndEscapedViews) {
  const auto dir = temp_dir("side");
  // String records ('l') and bytes records ('n'), each with a channel id. Channel 9 carries
  // non-ASCII bytes.
  const std::uint8_t nonascii[] = {0xff, 0x01};
  const std::string at = "AT\r\nOK\n";
  write(
      dir / "LOG05.qdl",
      str(logformat_encode_uint8('U', 6, 1000)) + str(logformat_encode_string_id('l', 0, "a<b>&c\r\n", 1500)) +
          str(logformat_encode_string_id('l', 2, "x\ty", 1000)) +
          str(logformat_encode_binary_id('n', 1, {reinterpret_cast<const std::uint8_t*>(at.data()), at.size()}, 1200)) +
          str(logformat_encode_binary_id('n', 9, nonascii, 1300)) + str(logformat_encode_uint8('S', 7, 1300)));
  const auto d = ReadLogfile(dir / "LOG05.qdl");
  ASSERT_TRUE(d);
  EXPECT_FALSE(d->contains("StringLog"));
  // Each string side file is named by its id and holds the millisecond stamp plus the text as
  // written, "\r\n" included.
  EXPECT_EQ(slurp(dir / "LOG05bytes_0.txt"), "[1500] a<b>&c\r\n");
  EXPECT_EQ(slurp(dir / "LOG05bytes_2.txt"), "[1000] x\ty\n");
  EXPECT_EQ(slurp(dir / "LOG05bytes_1.bin"), at);
  EXPECT_EQ(slurp(dir / "LOG05bytes_9.bin"), "\xff\x01");
  const std::string head = "<html>\n<body>\n\n\t<style>\n\tpre {\n\t\tmargin: 2px 0px;\n\t}\n\t</style>\n\t";
  // The view is in time order, so 1000 comes before 1500 although it is later in the file. Id 2
  // shows as red "dlog" and id 0 as black "elog", each with the gap to the previous line. "<", ">"
  // and "&" become entities, a tab shows as "\t", and the trailing "\r\n" of the elog text is not
  // shown.
  EXPECT_EQ(slurp(dir / "LOG05string_print.html"),
            head +
                "<span style=\"color:red\"><pre>[1000 (+0ms)]       dlog > x\\ty\n</pre></span>\n"
                "<span style=\"color:black\"><pre>[1500 (+500ms)]     elog > a&lt;b&gt;&amp;c\n</pre></span>\n"
                "</body></html>");
  // Channel 1 is labelled AT.TX with its length. Its "\r\n" is shown escaped, and the line break
  // after it is followed by blanks as wide as the prefix. Channel 9 is shown as hex bytes, 100 ms
  // after the previous line.
  const std::string prefix = "[1200 (+0ms)]       AT.TX  len=7   > ";
  EXPECT_EQ(slurp(dir / "LOG05bytes_print.html"),
            head + "<span style=\"color:blue\"><pre>" + prefix + "AT\\r\\nOK\n" + std::string(prefix.size(), ' ') +
                "\n</pre></span>\n"
                "<span style=\"color:orange\"><pre>[1300 (+100ms)]     chn9   len=2   > FF 01\n</pre></span>\n"
                "</body></html>");
}

TEST(ReadLogfile, DamagedLogsConvertTheirIntactParts) {
  const auto dir = temp_dir("damage");
  // Both formats get the same 400 X samples, with value i at time i*10 ms.
  std::string v3 = bin_line(0, 'U', "3", 10);
  std::string v6 = str(logformat_encode_uint8('U', 6, 0));
  for (std::uint32_t i = 0; i < 400; ++i) {
    v3 += bin_line(i * 10, 'X', le<std::int32_t>(static_cast<std::int32_t>(i)), 13);
    v6 += str(logformat_encode_int32('X', static_cast<std::int32_t>(i), i * 10));
  }
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"LOG10.TXT", v3}, {"LOG11.qdl", v6}};
  for (const auto& c : cases) {
    for (int damage = 0; damage < 2; ++damage) {
      std::string bad = c.content;
      std::size_t flips = 0;
      // Damage 0 cuts the file in the middle of a line. Damage 1 XORs one byte every 531 bytes
      // from byte 100, counting the flips.
      if (damage == 0) bad.resize(bad.size() / 2 + 5);  // cut inside a line
      else
        for (std::size_t pos = 100; pos < bad.size(); pos += 531, ++flips)
          bad[pos] = static_cast<char>(bad[pos] ^ 0x5A);
      write(dir / c.name, bad);
      const auto d = ReadLogfile(dir / c.name);
      ASSERT_TRUE(d) << c.name;
      const auto& v = tr(*d, "DEBUG_X", "Value");
      // A cut near the middle keeps more than 190 of the 400 samples. Flipped bytes may drop some
      // samples, but more than 380 have to remain.
      EXPECT_GT(v.size(), damage == 0 ? 190u : 380u) << c.name << " damage " << damage;
      EXPECT_LE(v.size(), 400u);
      // Samples that survive carry the values written at their time, except where a flipped
      // bit hit a time or value byte (no check can see that).
      const auto& t = tr(*d, "DEBUG_X", "Time").f64();
      std::size_t agree = 0;
      // A sample is intact when its value times 0.01 equals its time in seconds: i = 7 gives value
      // 7 and time 70 ms, which is 0.07 s.
      for (std::size_t i = 0; i < v.size(); ++i) agree += std::abs(v.number(i) * 0.01 - t[i]) < 1e-9;
      // Each flip may spoil at most one surviving sample, so intact samples plus flips cover them
      // all.
      EXPECT_GE(agree + flips, v.size()) << c.name;
    }
  }
}

// The conversion reports the timing records in hundredths; the direct load keeps them raw.
TEST(ReadLogfile, Version6TimingValuesAreDividedByHundred) {
  const auto dir = temp_dir("timing");
  // Two timing records of five int16 values each, both at 1000 ms.
  write(dir / "LOG06.qdl", str(logformat_encode_uint8('U', 6, 0)) +
                               str(logformat_encode_int16_x5('W', {100, 250, 0, 5, 1000}, 1000)) +
                               str(logformat_encode_int16_x5('w', {300, 0, 0, 0, 1}, 1000)));
  const auto d = ReadLogfile(dir / "LOG06.qdl");
  ASSERT_TRUE(d);
  const auto* w0 = d->find("DEBUG_W0");
  const auto* w1 = d->find("DEBUG_W1");
  ASSERT_TRUE(w0 && w1);
  std::vector<double> got;
  for (const auto& [name, trace] : *w0)
    if (name != "Time") got.push_back(trace.number(0));
  // The non-Time traces of DEBUG_W0, in iteration order, hold the values divided by 100: 100, 250,
  // 0, 5, 1000 become 1, 2.5, 0, 0.05, 10.
  EXPECT_EQ(got, (std::vector<double>{1.0, 2.5, 0.0, 0.05, 10.0}));
  EXPECT_DOUBLE_EQ(w0->find("Time")->number(0), 1.0);
  // The second trace of DEBUG_W1 in iteration order holds 300 / 100 = 3.
  EXPECT_DOUBLE_EQ(std::next(w1->begin())->second.number(0), 3.0);
  const mv::data::Type_Data direct = load_qdl(dir / "LOG06.qdl");
  // The direct load keeps the same record's first value at 100.
  EXPECT_DOUBLE_EQ(std::next(direct.find("DEBUG_W0")->begin())->second.number(0), 100.0);
}
