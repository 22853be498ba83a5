/*
 * Tests start-up of the global paths object: default paths and the folders it creates, overlays
 * from paths.json, version.json and config.json, recomputed dependent paths, stopping on malformed
 * files without creating anything, and joining path parts. init_in resets PATH() and restores the
 * current folder after init_paths, whether it returns or throws, and each test clears the syslog
 * file at its end.
 */
#include <gtest/gtest.h>

#include "core/config.hpp"
#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "test_util.hpp"

using namespace mv;
namespace fs = std::filesystem;

namespace {
// Runs the start-up of the paths object for a program file inside `dir`, restoring state after.
void init_in(const fs::path& dir) {
  // A fresh Paths keeps values from an earlier test out of this one.
  PATH() = Paths{};
  auto old = fs::current_path();
  try {
    // The program path names a file inside dir, which the first test shows becomes DIR_WORKING.
    init_paths(dir / "morvane");
  } catch (...) {
    // Restoring before rethrowing keeps a failed start-up from leaving the process in the temp
    // folder.
    fs::current_path(old);
    throw;
  }
  fs::current_path(old);
}
}  // namespace

TEST(Paths, DefaultsFoldersAndLogFile) {
  test::TempDir tmp;
  init_in(tmp.path);
  EXPECT_EQ(PATH().DIR_WORKING, tmp.path.string());
  // Paths other than the working folder are relative to it.
  EXPECT_EQ(PATH().PATH_CONFIG_JSON, "./data/config.json");
  EXPECT_EQ(PATH().DIR_TRACKS, "./res/tracks");
  EXPECT_EQ(PATH().DIR_WEBSERVER_UPLOAD, "./tmp/uploads");
  // Start-up creates each of these folders.
  for (const char* d : {"tmp", "data", "logfiles", "log", "log_sys", "res/tracks"})
    EXPECT_TRUE(fs::is_directory(tmp.path / d)) << d;
  fs::path logfile = syslogger().logfile();
  EXPECT_EQ(logfile.parent_path().parent_path(), tmp.path);
  EXPECT_EQ(logfile.parent_path().filename(), "log_sys");
  EXPECT_TRUE(logfile.filename().string().starts_with("syslog_"));
  // Clearing the log file keeps later logging out of this temp folder.
  syslogger().setLogfile({});
}

TEST(Paths, PathsJsonOverlayAndRecomputation) {
  test::TempDir tmp;
  // DIR_LOGFILES is an absolute folder (inside the temp folder, since start-up creates it).
  test::write_file(tmp.path / "paths.json",
                   R"({"DIR_LOGFILES": ")" + (tmp.path / "logs-x").string() +
                       R"(", "PATH_CONFIG_JSON": "x.json", "DIR_DATA": "./d2", "DIRS_LOGFILES": ["a"], "UNKNOWN": 1})");
  test::write_file(tmp.path / "version.json", R"({"name": "X", "version": "1.2.3", "other": 1})");
  fs::create_directories(tmp.path / "d2");
  test::write_file(tmp.path / "d2" / "config.json", R"({"CORE_USE_MULTIPROCESS": true, "NEW_KEY": "kept"})");
  init_in(tmp.path);
  EXPECT_EQ(PATH().DIR_LOGFILES, (tmp.path / "logs-x").string());
  // x.json from paths.json does not survive: PATH_CONFIG_JSON, like the database and firmware
  // paths, is recomputed from DIR_DATA.
  EXPECT_EQ(PATH().PATH_CONFIG_JSON, "./d2/config.json");
  EXPECT_EQ(PATH().PATH_DATABASE_DATA, "./d2/data.db");
  EXPECT_EQ(PATH().DIR_FIRMWARE, "./d2/firmware");
  EXPECT_EQ(PATH().DIRS_LOGFILES, std::vector<std::string>{"a"});
  EXPECT_EQ(PATH().APP_NAME, "X");
  // The extra 'other' key of version.json is ignored.
  EXPECT_EQ(PATH().APP_VERSION, Value("1.2.3"));
  EXPECT_TRUE(fs::is_directory(tmp.path / "logs-x"));
  // Config comes from d2, keeps the unknown NEW_KEY, and fills keys the file does not set with
  // defaults.
  EXPECT_TRUE(CONFIG().get_bool("CORE_USE_MULTIPROCESS"));
  EXPECT_EQ(CONFIG().get("NEW_KEY"), Value("kept"));
  EXPECT_EQ(CONFIG().get("WS_SERVER_TOPIC_REMOTE_PORT"), Value(5204));
  syslogger().setLogfile({});
}

TEST(Paths, MalformedSettingsStopWithoutTouchingTheFolder) {
  struct Case {
    const char* file;
    const char* content;
  } cases[] = {{"paths.json", "{\"DIR_LOGFILES\": "},
               {"paths.json", "{\"DIR_LOGFILES\": 5}"},
               {"version.json", "[1, 2"},
               {"data/config.json", "{bad json}"},
               {"data/config.json", "[1, 2]"}};
  // Each case gets a fresh temp folder holding only data and the bad file.
  for (const auto& c : cases) {
    test::TempDir tmp;
    fs::create_directories(tmp.path / "data");
    test::write_file(tmp.path / c.file, c.content);
    try {
      init_in(tmp.path);
      ADD_FAILURE() << c.file << " " << c.content << " was accepted";
    } catch (const std::exception& e) {
      // The error message must name the file that was rejected.
      EXPECT_NE(std::string(e.what()).find(fs::path(c.file).filename().string()), std::string::npos) << e.what();
    }
    std::vector<std::string> entries;
    for (const auto& e : fs::recursive_directory_iterator(tmp.path))
      entries.push_back(fs::relative(e.path(), tmp.path).string());
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> want = {"data", c.file};
    std::sort(want.begin(), want.end());
    // Only data and the bad file remain afterwards, so no folder or log file was created before
    // the failure.
    EXPECT_EQ(entries, want) << c.file;
  }
}

TEST(Paths, JoinTurnsSlashesIntoTheSeparator) {
  EXPECT_EQ(path_join({"./data", "config.json"}), "./data/config.json");
  // Both backslashes and slashes come out as '/', the separator this test expects.
  EXPECT_EQ(path_join({"a\\b", "c/d"}), "a/b/c/d");
}
