// The logfiles manager where the end-to-end runs cannot reach it cheaply: demo mode (the program
// fixes its option set, so demo mode exists only for a module made with other options), the
// task jobs' state sequences and failures, and the parameter checks behind the "error" answers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "core/options.hpp"
#include "core/paths.hpp"
#include "samplegen.hpp"
#include "services/logfile_tasks.hpp"
#include "services/logfiles_manager_params.hpp"
#include "services/logfiles_manager_service.hpp"
#include "value_print.hpp"

namespace mv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LogfilesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep the scratch folders of concurrent runs and of separate
    // tests apart; remove_all first clears anything an earlier aborted run with the same id and
    // name left behind.
    base = fs::temp_directory_path() / fmt::format("mv_lfm_{}_{}", ::getpid(), info->name());
    fs::remove_all(base);
    root = base / "logfiles";
    // Two short logs of 0.2 minutes each, with a low IMU rate of 50, keep generation quick; the
    // DBC files go beside the logfiles root, not inside it.
    samplegen::Options o;
    o.out = root;
    o.logs = 2;
    o.minutes = 0.2;
    o.rate_imu = 50;
    o.dbc_dir = base / "dbc";
    samplegen::generate_day(o);  // 2024-06-01: LOG01.qdl, LOG02.qdl, EventLog01.qel
    // Removing the generator's truth.json leaves only the date folder in the root, which the demo
    // test's listing expects to be exactly {"2024-06-01": [1, 2]}.
    fs::remove(root / "truth.json");
  }
  void TearDown() override { fs::remove_all(base); }

  // Builds the parameters every task needs, the logfiles root and the DBC folder, then sets the
  // caller's extra keys after them.
  Value params(Dict more) const {
    Dict p{{"path_logfiles", root.string()}, {"dir_dbc", (base / "dbc").string()}};
    for (auto& [k, v] : more) p.set(k, std::move(v));
    return p;
  }
  // Every file below the folder with its size and modification time.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> snapshot(const fs::path& dir) const {
    // Folders are recorded with size 0, so a folder that is created or removed still changes the
    // map; comparing two snapshots with == catches any file added, removed, resized or rewritten.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      out[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time()};
    return out;
  }

  // base is the per-test scratch folder that TearDown removes; root is the logfiles folder inside
  // it.
  fs::path base, root;
};

// Records what a job reports.
struct Recorder : TaskContext {
  // Every state and every progress value is kept in the order the job reported it.
  std::vector<std::string> states;
  std::vector<double> progress;
  Dict result;
  void setState(const std::string& s) override { states.push_back(s); }
  void setProgress(double p) override { progress.push_back(p); }
  // Each key of a reported dict is set into result, so several setResult calls add up.
  void setResult(const Value& d) override {
    for (const auto& [k, v] : d.as_dict()) result.set(k, v);
  }
  // Log lines are dropped, because the tests check only states, progress and results.
  void log(const std::string&) const override {}
  // True if the state was reported at any point, whatever its position.
  bool saw(const std::string& s) const { return std::find(states.begin(), states.end(), s) != states.end(); }
};

