/*
 * Starts a group of service threads for each client that connects and stops that group when the
 * client disconnects. Connect and disconnect events arrive as data on the clients topic. Each
 * group holds one thread per PerClientServiceKind, and all of them share one StopEvent. A stop
 * waits a bounded time for the threads. Threads that are still running move to stopping_, and
 * period() releases them once they have ended. stop_all(), called from end() and again from the
 * destructor, stops every group and abandons any thread that outlives the wait.
 */
#include "services/logfiles_thread_manager.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"
#include "services/logdata_multi_service.hpp"
#include "services/logdata_service.hpp"
#include "services/logfile_service.hpp"

namespace mv {

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Every per-client service takes (broadcaster, stop event, target client id, thread name).
template <typename Service>
std::unique_ptr<ThreadModuleCore> make_service(DataBroadcaster& db, StopEvent& stop, const Value& client_id,
                                               const std::string& thread_name) {
  // Every kind in per_client_service_kinds() is built through this one signature, so a new kind
  // only needs a constructor of this shape.
  return std::make_unique<Service>(db, stop, client_id, thread_name);
}

// Clamped at zero, so once the shared deadline has passed each remaining join becomes a
// non-blocking check. For example, a deadline 30 ms in the past gives 0 ms, not -30 ms.
milliseconds time_left(Clock::time_point deadline) {
  return std::max(milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
}

}  // namespace

// Built once and kept for the process. The order of the entries sets the order in which a client's
// threads are created, named and started.
const std::vector<PerClientServiceKind>& per_client_service_kinds() {
  static const std::vector<PerClientServiceKind> kinds = {
      {ThreadModule_Logfile::THREAD_PREFIX, make_service<ThreadModule_Logfile>},
      {ThreadModule_Logdata::THREAD_PREFIX, make_service<ThreadModule_Logdata>},
      {ThreadModule_LogdataMulti::THREAD_PREFIX, make_service<ThreadModule_LogdataMulti>},
  };
  return kinds;
}

// The manager both publishes on and receives only the clients topic, so this is where connect and
// disconnect events reach onTopicDataIn.
ThreadModule_LogFilesThreadManager::ThreadModule_LogFilesThreadManager(DataBroadcaster& db, StopEvent& stop,
                                                                       std::vector<PerClientServiceKind> kinds)
    : ThreadModule_Base("logfiles_threadman", db, stop), kinds_(std::move(kinds)) {
  TOPIC = TOPIC_CLIENTS;
  TOPICS_RX = {TOPIC_CLIENTS};
}

// If end() has already run, both containers are empty by now and this call finds nothing to stop.
ThreadModule_LogFilesThreadManager::~ThreadModule_LogFilesThreadManager() { stop_all(milliseconds(10000)); }

// An event is ignored unless its client id is a string. If one message carries both events, the
// connect is handled before the disconnect.
void ThreadModule_LogFilesThreadManager::onTopicDataIn(const Value& data, const Value&) {
  auto id_of = [&](const char* key) -> const std::string* {
    const Value* ev = data.get(key);
    const Value* id = ev ? ev->get(KEY_CLIENT_ID) : nullptr;
    return id && id->is_string() ? &id->as_string() : nullptr;
  };
  if (const std::string* id = id_of(SUBTOPIC_CONNECTED)) client_connected(*id);
  if (const std::string* id = id_of(SUBTOPIC_DISCONNECTED)) client_disconnected(*id);
}

// Only the three dev commands are logged. Every other command on this topic is ignored and gets no
// answer.
void ThreadModule_LogFilesThreadManager::onTopicCMDIn(const std::string& cmd, const Value& data, const Value&,
                                                      const Value& client_id) {
  if (cmd == CMD_DEV1 || cmd == CMD_DEV2 || cmd == CMD_DEV3)
    log(fmt::format("{}: data={}, client_id={}", cmd, repr(data), repr(client_id)));
}

// A repeated id first stops the old group, waiting up to 1 s, and then builds a fresh one.
void ThreadModule_LogFilesThreadManager::client_connected(const std::string& client_id) {
  if (auto it = threads_logdata.find(client_id); it != threads_logdata.end()) {
    // The same id twice: two instances would both answer this client, so the first set goes.
    log(fmt::format("client {} connected again - replacing its services", client_id));
    ClientServices old = std::move(it->second);
    threads_logdata.erase(it);
    stop_services(std::move(old), milliseconds(1000));
  }
  ClientServices s;
  s.stop = std::make_unique<StopEvent>();
  std::vector<std::string> names;
  for (const PerClientServiceKind& kind : kinds_) {
    // The counter is shared by all kinds and rises once per client, so a client's threads share
    // one number. With the counter at 3, every name is its kind's prefix followed by "3". Because
    // the counter is never reset, names do not repeat across clients.
    names.push_back(kind.prefix + std::to_string(thread_logdata_count));
    s.threads.push_back(kind.make(databroad_, *s.stop, Value(client_id), names.back()));
  }
  ++thread_logdata_count;
  log(fmt::format("client connected: client_id={} - starting {}", client_id, fmt::join(names, ", ")));
  // Subscribed before their threads run: the client's first commands follow its connect at once.
  for (auto& t : s.threads) t->subscribe_before_start();
  for (auto& t : s.threads) t->start();
  // The group goes into the map only after its threads are started.
  threads_logdata.emplace(client_id, std::move(s));
}

// An id with no group, such as a repeated disconnect, is ignored.
void ThreadModule_LogFilesThreadManager::client_disconnected(const std::string& client_id) {
  auto it = threads_logdata.find(client_id);
  if (it == threads_logdata.end()) return;
  ClientServices s = std::move(it->second);
  threads_logdata.erase(it);
  log(fmt::format("client disconnected: client_id={} - stopping its services", client_id));
  stop_services(std::move(s), milliseconds(500));
}

// The wait is one deadline for the whole group, not a wait per thread, so 500 ms covers all of the
// client's threads together. Threads that have not ended are kept along with their group's
// StopEvent in stopping_, since they still hold a reference to it.
void ThreadModule_LogFilesThreadManager::stop_services(ClientServices s, milliseconds wait) {
  s.stop->set();
  const auto deadline = Clock::now() + wait;
  std::vector<std::unique_ptr<ThreadModuleCore>> busy;
  for (auto& t : s.threads) {
    if (t->join_for(time_left(deadline))) log(fmt::format("thread {} ended", t->thread_name()));
    else busy.push_back(std::move(t));
  }
  if (busy.empty()) return;
  for (const auto& t : busy) log(fmt::format("thread {} still busy - released once it ends", t->thread_name()));
  s.threads = std::move(busy);
  stopping_.push_back(std::move(s));
}

// Polls with zero waits, so it never blocks period(). A group is dropped, and its StopEvent
// destroyed, only once all of its threads have ended.
void ThreadModule_LogFilesThreadManager::release_stopped() {
  for (ClientServices& s : stopping_) {
    std::erase_if(s.threads, [&](const std::unique_ptr<ThreadModuleCore>& t) {
      if (!t->join_for(milliseconds(0))) return false;
      log(fmt::format("thread {} ended", t->thread_name()));
      return true;
    });
  }
  std::erase_if(stopping_, [](const ClientServices& s) { return s.threads.empty(); });
}

// Gathers pending groups and live groups alike, so the threads still waiting in stopping_ are
// joined or abandoned here as well.
void ThreadModule_LogFilesThreadManager::stop_all(milliseconds wait) {
  std::vector<ClientServices> all = std::move(stopping_);
  stopping_.clear();
  for (auto& [id, s] : threads_logdata) all.push_back(std::move(s));
  threads_logdata.clear();
  for (ClientServices& s : all) s.stop->set();  // all of them end side by side
  // As in stop_services, one deadline is shared by every thread of every group.
  const auto deadline = Clock::now() + wait;
  for (ClientServices& s : all) {
    for (auto& t : s.threads) {
      if (t->join_for(time_left(deadline))) continue;
      // Still running at shutdown: the thread keeps using its object and stop event, so both
      // are left alive for the rest of the process.
      log(fmt::format("thread {} did not end - abandoned", t->thread_name()));
      (void)t.release();
      (void)s.stop.release();
    }
  }
}

// With debug enabled, publishes the list of connected client ids as state on each of the three
// per-client topics.
void ThreadModule_LogFilesThreadManager::period() {
  release_stopped();
  if (!_enable_debug) return;
  List ids;
  for (const auto& [id, s] : threads_logdata) ids.emplace_back(id);
  for (const char* topic : {TOPIC_LOGFILE, TOPIC_LOGDATA, TOPIC_LOGDATA_MULTI})
    publish_state(Value(Dict{{KEY_CLIENTS_CONNECTED, Value(ids)}}), topic);
}

// Stops the client threads before the base class ends this module's own thread.
void ThreadModule_LogFilesThreadManager::end() {
  stop_all(milliseconds(8000));
  ThreadModule_Base::end();
}

}  // namespace mv
