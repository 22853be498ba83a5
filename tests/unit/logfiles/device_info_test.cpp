/*
 * Tests the device helpers: version comparison, device-id ranges, README parsing, lsblk listings
 * and logger-drive selection, firmware upload to a mounted drive and firmware lookup in a build
 * bundle. Fixture files are read from MV_TESTS_DIR/fixtures/devices. Tests that touch the file
 * system use TempDir, which gives each test an empty folder of its own and removes it afterwards.
 * The slurp and write helpers read files and build file trees inside that folder, and write
 * creates any parent folders first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "core/file_io.hpp"
#include "logfiles/device_info.hpp"
#include "logfiles/drives.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace mv::logfiles;
namespace fs = std::filesystem;

namespace {

// MV_TESTS_DIR is a compile-time macro, so the fixtures are found however the test binary is
// started.
fs::path fixtures() { return fs::path(MV_TESTS_DIR) / "fixtures/devices"; }

// A failed read records a non-fatal failure that names the path and returns the empty string, so
// the test goes on and the following comparison fails as well.
std::string slurp(const fs::path& p) {
  std::string s;
  EXPECT_TRUE(read_text_file(p, s)) << p;
  return s;
}

// Binary mode writes bytes such as \x00 and \xff unchanged with no line-end translation, and the
// default truncation replaces any earlier content.
void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

struct TempDir : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and test name keep parallel runs and separate tests apart; remove_all first
    // clears anything a crashed earlier run left behind.
    dir = fs::temp_directory_path() / fmt::format("mv_devices_{}_{}", ::getpid(), info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

}  // namespace

// The cases fix the ordering: numeric parts compare as numbers (1.9 < 1.10), a trailing letter
// ranks above the bare number and letters rank alphabetically, an extra ".1" is newer but an extra
// ".0" counts as equal, and equal versions are not newer.
TEST(DeviceVersions, ComparisonTable) {
  struct Case {
    const char* current;
    const char* next;
    bool newer;
  };
  const Case cases[] = {
      {"1.3", "1.4", true},
      {"1.4", "1.4a", true},
      {"1.4a", "1.4", false},
      {"1.4a", "1.4b", true},
      {"1.4b", "1.4a", false},
      {"1.4.1", "1.4", false},
      {"1.4", "1.4.1", true},
      {"1.4", "1.4.0", false},
      {"1.9", "1.10", true},
      {"1.10", "1.9", false},
      {"2", "1.99", false},
      {"1.4", "1.4", false},
      {"1.4.1a", "1.4.1b", true},
      // Missing or malformed versions are never newer.
      {"", "1.0", false},
      {"1.0", "", false},
      {"1.x", "1.2", false},
      {"1.2", "a.b", false},
      {"1..2", "1.3", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qdevices_version_is_newer(c.current, c.next), c.newer) << c.current << " -> " << c.next;
}

TEST(DeviceVersions, LatestOfAList) {
  EXPECT_EQ(qdevices_version_get_latest({"1.2", "1.10", "1.9"}), "1.10");
  EXPECT_EQ(qdevices_version_get_latest({"1.4", "1.4a", "1.3"}), "1.4a");
  EXPECT_EQ(qdevices_version_get_latest({"1.4", "1.4.0"}), "1.4");  // the first of equals
  // An empty list has no latest version, so the result is nullopt rather than an empty string.
  EXPECT_EQ(qdevices_version_get_latest({}), std::nullopt);
}

// Each pair marks a boundary: 268435455/268435456 ends production, 536870912 starts temporary,
// 805306367/805306368 separates temporary from virtual, and 1073741824 lies past every category.
TEST(DeviceIds, RangesAndValidity) {
  struct Case {
    std::int64_t id;
    const char* category;  // nullptr: none
  };
  const Case cases[] = {{0, nullptr},
                        {-5, nullptr},
                        {1, "production"},
                        {268435455, "production"},
                        {268435456, "develop"},
                        {DEVICE_ID_MORVANE, "develop"},
                        {536870912, "temporary"},
                        {805306367, "temporary"},
                        {805306368, "virtual"},
                        {1073741823, "virtual"},
                        {1073741824, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(device_id_category(c.id), c.category ? std::optional<std::string>(c.category) : std::nullopt) << c.id;
    // Validity only needs a positive id, so 1073741824 counts as valid even though it has no
    // category.
    EXPECT_EQ(device_id_is_valid(c.id), c.id > 0) << c.id;
  }
}

TEST_F(TempDir, ReadmeInformation) {
  // Windows line ends, a repeated label (the later wins), a label that is not at a line start.
  fs::copy_file(fixtures() / "README.TXT", dir / "README.TXT");
  // The argument is the drive folder, and README.TXT inside it is parsed; device_id is expected as
  // an integer, not as text.
  const Dict info = qdevice_extract_info(dir.string());
  EXPECT_EQ(Value(info), Value(Dict{{"project_name", "logger"},
                                    {"branch", "main"},
                                    {"platform", "espressif32"},
                                    {"build_name", "release"},
                                    {"version", "1.4a"},
                                    {"build_date", "2026-03-01 12:00:00"},
                                    {"device_id", 12345},
                                    {"device_name", "Track Car"}}));
  // Without "@" the whole value is the project name; a device id that is no number is left out.
  EXPECT_EQ(Value(device_info_from_readme("Project: logger\nDevice ID: 12ab\n")),
            Value(Dict{{"project_name", "logger"}}));
  // A folder without a README gives an empty dictionary instead of an error.
  EXPECT_TRUE(qdevice_extract_info((dir / "missing").string()).empty());
}

TEST_F(TempDir, LoggerDrivesFromLsblkListings) {
  const std::string root = dir.string();
  write(dir / "boot/README.TXT", "Boot partition\n");
  write(dir / "system/etc/hostname", "pc\n");
  // Only VORTANE gets the real logger README; boot has a README with other text and is still
  // rejected, so having a README is not enough.
  write(dir / "VORTANE/README.TXT", slurp(fixtures() / "README.TXT"));
  write(dir / "SDCARD/config.txt", "rate=100\n");
  write(dir / "USBSTICK/README.TXT", "Holiday photos\n");
  auto listing = [&](const char* name) {
    std::string json = slurp(fixtures() / name);
    // Each six-character @ROOT@ placeholder is replaced with the temporary root, so mount points
    // in the listing resolve into this test's folder; the search restarts from the beginning
    // because the root path never contains the placeholder.
    for (auto at = json.find("@ROOT@"); at != std::string::npos; at = json.find("@ROOT@")) json.replace(at, 6, root);
    return drives_from_lsblk_json(json);
  };
  const auto with = listing("lsblk_with_logger.json");
  // The drives are expected in this order, and logger_drives keeps that order when it filters.
  EXPECT_EQ(with, (std::vector<std::string>{root + "/boot", root + "/system", root + "/VORTANE", root + "/SDCARD"}));
  EXPECT_EQ(logger_drives(with, true), (std::vector<std::string>{root + "/VORTANE", root + "/SDCARD"}));
  // A drive with only "config.txt" counts only when memory cards are included.
  EXPECT_EQ(logger_drives(with, false), (std::vector<std::string>{root + "/VORTANE"}));
  EXPECT_TRUE(logger_drives(listing("lsblk_without_logger.json"), true).empty());
  // Unreadable or missing drives do not qualify; a broken listing gives no drives.
  EXPECT_FALSE(qdevices_is_msc((dir / "gone").string()));
  // Truncated JSON throws, but well-formed JSON whose blockdevices is not an array only gives an
  // empty list.
  EXPECT_THROW(drives_from_lsblk_json("{\"blockdevices\": ["), std::exception);
  EXPECT_TRUE(drives_from_lsblk_json("{\"blockdevices\": 5}").empty());
}

TEST_F(TempDir, FirmwareUploadReplacesTheOfferedFileOnly) {
  const fs::path drive = dir / "drive";
  write(drive / "firmware.bin", std::string(4096, 'o'));
  // The explicit length of 6 is needed because the literal contains \x00, which would cut a plain
  // C-string construction short.
  const std::string image("\x00\x01new\xff", 6);
  write(dir / "build/firmware.bin", image);
  qdevice_upload_firmware_msc(drive.string(), (dir / "build/firmware.bin").string());
  EXPECT_EQ(slurp(drive / "firmware.bin"), image);  // shorter than before: no old tail left
  // Exactly one entry must remain in the drive folder, so the upload may not leave a side file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(drive), fs::directory_iterator()), 1);  // no temporary left

  // The logger must offer the file: nothing is written to a drive without it.
  write(dir / "build/firmware.uf2", "uf2");
  // The drive offers only firmware.bin, so a .uf2 image is refused with runtime_error before
  // anything is written.
  EXPECT_THROW(qdevice_upload_firmware_msc(drive.string(), (dir / "build/firmware.uf2").string()), std::runtime_error);
  EXPECT_FALSE(fs::exists(drive / "firmware.uf2"));
  // A firmware file that cannot be read leaves the previous firmware.
  EXPECT_THROW(qdevice_upload_firmware_msc(drive.string(), (dir / "build/missing.bin").string()), std::runtime_error);
  EXPECT_EQ(slurp(drive / "firmware.bin"), image);
}

// The platform in version.json chooses the image name: espressif32 gives firmware.bin and rp2040
// gives firmware.uf2. An unknown platform, a missing key, a non-object, broken JSON or a missing
// file all give nullopt. No image files are created here, so the path is returned without checking
// that the image exists.
TEST_F(TempDir, FirmwareFromBundleByPlatform) {
  struct Case {
    const char* version_json;  // nullptr: no file
    const char* image;         // nullptr: none
  };
  const Case cases[] = {{R"({"platform": "espressif32", "platform_version": "6.1"})", "firmware.bin"},
                        {R"({"platform": "rp2040"})", "firmware.uf2"},
                        {R"({"platform": "raspberrypi"})", nullptr},
                        {R"({"version": "1.4"})", nullptr},
                        {R"(["espressif32"])", nullptr},
                        {R"({"platform": )", nullptr},
                        {nullptr, nullptr}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own numbered folder, so one case's version.json cannot leak into the
    // next.
    const fs::path bundle = dir / std::to_string(n++);
    fs::create_directories(bundle);
    if (c.version_json) write(bundle / "version.json", c.version_json);
    const auto got = qdevice_get_firmware_from_bundle(bundle.string());
    EXPECT_EQ(got, c.image ? std::optional<std::string>((bundle / c.image).string()) : std::nullopt)
        << (c.version_json ? c.version_json : "(none)");
  }
}