TEST_F(LogfilesManagerTest, DemoModeAnswersNoCommandThatChangesFiles) {
  // PATH() is global and this test points it at the scratch folders; the Restore destructor puts
  // the saved paths back, even when a failed assertion ends the test early. saved is declared
  // first, so it outlives the reference.
  const Paths saved = PATH();
  struct Restore {
    const Paths& p;
    ~Restore() { PATH() = p; }
  } restore{saved};
  PATH().DIR_LOGFILES = root.string();
  PATH().DIR_WEBSERVER_UPLOAD = (base / "uploads").string();
  PATH().DIR_TMP_LOCAL = (base / "tmp").string();
  // A real upload folder holding a copy of LOG01 renamed LOG07 gives the import commands an
  // existing source, so their silence cannot be put down to a missing file.
  fs::create_directories(base / "uploads" / "u1");
  fs::copy_file(root / "2024-06-01" / "LOG01.qdl", base / "uploads" / "u1" / "LOG07.qdl");
  Options o;
  o.set("demo", true);
  DataBroadcaster db;
  StopEvent stop;
  ThreadModule_LogfilesManager svc(db, stop, o);
  // The flag is checked before start, so it follows from the demo option alone.
  EXPECT_FALSE(svc.enable_modify);
  // The tap subscribes before the service starts, so no answer can be missed.
  auto tap = db.subscribe("tap", {"logfiles"});
  svc.start();
  // Waits at most 300 × 10 ms = 3 s for the service to subscribe as "logfileman"; commands
  // published before that would be lost.
  for (int i = 0; i < 300 && !db.is_subscribed("logfileman"); ++i) std::this_thread::sleep_for(10ms);
  // Taken once the service is subscribed, so the final comparison covers only what the commands do
  // to logs, uploads and DBC files.
  const auto before = snapshot(base);

  // Each command would create, delete, rename, move, write, convert, process, import or upload;
  // they get distinct rqst_ids from 1 up, so any stray answer can be traced in the failure output.
  const Dict changing[] = {
      {{"cmd", "create_datestring"}, {"datestring", "2024-06-02"}},
      {{"cmd", "delete_datestring"}, {"datestring", "2024-06-01"}},
      {{"cmd", "rename_datestring"}, {"datestring", "2024-06-01"}, {"datestring_new", "2024-06-03"}},
      {{"cmd", "delete_logfile"}, {"datestring", "2024-06-01"}, {"lognum", 1}},
      {{"cmd", "move_logfile"}, {"datestring", "2024-06-01"}, {"lognum", 1}, {"datestring_dst", "2024-06-02"}},
      {{"cmd", "write_content"}, {"datestring", "2024-06-01"}, {"text", "x"}},
      {{"cmd", "process_param_update"},
       {"datestring", "2024-06-01"},
       {"lognum", 1},
       {"process_param", Dict{{"comment", "x"}}}},
      {{"cmd", "logfile_convert"}, {"datestring", "2024-06-01"}, {"lognum", 1}},
      {{"cmd", "logfile_process"}, {"datestring", "2024-06-01"}, {"lognum", 1}},
      {{"cmd", "import_logfile"}, {"path", (base / "uploads" / "u1").string()}, {"lognums", List{7}}},
      {{"cmd", "import_logfile"}, {"file_path", "u1/LOG07.qdl"}},
      {{"cmd", "upload_logfile"}, {"data", "<gpx/>"}, {"lognum", 9}, {"file_type", "gpx"}},
      {{"cmd", "upload_datestring"}, {"file_path", "u1/2024-06-05.zip"}},
      {{"cmd", "load_demo_day"}},
      // Desktop commands are off without the desktop option.
      {{"cmd", "get_logfile_path"}},
      {{"cmd", "change_path"}},
  };
  std::int64_t id = 1;
  for (const Dict& c : changing) {
    Dict cmd = c;
    cmd.set("rqst_id", id++);
    // Sent in the web server's shape, {"logfiles": {"cmd": {...}}, "client_id": "c1"}.
    db.publish("web_server", Dict{{"logfiles", Dict{{"cmd", cmd}}}, {"client_id", "c1"}});
  }
  // A command that only reads is still answered, after all of the above were handled.
  db.publish("web_server",
             Dict{{"logfiles", Dict{{"cmd", Dict{{"cmd", "list_files"}, {"rqst_id", 999}}}}}, {"client_id", "c1"}});

  // Collects every answer except the listing; in demo mode it must stay empty.
  std::vector<Value> results;
  bool listed = false;
  // Polls for at most 3 s, draining the tap each round, until the answer to request 999 arrives.
  for (int i = 0; i < 300 && !listed; ++i) {
    for (auto e = tap->read2(); e.second; e = tap->read2()) {
      // Messages without a logfiles result, such as other topics, are skipped.
      const Value* r = e.second->get("logfiles") ? (*e.second)["logfiles"].get("result") : nullptr;
      if (!r) continue;
      // The listing must still show only the one generated day, with logs 1 and 2.
      if ((*r)["rqst_id"] == Value(999)) {
        listed = true;
        EXPECT_EQ((*r)["content"], Value(Dict{{"2024-06-01", List{1, 2}}}));
      } else {
        results.push_back(*r);
      }
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(listed);
  // A further 300 ms catches answers to changing commands that might arrive after the listing.
  std::this_thread::sleep_for(300ms);
  for (auto e = tap->read2(); e.second; e = tap->read2())
    if (const Value* t = e.second->get("logfiles"); t && t->has("result")) results.push_back((*t)["result"]);
  // Printing the collected answers with repr names any command that got a reply.
  EXPECT_TRUE(results.empty()) << repr(Value(List(results.begin(), results.end())));
  // Every file's size and modification time must be unchanged.
  EXPECT_EQ(snapshot(base), before);
  stop.set();
  EXPECT_TRUE(svc.join_for(3000ms));
}

TEST_F(LogfilesManagerTest, LogTaskStatesAndFailures) {
  // Convert and process one log: the states in order, progress ending at 1.
  Recorder ok;
  // The task runs on the calling thread with the Recorder as its context, converting and then
  // processing log 1.
  Task_Logfile(ok, params(Dict{{"datestring", "2024-06-01"}, {"lognum", 1}, {"convert", true}, {"process", true}}));
  EXPECT_EQ(ok.states, (std::vector<std::string>{"running", "converting", "processing", "finished"}));
  EXPECT_EQ(ok.progress.back(), 1.0);
  // Besides ending at 1, at least one value strictly between 0 and 1 must have been reported.
  EXPECT_TRUE(std::any_of(ok.progress.begin(), ok.progress.end(), [](double p) { return p > 0 && p < 1; }));
  // Conversion output goes into the log's subfolder, and the day's event log is converted beside
  // it.
  EXPECT_TRUE(fs::exists(root / "2024-06-01" / "LOG01" / "LOG01_out.mat"));
  EXPECT_TRUE(fs::exists(root / "2024-06-01" / "LOG01" / "EventLog01.mat"));

  // In debug mode the processing state names the step.
  Recorder dbg;
  // This run only processes, reusing the conversion of log 1 from the run above.
  Task_Logfile(dbg, params(Dict{{"datestring", "2024-06-01"}, {"lognum", 1}, {"process", true}, {"debug", true}}));
  EXPECT_TRUE(dbg.saw("processing (Process_Basic)")) << ::testing::PrintToString(dbg.states);

  // A log that does not exist: "failed" and nothing else.
  Recorder missing;
  // Log 5 does not exist, since only two logs were generated.
  Task_Logfile(missing, params(Dict{{"datestring", "2024-06-01"}, {"lognum", 5}, {"convert", true}}));
  EXPECT_EQ(missing.states, (std::vector<std::string>{"running", "failed"}));

  // Processing a log never converted, and converting a log whose raw file is gone, end in "error"
  // with the cause; as a task on a thread the error stays inside the task.
  fs::copy_file(root / "2024-06-01" / "LOG01.mat", root / "2024-06-01" / "LOG06.mat");
  // Registered so that TaskWorkerBase can look up Task_Logfile by its job id.
  register_task_job(TASK_JOB_LOGFILE, Task_Logfile);
  for (const char* what : {"process", "convert"}) {
    // Log 2 for the process case (never converted), log 6 for the convert case (raw file gone).
    const std::int64_t n = std::string(what) == "process" ? 2 : 6;
    TaskWorkerBase task("task_logfile", TASK_JOB_LOGFILE,
                        params(Dict{{"datestring", "2024-06-01"}, {"lognum", n}, {what, true}}), false);
    task.doStart();
    // ASSERT stops the test if the task hangs, before its state is read.
    ASSERT_TRUE(task.join_for(10s));
    EXPECT_EQ(task.getState(), "error") << what;
    EXPECT_TRUE(task.getResult().has("error_msg")) << what;
  }
}

TEST_F(LogfilesManagerTest, ImportTaskCopiesOnceAndReportsGrowingProgress) {
  // The card folder imitates a memory card, with the raw logs and the event log at its top level.
  const fs::path card = base / "card";
  fs::create_directories(card);
  for (const char* f : {"LOG01.qdl", "LOG02.qdl", "EventLog01.qel"}) fs::copy_file(root / "2024-06-01" / f, card / f);

  Recorder r;
  // Logs 1, 2 and 3 are requested although the source has only two; debug makes each copy state
  // name its file.
  Task_LogfilesImport_FromPath(r, params(Dict{{"path", card.string()},
                                              {"lognums", List{1, 2, 3}},
                                              {"datestring", "2024-07-01"},
                                              {"convert_eventlogs", true},
                                              {"debug", true}}));
  EXPECT_TRUE(r.saw("copying (Log1)") && r.saw("copying (Eventlog1)")) << ::testing::PrintToString(r.states);
  EXPECT_EQ(r.states.back(), "finished");
  // Progress never goes down.
  EXPECT_TRUE(std::is_sorted(r.progress.begin(), r.progress.end()));
  // Only files actually copied are listed: log 3 is missing from the source, so lognums holds only
  // 1 and 2.
  EXPECT_EQ(Value(r.result), Value(Dict{{"lognums", List{1, 2}}, {"eventnums", List{1}}}));
  // convert_eventlogs turns the copied event log into a .mat in the new date folder.
  EXPECT_TRUE(fs::exists(root / "2024-07-01" / "EventLog01.mat"));

  // Again: everything is there, nothing is copied over it.
  Recorder again;
  Task_LogfilesImport_FromPath(
      again, params(Dict{{"path", card.string()}, {"lognums", List{1, 2}}, {"datestring", "2024-07-01"}}));
  EXPECT_EQ(Value(again.result), Value(Dict{{"lognums", List{}}, {"eventnums", List{}}}));

  // A source that is not a folder: "failed" with an empty result.
  Recorder none;
  // The source folder does not exist; the task reports the state rather than throwing.
  Task_LogfilesImport_FromPath(none, params(Dict{{"path", (base / "nowhere").string()}, {"lognums", List{1}}}));
  EXPECT_EQ(none.states.back(), "failed");
  EXPECT_TRUE(none.result.empty());
}

TEST_F(LogfilesManagerTest, NewDateFolderTasksNeverReplaceAnExistingOne) {
  const auto before = snapshot(root);
  Recorder demo;
  // With the date folder 2024-06-01 already present, both calls must throw runtime_error instead
  // of reporting a state, and the snapshot must show nothing changed under root.
  EXPECT_THROW(Task_DemoDay(demo, params(Dict{{"datestring", "2024-06-01"}, {"tmp_dir", (base / "tmp").string()}})),
               std::runtime_error);
  Recorder unzip;
  EXPECT_THROW(Task_UnzipDatestring(unzip, params(Dict{{"datestring", "2024-06-01"},
                                                       {"archive", (base / "a.zip").string()},
                                                       {"extract_folder", (base / "x").string()}})),
               std::runtime_error);
  EXPECT_EQ(snapshot(root), before);

  // A new demo day: two logs and the event log, no generator leftovers in the root or scratch.
  Recorder fresh;
  // A date string with a suffix is accepted as the name of a new folder.
  Task_DemoDay(fresh, params(Dict{{"datestring", "2024-06-09_demo"}, {"tmp_dir", (base / "tmp").string()}}));
  EXPECT_EQ(fresh.states.back(), "finished");
  for (const char* f : {"LOG01.qdl", "LOG02.qdl", "EventLog01.qel"})
    EXPECT_TRUE(fs::exists(root / "2024-06-09_demo" / f)) << f;
  EXPECT_FALSE(fs::exists(root / "truth.json"));
  // fs::is_empty throws on a missing path, so this also requires the scratch folder to still exist
  // after the task.
  EXPECT_TRUE(fs::is_empty(base / "tmp"));
}

TEST(LogfilesManagerParams, KindsRangesAndPaths) {
  using lfm::BadParam;
  // One dict holds a value of every kind, and each check picks one key.
  const Value d = Dict{{"date", "2024-06-01_track"},
                       {"bad_date", "2024-06-01/../x"},
                       {"num", 7},
                       {"whole", 7.0},
                       {"half", 7.5},
                       {"truth", true},
                       {"neg", -1},
                       {"list", List{3, 1, 3}},
                       {"text", "x"},
                       {"empty", ""},
                       {"null", Value()},
                       {"big", List(lfm::kMaxLognums + 1, Value(1))}};
  EXPECT_EQ(lfm::datestring(d, "date"), "2024-06-01_track");
  EXPECT_EQ(lfm::lognum(d, "num"), 7);
  EXPECT_EQ(lfm::lognum(d, "whole"), 7);
  // Duplicates are dropped and first-seen order is kept: {3, 1, 3} gives {3, 1}.
  EXPECT_EQ(lfm::lognums(d, "list"), (std::vector<std::int64_t>{3, 1}));
  // A single number is accepted as a list of one.
  EXPECT_EQ(lfm::lognums(d, "num"), (std::vector<std::int64_t>{7}));
  // A null gives an empty optional instead of an exception.
  EXPECT_FALSE(lfm::lognum_opt(d, "null"));
  // An empty string is treated like a missing key: both fall back to today's date.
  EXPECT_EQ(lfm::datestring_or_today(d, "empty"), lfm::datestring_or_today(d, "absent"));
  EXPECT_TRUE(lfm::flag(d, "truth", false));
  EXPECT_TRUE(lfm::flag(d, "absent", true));
  // datestring rejects a value with path parts, a number, a null and a missing key.
  for (const char* key : {"bad_date", "num", "null", "absent"}) EXPECT_THROW(lfm::datestring(d, key), BadParam) << key;
  // lognum accepts a whole double such as 7.0 but rejects 7.5, a bool, -1, text, a list and null.
  for (const char* key : {"half", "truth", "neg", "text", "list", "null"})
    EXPECT_THROW(lfm::lognum(d, key), BadParam) << key;
  // big has one entry more than the kMaxLognums limit.
  EXPECT_THROW(lfm::lognums(d, "big"), BadParam);
  EXPECT_THROW(lfm::flag(d, "text", false), BadParam);
  EXPECT_THROW(lfm::flag(d, "num", false), BadParam);
  EXPECT_THROW(lfm::text(d, "num"), BadParam);
  // The third argument is the upper bound: -1 fails, 7 above 5 fails, and 7 within 10 is returned.
  EXPECT_THROW(lfm::count_opt(d, "neg", 10), BadParam);
  EXPECT_THROW(lfm::count_opt(d, "num", 5), BadParam);
  EXPECT_EQ(lfm::count_opt(d, "num", 10), 7);

  // Upload paths stay in the upload folder, also through a link; other paths must be absolute.
  const fs::path tmp = fs::temp_directory_path() / fmt::format("mv_lfm_paths_{}", ::getpid());
  fs::remove_all(tmp);
  fs::create_directories(tmp / "uploads" / "u3");
  // u4 links back to tmp itself, so u4/secret.txt would resolve outside the uploads folder.
  fs::create_directory_symlink(tmp, tmp / "uploads" / "u4");
  // A relative path is resolved against the weakly canonical uploads folder.
  EXPECT_EQ(lfm::import_path("u3/LOG01.qdl", tmp / "uploads"),
            fs::weakly_canonical(tmp / "uploads") / "u3" / "LOG01.qdl");
  // An absolute path is returned unchanged.
  EXPECT_EQ(lfm::import_path("/media/card", tmp / "uploads"), fs::path("/media/card"));
  // BadParam is expected for a path escaping through "..", one escaping through the link, one into
  // a folder that is not there, and an empty path.
  for (const char* p : {"u3/../../x", "u4/secret.txt", "card/LOG01.qdl", ""})
    EXPECT_THROW(lfm::import_path(p, tmp / "uploads"), BadParam) << p;
  fs::remove_all(tmp);
}

}  // namespace
}  // namespace mv
