// The files service: the access check of downloads, the listing of the log folder, the drive
// watch with its events, and the download hand-over to the web server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

#include "core/paths.hpp"
#include "service_test_util.hpp"
#include "services/files_service.hpp"
#include "unit/core/test_util.hpp"
#include "value_print.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::wait_until;

// path_inside_folder returns the canonical path when file_path, relative to the folder or
// absolute, still lies inside the folder after resolving "..", "." and symbolic links, and nullopt
// otherwise. The folder itself ("", ".", "sub/..") does not count. A missing file inside the
// folder is accepted in its weakly canonical form.
TEST(FilesService, DownloadPathsStayInsideTheFolder) {
  test::TempDir tmp;
  const fs::path log = tmp.path / "log";
  fs::create_directories(log / "sub");
  test::write_file(log / "a.txt", "a");
  test::write_file(tmp.path / "secret.txt", "s");
  fs::create_symlink(tmp.path / "secret.txt", log / "link.txt");
  // Both links point out of the folder, so resolving links must reject any path through them.
  fs::create_directory_symlink(tmp.path, log / "up");
  const std::string inside = fs::weakly_canonical(log / "a.txt").string();

  struct Case {
    std::string folder, file_path;
    std::optional<std::string> expect;
  };
  const std::string L = log.string();
  const std::vector<Case> cases = {
      {L, "a.txt", inside},
      {L + "/", "a.txt", inside},
      {L, "sub/../a.txt", inside},
      {L, "./a.txt", inside},
      {L, inside, inside},  // an absolute path inside is fine
      {L, "missing.txt", fs::weakly_canonical(log / "missing.txt").string()},
      {L, "../secret.txt", std::nullopt},
      {L, "sub/../../secret.txt", std::nullopt},
      {L, (tmp.path / "secret.txt").string(), std::nullopt},
      {L, "/etc/passwd", std::nullopt},
      {L, "link.txt", std::nullopt},  // a link leading out of the folder
      {L, "up/secret.txt", std::nullopt},
      {L, "", std::nullopt},
      {L, ".", std::nullopt},
      {L, "sub/..", std::nullopt},
      {L, std::string("a.txt\0/../../x", 14), std::nullopt},
      {L, "..\\secret.txt", std::nullopt},  // backslashes count as separators
  };
  for (const Case& c : cases) EXPECT_EQ(path_inside_folder(c.folder, c.file_path), c.expect) << c.file_path;
}

// "removed" is what was in before but not now, and "discovered" is what is new, each in the order
// of its own list. Duplicates collapse to one entry, and an unchanged list gives no change.
TEST(FilesService, DriveListChanges) {
  using V = std::vector<std::string>;
  struct Case {
    V before, now, removed, discovered;
  };
  const std::vector<Case> cases = {
      {{}, {}, {}, {}},
      {{"/", "/boot"}, {"/", "/boot"}, {}, {}},
      {{"/"}, {"/", "/media/LOGGER"}, {}, {"/media/LOGGER"}},
      {{"/", "/media/LOGGER"}, {"/"}, {"/media/LOGGER"}, {}},
      {{"/a", "/b"}, {"/c", "/b", "/d"}, {"/a"}, {"/c", "/d"}},
      {{"/a", "/a"}, {"/b", "/b"}, {"/a"}, {"/b"}},
  };
  for (const Case& c : cases) {
    auto r = drive_list_changes(c.before, c.now);
    EXPECT_EQ(r.removed, c.removed);
    EXPECT_EQ(r.discovered, c.discovered);
  }
}

