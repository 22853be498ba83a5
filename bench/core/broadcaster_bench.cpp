// Broadcaster figures: cost of one publication delivered to 8 subscribers against the deep
// copies the delivery needs (1 at the publisher + 1 per reader), and throughput of 4 publishers.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "core/data_broadcaster.hpp"

using namespace mv;

namespace {
// A 10-key topic dictionary like a state report or command result.
Value topic_dict() {
  // The ten keys sit under one outer key "logdata" and include a nested Dict and two Lists, so the
  // copied and published value has more than one level.
  Dict inner;
  inner.set("result", "ok");
  inner.set("cmd", "rqst_data_plot");
  inner.set("rqst_id", 123456);
  inner.set("progress", 0.5);
  inner.set("content", Dict{{"date", "2024-06-01"}, {"lognum", 3}, {"traces", List{"Time", "Speed", "Heading"}}});
  inner.set("flag", true);
  inner.set("name", "logdata_0");
  inner.set("values", List{1.0, 2.0, 3.0, 4.0});
  inner.set("none", nullptr);
  inner.set("msg", "some text of moderate length");
  return Dict{{"logdata", std::move(inner)}};
}

// kSubscribers sets both the subscriber count in the delivery benchmarks and the copy count in
// BM_DeepCopyTimes9 (8 + 1 = 9), so changing it keeps them comparable even though that name stays
// fixed.
constexpr int kSubscribers = 8;

void BM_DeepCopyTimes9(benchmark::State& st) {
  Value d = topic_dict();
  for (auto _ : st) {
    // Runs kSubscribers + 1 = 9 times per iteration, one copy for the publisher and one per
    // subscriber.
    for (int i = 0; i < kSubscribers + 1; ++i) {
      Value c = d;
      benchmark::DoNotOptimize(c);
    }
  }
}
BENCHMARK(BM_DeepCopyTimes9);

void BM_PublishDeliver8(benchmark::State& st) {
  DataBroadcaster db;
  std::vector<std::shared_ptr<DataBuffer>> subs;
  // Subscriptions are made before the timed loop, so only the publish and the reads are measured.
  for (int i = 0; i < kSubscribers; ++i) subs.push_back(db.subscribe("s" + std::to_string(i)));
  Value d = topic_dict();
  for (auto _ : st) {
    // One publish followed by one read per subscriber, so each iteration is one publication
    // delivered eight times.
    db.publish("src", d);
    for (auto& s : subs) {
      auto v = s->read();
      benchmark::DoNotOptimize(v);
    }
  }
}
BENCHMARK(BM_PublishDeliver8);

// 4 publisher threads, 8 subscriber threads reading as fast as they can, for 1 s.
void BM_FourPublishersEightReaders(benchmark::State& st) {
  // Everything is rebuilt inside the single iteration set by Iterations(1).
  for (auto _ : st) {
    DataBroadcaster db;
    std::vector<std::shared_ptr<DataBuffer>> subs;
    for (int i = 0; i < kSubscribers; ++i) subs.push_back(db.subscribe("s" + std::to_string(i)));
    // Two flags: writers stop first, and readers keep going until readers_stop is set and their
    // queue is empty, so publications already queued are still counted.
    std::atomic<bool> stop{false}, readers_stop{false};
    std::atomic<long> published{0}, received{0};
    std::vector<std::thread> readers, writers;
    for (auto& s : subs)
      readers.emplace_back([&, s] {
        while (!readers_stop || s->qsize() > 0) {
          // The 5 passed to wait_for bounds each wait so readers re-check the flags; a delivery
          // counts only when read returns a true value.
          if (s->wait_for(5) && s->read()) received++;
        }
      });
    Value d = topic_dict();
    for (int p = 0; p < 4; ++p)
      writers.emplace_back([&, p] {
        const std::string src = "p" + std::to_string(p);
        while (!stop) {
          db.publish(src, d);
          published++;
        }
      });
    // The run lasts one second, so the published total is also the publications per second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    stop = true;
    for (auto& w : writers) w.join();
    readers_stop = true;
    for (auto& r : readers) r.join();
    st.counters["publications_per_s"] = static_cast<double>(published);
    st.counters["deliveries"] = static_cast<double>(received);
    // Expected deliveries are published × 8; for example 1000 publications and 7900 received give
    // 100 lost.
    st.counters["lost"] = static_cast<double>(published * kSubscribers - received);
  }
}
BENCHMARK(BM_FourPublishersEightReaders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
