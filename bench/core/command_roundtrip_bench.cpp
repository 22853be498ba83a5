// Command round trip between two modules: send_cmd_callback_result -> handler -> publish_result
// -> callback. Reports median and 99th percentile latency.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "core/options.hpp"
#include "core/thread_module.hpp"

using namespace mv;

namespace {
class Responder : public ThreadModule_Base {
 public:
  // Responder and Requester only give ThreadModule_Base a name and a TOPIC; the requester
  // addresses its command to "resp", the responder's topic.
  Responder(DataBroadcaster& db, StopEvent& stop) : ThreadModule_Base("responder", db, stop, Options()) {
    TOPIC = "resp";
  }
};

class Requester : public ThreadModule_Base {
 public:
  Requester(DataBroadcaster& db, StopEvent& stop) : ThreadModule_Base("requester", db, stop, Options()) {
    TOPIC = "req";
  }
};

void BM_CommandRoundTrip(benchmark::State& st) {
  DataBroadcaster db;
  StopEvent stop;
  Responder resp(db, stop);
  Requester req(db, stop);
  resp.start();
  req.start();
  // Polling every millisecond until both names are subscribed keeps the first timed command from
  // being sent before the modules subscribe.
  while (!db.is_subscribed("responder") || !db.is_subscribed("requester"))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::mutex mu;
  std::condition_variable cv;
  std::vector<double> lat_us;
  for (auto _ : st) {
    bool done = false;
    auto t0 = std::chrono::steady_clock::now();
    // The callback sets done under mu before notifying, and the wait checks done, so a reply that
    // arrives before the wait starts is not missed.
    req.send_cmd_callback_result("resp", "ping", Value(), [&](const Value&) {
      std::lock_guard lk(mu);
      done = true;
      cv.notify_all();
    });
    std::unique_lock lk(mu);
    cv.wait(lk, [&] { return done; });
    lat_us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(lat_us.begin(), lat_us.end());
  // Percentiles come from sorted indices: with 3000 samples the median is index 1500 and p99 is
  // index 2970.
  st.counters["median_us"] = lat_us[lat_us.size() / 2];
  st.counters["p99_us"] = lat_us[lat_us.size() * 99 / 100];
  st.counters["max_us"] = lat_us.back();
  st.counters["over_1ms"] =
      static_cast<double>(std::count_if(lat_us.begin(), lat_us.end(), [](double x) { return x > 1000; }));
  // The modules are stopped only after the counters are filled, with three seconds allowed for
  // each join.
  stop.set();
  resp.join_for(std::chrono::seconds(3));
  req.join_for(std::chrono::seconds(3));
}
// The fixed 3000 iterations keep lat_us non-empty and the percentile indices constant.
BENCHMARK(BM_CommandRoundTrip)->Iterations(3000)->UseRealTime()->Unit(benchmark::kMicrosecond);
}  // namespace
