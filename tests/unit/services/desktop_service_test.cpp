/*
 * Tests the desktop opener helpers, the desktop service and the IPC host. The helpers covered are
 * percent-encoding, web addresses and the opener command taken from MORVANE_OPENER. The Recorder
 * fixture points MORVANE_OPENER at a shell script that appends its argument to opened.txt, so a
 * test reads back, in order, everything that was opened. Desktop commands travel as {"desktop":
 * {"cmd": {...}}} messages over a DataBroadcaster. The IPC tests run the host on its own
 * FunctionThread through RunningHost, whose destructor stops and joins it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "core/app_thread.hpp"
#include "core/json.hpp"
#include "core/options.hpp"
#include "core/paths.hpp"
#include "core/state_vector.hpp"
#include "service_test_util.hpp"
#include "services/desktop_opener.hpp"
#include "services/desktop_service.hpp"
#include "services/ipc_host.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A temporary folder with an opener that records each address or path it is given, one a line.
struct Recorder : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep concurrent runs and separate tests from sharing a
    // folder.
    dir = fs::temp_directory_path() / fmt::format("mv_desktop_{}_{}", ::getpid(), info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path opener = dir / "opener.sh";
    // printf '%s\n' writes the argument literally, one line per call, so spaces and percent signs
    // reach the file unchanged.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << (dir / "opened.txt").string() << "'\n";
    // The owner needs the execute bit, or open_with_system could not start the script.
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("MORVANE_OPENER", opener.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("MORVANE_OPENER");
    fs::remove_all(dir);
  }
  // Before anything is opened, opened.txt does not exist, the stream fails, and the list is empty.
  std::vector<std::string> opened() const {
    std::ifstream in(dir / "opened.txt");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  fs::path dir;
};

// Builds {"desktop": {"cmd": {"cmd": cmd, ...params}}}; the params are merged into the same inner
// dict as "cmd".
Value desktop_cmd(const std::string& cmd, Dict params = {}) {
  Dict c{{"cmd", cmd}};
  for (auto& [k, v] : params) c.set(k, std::move(v));
  return Value(Dict{{"desktop", Dict{{"cmd", Value(std::move(c))}}}});
}

}  // namespace

// Slashes, letters, digits and "-._~" are kept; everything else, including spaces, colons,
// backslashes and each byte of a multi-byte UTF-8 character, becomes %XX with uppercase hex.
TEST(DesktopOpener, PercentEncodingKeepsSlashesAndUnreservedCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {"/home/me/LOG01.qdl", "/home/me/LOG01.qdl"},
      {"/data/my logs/LOG 01.qdl", "/data/my%20logs/LOG%2001.qdl"},
      {"/tmp/Fahrt_\xc3\xa4~-.qdl", "/tmp/Fahrt_%C3%A4~-.qdl"},
      {"a?b&c#d%e+f=g", "a%3Fb%26c%23d%25e%2Bf%3Dg"},
      {"C:\\logs", "C%3A%5Clogs"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_encode_path(in), out) << in;
  // The second argument chooses https over http.
  EXPECT_EQ(web_address(5100, false), "http://localhost:5100");
  EXPECT_EQ(web_address(8443, true), "https://localhost:8443");
}

// The opener path from the environment comes first and the target is its only argument; a non-zero
// exit ("false") or a missing program gives false, and only the first call reaches opened.txt.
TEST_F(Recorder, OpenerFromTheEnvironmentGetsTheTargetAsItsOnlyArgument) {
  EXPECT_EQ(opener_argv("http://localhost:1"),
            (std::vector<std::string>{(dir / "opener.sh").string(), "http://localhost:1"}));
  EXPECT_TRUE(open_with_system("http://localhost:1"));
  ::setenv("MORVANE_OPENER", "false", 1);
  EXPECT_FALSE(open_with_system("x"));  // a failing opener is reported, never thrown
  ::setenv("MORVANE_OPENER", (dir / "missing").c_str(), 1);
  EXPECT_FALSE(open_with_system("x"));
  EXPECT_EQ(opened(), std::vector<std::string>{"http://localhost:1"});
}

TEST_F(Recorder, DesktopCommandsOpenOnlyWhatExists) {
  const fs::path log = dir / "my logs" / "LOG 01\xc3\xa4.qdl";
  fs::create_directories(log.parent_path());
  std::ofstream(log) << "x";
  fs::create_directories(dir / "log");
  // PATH() is process-wide; the "PATH.DIR_LOG" path sent from the tray below resolves to this
  // folder.
  PATH().DIR_LOG = (dir / "log").string() + "/";

  DataBroadcaster db;
  StopEvent stop;
  Options o;
  o.set("web_port", std::int64_t{5123});
  ThreadModule_Desktop svc(db, stop, o);
  test::Tap tap(db, "tap", {"desktop"});
  svc.start();
  ASSERT_TRUE(test::wait_until([&] { return db.is_subscribed("desktop"); }));

  // Each command that opens nothing comes before one that does, so when that one shows up the
  // one before was handled (commands run in order).
  db.publish("web", desktop_cmd("open_filepath"));
  db.publish("web", desktop_cmd("open_filepath", {{"file_path", (dir / "missing.qdl").string()}}));
  db.publish("web", desktop_cmd("open_filepath", {{"file_path", dir.string()}}));  // a folder
  db.publish("web", desktop_cmd("open_filepath", {{"file_path", 5}}));
  db.publish("web", desktop_cmd("open_web"));
  db.publish("web", desktop_cmd("open_file_explorer", {{"path", (dir / "nowhere").string()}}));
  db.publish("web", desktop_cmd("open_file_explorer"));
  db.publish("web", desktop_cmd("dev1"));
  // Commands are handled whatever their sender, here "ipc_host"; this is the only existing file,
  // so it is the only one opened.
  db.publish("ipc_host", desktop_cmd("open_filepath", {{"file_path", log.string()}}));
  db.publish("tray_icon", desktop_cmd("open_file_explorer", {{"path", "PATH.DIR_LOG"}}));
  db.publish("web", desktop_cmd("ping"));
  db.publish("web", desktop_cmd("open_file_explorer", {{"path", (dir / "my logs" / "..").string()}}));

  // Four openings in publish order. open_web gives the address from web_port. The existing log
  // opens the web page with its percent-encoded path as open_file. "PATH.DIR_LOG" resolves to the
  // log folder. "my logs/.." resolves to the folder with a trailing slash. A missing file, a
  // folder, a non-string path, a missing path and unknown commands open nothing.
  const std::vector<std::string> want = {
      "http://localhost:5123",
      "http://localhost:5123?open_file=" + percent_encode_path(dir.string()) + "/my%20logs/LOG%2001%C3%A4.qdl",
      (dir / "log").string() + "/",
      dir.string() + "/",
  };
  // Each opening starts the script, so the wait allows up to 10 s.
  EXPECT_TRUE(test::wait_until([&] { return opened().size() >= want.size(); }, 10000));
  EXPECT_EQ(opened(), want);
  // The service sends nothing back, not even to "ping".
  EXPECT_TRUE(tap.all([](const Value& m) { return m["desktop"].has("result"); }).empty());
  stop.set();
  EXPECT_TRUE(svc.join_for(3000ms));
}

TEST(IpcHost, HandOverMessageEscapesNonAscii) {
  const std::string path = "/tmp/Fahrt \xc3\xa4.qdl";
  const std::string msg = ipc_handover_message(path);
  EXPECT_EQ(msg.find('\xc3'), std::string::npos);
  EXPECT_NE(msg.find("\\u00e4"), std::string::npos);
  EXPECT_EQ(json_parse(msg), desktop_cmd("open_filepath", {{"file_path", path}}));
}

// Only a JSON object whose only key is "desktop" is accepted; an extra "client_id" key is enough
// to reject it.
TEST(IpcHost, OnlyJsonObjectsForTheDesktopArePassedOn) {
  const std::pair<const char*, bool> cases[] = {
      {R"({"desktop": {"cmd": {"cmd": "open_web"}}})", true},
      {"hello", false},
      {"", false},
      {"[1, 2]", false},
      {"{}", false},
      {R"({"logfiles": {"cmd": {"cmd": "list_files"}}})", false},
      {R"({"desktop": {"cmd": {"cmd": "open_web"}}, "client_id": "c1"})", false},
      {"{\"desktop\": ", false},
  };
  for (const auto& [text, passed] : cases) {
    std::optional<Value> got;
    // Truncated JSON may throw JsonError instead of returning nothing; both count as rejected.
    try {
      got = ipc_accepted_message(text);
    } catch (const JsonError&) {
    }
    EXPECT_EQ(got.has_value(), passed) << text;
  }
}

struct IpcPipe : Recorder {
  std::string address() const { return "ipc://" + (dir / "pipe").string(); }
};

// The host on its own thread, stopped and joined however the test ends.
struct RunningHost {
  // db, stop and sv are declared before thread, so they are constructed before the thread object
  // that refers to them.
  explicit RunningHost(const std::string& addr)
      : thread(
            "ipc_host",
            [addr](const std::string& n, DataBroadcaster& b, StopEvent& s, StateVector&) {
              ipc_host_run(n, b, s, addr);
            },
            db, stop, sv) {}
  ~RunningHost() {
    stop.set();
    // A host that does not stop within 3 s fails the test instead of hanging it.
    EXPECT_TRUE(thread.join_for(3000ms));
  }
  DataBroadcaster db;
  StopEvent stop;
  StateVector sv;
  FunctionThread thread;
};

// The reply, or the error text.
std::string send_or_error(const std::string& addr, const std::string& msg, int timeout_ms = 2000) {
  // Turning errors into the returned text lets the comparison with "OK" show the error message.
  try {
    return ipc_send_message(addr, msg, timeout_ms);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// Every message gets "OK", even plain text and JSON for other topics, but only the hand-over is
// published.
TEST_F(IpcPipe, HostAnswersEveryMessageAndPublishesTheDesktopCommands) {
  RunningHost host(address());
  test::Tap tap(host.db, "tap", {"desktop", "logfiles"});
  host.thread.start();
  // The socket file appears once the host is listening.
  ASSERT_TRUE(test::wait_until([&] { return fs::exists(dir / "pipe"); }));

  const std::string handover = ipc_handover_message("/tmp/LOG01.qdl");
  for (const std::string& msg : {std::string("hello"), std::string(R"({"logfiles": {"cmd": {"cmd": "list_files"}}})"),
                                 std::string("[\"desktop\"]"), handover})
    EXPECT_EQ(send_or_error(address(), msg), "OK") << msg;

  const auto got = tap.wait([](const Value& m) { return m.has("desktop"); });
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, json_parse(handover));
  // Nothing else was published.
  EXPECT_EQ(tap.all([](const Value&) { return true; }, 200).size(), 1u);
}

TEST_F(IpcPipe, NoListenerFailsQuicklyAndAStaleSocketFileDoesNotBlockTheNextHost) {
  const std::string addr = address();
  // With no socket file, the send throws within its 500 ms timeout.
  EXPECT_THROW(ipc_send_message(addr, "hello", 500), std::runtime_error);

  // The socket file of a killed instance: bound, never removed, nobody listening.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  const std::string path = (dir / "pipe").string();
  // sa is zero-initialised and the path is shorter than sun_path, so a terminating NUL follows the
  // copied bytes.
  ASSERT_LT(path.size(), sizeof sa.sun_path);
  std::copy(path.begin(), path.end(), sa.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(path));
  // The bound file exists but nothing listens, so connecting still fails.
  EXPECT_THROW(ipc_send_message(addr, "hello", 500), std::runtime_error);

  RunningHost host(addr);
  host.thread.start();
  // The new host has to take over the stale path before "hello" gets "OK".
  EXPECT_TRUE(test::wait_until([&] { return send_or_error(addr, "hello", 500) == "OK"; }));
}
