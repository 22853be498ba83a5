// Test-only program for the login and HTTPS end-to-end tests: runs the web-server module with
// the options given on the command line as they are (the program itself fixes its option set,
// which leaves login and HTTPS off), plus a stand-in "security" service for the delegated login
// check when --security is given. Never installed.
#include <fmt/format.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/application.hpp"
#include "core/options.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "core/thread_module.hpp"
#include "web/web_login.hpp"
#include "web/web_server_module.hpp"

using namespace mv;

namespace {

// Accepts the user "delegate" whose stored digest is that of the password "delegate-pw" when the
// answer fits the nonce, which must arrive as a whole number; never answers for "silent" (the
// web server must give up after its wait); refuses everything else.
class TestSecurityService : public ThreadModule_Base {
 public:
  TestSecurityService(DataBroadcaster& db, StopEvent& stop) : ThreadModule_Base("security", db, stop) {
    TOPIC = "security";
  }

 protected:
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override {
    if (cmd != "check_login") return ThreadModule_Base::onTopicCMDIn(cmd, data, rqst_id, client_id);
    const std::string user = data.get_string("user_name");
    if (user == "silent") return;
    const Value* nonce = data.get("nonce");
    const bool ok = user == "delegate" && nonce && nonce->is_int() &&
                    data.get_string("password") ==
                        web::sha256_hex(web::sha256_hex("delegate-pw") + std::to_string(nonce->as_int()));
    publish_result(cmd, ok ? "ok" : "error", std::nullopt, rqst_id, client_id);
  }
};

std::string self_path() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  block_interrupt_signals();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    init_paths(self_path());
    opt() = get_opt(args);
  } catch (const std::exception& e) {
    LogE(fmt::format("Error: cannot start: {}", e.what()));
    return 1;
  }
  if (opt().flag("debug")) syslogger().setLevelDebug();
  auto* app = new qApplication();  // threads keep references to it until the process ends
  app->install_interrupt_handler = true;
  if (opt().flag("security"))
    app->addThreadModule(std::make_unique<TestSecurityService>(app->databroad, app->event_stop));
  app->addThreadModule(std::make_unique<ThreadModule_WebServer>(app->databroad, app->event_stop));
  app->run();
  qApplication::exit_force();
}