// Only regular files directly in the folder are listed: the subfolder, its file and the symlink
// are skipped. Entries are sorted by name, size is in bytes and date is near the write time in
// seconds. A missing folder gives an empty list.
TEST(FilesService, ListsPlainFilesOfTheFolderOnly) {
  test::TempDir tmp;
  fs::create_directories(tmp.path / "sub");
  test::write_file(tmp.path / "b.log", "12345");
  test::write_file(tmp.path / "a.log", "");
  test::write_file(tmp.path / "sub" / "deep.log", "x");
  fs::create_symlink(tmp.path / "b.log", tmp.path / "c.link");
  Value l = list_plain_files(tmp.path.string());
  ASSERT_EQ(l.as_list().size(), 2u) << repr(l);
  EXPECT_EQ(l.as_list()[0]["filename"], Value("a.log"));
  EXPECT_EQ(l.as_list()[1]["filename"], Value("b.log"));
  EXPECT_EQ(l.as_list()[1]["size"], Value(5));
  const double now = static_cast<double>(std::time(nullptr));
  EXPECT_NEAR(l.as_list()[1]["date"].as_double(), now, 60.0);
  EXPECT_EQ(list_plain_files((tmp.path / "missing").string()), Value(List{}));
}

// The service thread calls the lister while the test changes it, hence the mutex; fail makes it
// throw as a failing lsblk would.
struct FakeDrives {
  std::mutex mu;
  std::vector<std::string> list;
  bool fail = false;
  std::vector<std::string> operator()() {
    std::lock_guard lk(mu);
    if (fail) throw std::runtime_error("Command failed with code 1: lsblk: not found");
    return list;
  }
  void set(std::vector<std::string> l, bool f = false) {
    std::lock_guard lk(mu);
    list = std::move(l);
    fail = f;
  }
};

TEST(FilesService, DriveWatchAnnouncesRemovedThenNewDrives) {
  DataBroadcaster db;
  StopEvent stop;
  FakeDrives drives;
  drives.set({"/", "/media/OLD"});
  test::Tap tap(db, "tap", {"files"});
  ThreadModule_Files files(db, stop, [&] { return drives(); });
  EXPECT_EQ(files.drives(), (std::vector<std::string>{"/", "/media/OLD"}));  // taken at construction
  // Set before start() so that polling is quick enough for the short waits below.
  files._period_dt = 20;
  files.start();
  ASSERT_TRUE(wait_until([&] { return db.is_subscribed("files"); }));

  // Collects the "event" payloads of all "files" messages seen within ms.
  auto events = [&](int ms) {
    List out;
    for (const Value& m : tap.all([](const Value& v) { return v.has("files") && v["files"].has("event"); }, ms))
      out.push_back(m["files"]["event"]);
    return out;
  };
  EXPECT_TRUE(events(100).empty());
  // Replacing OLD with LOGGER must give "removed" before "discovered".
  drives.set({"/", "/media/LOGGER"});
  ASSERT_TRUE(wait_until([&] { return events(0).size() >= 2; }));
  EXPECT_EQ(events(100), (List{Value(Dict{{"event", "removed"}, {"path", "/media/OLD"}}),
                               Value(Dict{{"event", "discovered"}, {"path", "/media/LOGGER"}})}));
  // A failing lister keeps the last list: no event now, none when it works again unchanged.
  drives.set({}, true);
  std::this_thread::sleep_for(100ms);
  drives.set({"/", "/media/LOGGER"});
  // The count stays at the two earlier events: neither the failure nor the return of the same list
  // adds one.
  EXPECT_EQ(events(100).size(), 2u);
  // A throwing lister does not stop the service.
  EXPECT_EQ(files.getState(), "running");
  stop.set();
  EXPECT_TRUE(files.join_for(3000ms));
}

TEST(FilesService, ListAndDownloadThroughTheWebServer) {
  test::TempDir tmp;
  // DIR_LOG is process-wide, so it is saved here and restored at the end.
  const std::string saved = PATH().DIR_LOG;
  PATH().DIR_LOG = (tmp.path / "log").string() + "/";
  fs::create_directories(tmp.path / "log");
  test::write_file(tmp.path / "log" / "run.log", "hello");
  test::write_file(tmp.path / "secret.txt", "s");

  DataBroadcaster db;
  StopEvent stop;
  ThreadModule_Files files(db, stop, [] { return std::vector<std::string>{}; });
  files.start();
  ASSERT_TRUE(wait_until([&] { return db.is_subscribed("files"); }));
  test::Tap tap(db, "tap", {"files"});
  // A stand-in web server: answers "rqst_download" ok for run.log, error for anything else.
  test::Tap web(db, "web_fake", {"web"});
  std::atomic<bool> done{false};
  std::vector<Value> web_cmds;
  std::thread responder([&] {
    while (!done) {
      web.drain();
      for (const Value& m : web.seen) {
        if (!m["web"].has("cmd")) continue;  // its own answers
        const Value& c = m["web"]["cmd"];
        web_cmds.push_back(m);
        const bool ok = c.get_string("file_path").ends_with("run.log");
        // The answer echoes the rqst_id of the service's request, so the service can match it to
        // the pending download.
        Dict r{{"result", ok ? "ok" : "error"}, {"cmd", "rqst_download"}, {"rqst_id", c["rqst_id"]}};
        r.set("content",
              ok ? Value(Dict{{"file_path", "d0001/run.log"}}) : Value(Dict{{"error_msg", "File not found"}}));
        db.publish("web_server", Value(Dict{{"web", Dict{{"result", Value(std::move(r))}}}}));
      }
      web.seen.clear();
      std::this_thread::sleep_for(5ms);
    }
  });

  // Publishes a files command with client id "A" and waits for the result with the same id; gives
  // a null Value if none arrives.
  auto send = [&](const char* cmd, std::int64_t id, Dict params = {}) {
    db.publish("web_server", test::command("files", cmd, id, std::move(params), "A"));
    auto m = tap.wait(test::result_of("files", id));
    return m ? (*m)["files"]["result"] : Value();
  };
  Value r = send("list", 1);
  ASSERT_EQ(r.get_string("result"), "ok");
  ASSERT_EQ(r["content"].as_list().size(), 1u);
  EXPECT_EQ(r["content"].as_list()[0]["filename"], Value("run.log"));
  EXPECT_EQ(r["content"].as_list()[0]["size"], Value(5));

  r = send("rqst_download", 2, {{"file_path", "run.log"}});
  // The web server's content is passed through, with the client's rqst_id of 2.
  EXPECT_EQ(r, Value(Dict{{"result", "ok"},
                          {"cmd", "rqst_download"},
                          {"rqst_id", 2},
                          {"content", Dict{{"file_path", "d0001/run.log"}}}}));
  r = send("rqst_download", 3, {{"file_path", "gone.log"}});
  // An error from the web server comes back without content.
  EXPECT_EQ(r, Value(Dict{{"result", "error"}, {"cmd", "rqst_download"}, {"rqst_id", 3}}));
  // A path outside the folder, a number, a missing file_path and a list are all refused with "no
  // Access Rights" before the web server is asked.
  for (auto [id, fp] : {std::pair{4, Value("../secret.txt")}, std::pair{5, Value(7)}, std::pair{6, Value()},
                        std::pair{7, Value(List{"run.log"})}}) {
    Dict params;
    if (!fp.is_null()) params.set("file_path", fp);
    r = send("rqst_download", id, params);
    EXPECT_EQ(r, Value(Dict{{"result", "error"},
                            {"cmd", "rqst_download"},
                            {"rqst_id", id},
                            {"content", Dict{{"msg", "no Access Rights"}}}}))
        << repr(fp);
  }
  // The web server was asked twice, from inside the program (no client id), with the absolute path.
  done = true;
  responder.join();
  // web_cmds is read only after join, because the responder thread appends to it.
  ASSERT_EQ(web_cmds.size(), 2u);
  EXPECT_FALSE(web_cmds[0].has("client_id"));
  // The web server gets the absolute canonical path, not the relative one the client sent.
  EXPECT_EQ(web_cmds[0]["web"]["cmd"]["file_path"], Value(fs::weakly_canonical(tmp.path / "log" / "run.log").string()));
  // No answer to "ping".
  db.publish("web_server", test::command("files", "ping", 9));
  // Nothing matching request 9 arrives within 200 ms.
  EXPECT_TRUE(tap.all(test::result_of("files", 9), 200).empty());

  stop.set();
  EXPECT_TRUE(files.join_for(3000ms));
  PATH().DIR_LOG = saved;
}

}  // namespace
}  // namespace mv
