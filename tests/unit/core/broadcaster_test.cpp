/*
 * Exercises the publish/subscribe broadcaster, its per-subscriber buffers and the StateVector
 * published through it. subscribe hands back a buffer, each publication is copied into every
 * matching buffer, and readers pull with read (value) or read2 (source and value). The tests cover
 * key filters, delivery to the publisher's own name, bounded inboxes, per-source order under
 * concurrent publishers, wake-ups through wait_for and WakeBatch, and StateVector merging, lookup
 * and ages.
 */
#include <gtest/gtest.h>

#include "value_print.hpp"

#include <atomic>
#include <thread>

#include "core/data_broadcaster.hpp"
#include "core/state_vector.hpp"

using namespace mv;

TEST(DataBroadcaster, FiltersDeliverWholeDictionaries) {
  DataBroadcaster db;
  // The filter names top-level keys: a message reaches 's' only if it has one of them, and then
  // arrives whole.
  auto state = db.subscribe("s", {"state"});
  auto all = db.subscribe("all");
  // subscribe returns a null pointer when it refuses, so both must be non-null before use.
  ASSERT_TRUE(state && all);

  Value msg = Dict{{"state", Dict{{"x", 1}}}, {"client_id", "x"}};
  db.publish("src", msg);
  db.publish("src", Dict{{"logfile", Dict{{"y", 2}}}});
  db.publish("src", Dict{});  // a dictionary without keys goes to nobody

  // Only the first message had a 'state' key, so after this read the buffer is empty.
  auto [src, got] = state->read2();
  EXPECT_EQ(src, "src");
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, msg);  // whole, including client_id
  EXPECT_FALSE(state->read());
  // 'all' has no filter, yet it holds only two of the three messages because the empty dict went
  // to nobody.
  EXPECT_EQ(all->qsize(), 2u);

  // Readers get private copies: changing one does not change another's.
  db.publish("src", Dict{{"t", List{1, 2}}});
  // all2 subscribes after the first 't' message, so it only gets the second; the two discarded
  // reads of 'all' leave a as its copy of the first 't' message.
  auto all2 = db.subscribe("all2");
  db.publish("src", Dict{{"t", List{1, 2}}});
  (void)all->read();
  (void)all->read();
  auto a = all->read();
  auto b = all2->read();
  a->as_dict()["t"].as_list().push_back(3);
  EXPECT_EQ(b->as_dict()["t"].as_list().size(), 2u);

  // A filter change applies from the next publication on.
  db.set_rx_filter("s", {"logfile"});
  db.publish("src", Dict{{"logfile", 1}});
  // The reads above emptied the buffer, so the one 'logfile' message is all it holds.
  EXPECT_EQ(state->qsize(), 1u);
}

TEST(DataBroadcaster, ReflectionAndDuplicateSubscription) {
  DataBroadcaster db("test");
  auto me = db.subscribe("me");
  // A second subscribe under a taken name returns nullptr and leaves the first subscription in
  // place.
  EXPECT_EQ(db.subscribe("me"), nullptr);
  EXPECT_TRUE(db.is_subscribed("me"));
  db.publish("me", Dict{{"a", 1}});
  // By default a subscriber does not get what is published under its own name; the third publish
  // argument delivers it anyway.
  EXPECT_EQ(me->qsize(), 0u);
  db.publish("me", Dict{{"a", 1}}, true);
  EXPECT_EQ(me->qsize(), 1u);
  // With false as the third argument, this subscriber does receive its own publications.
  auto echo = db.subscribe("echo", {}, false);
  db.publish("echo", Dict{{"a", 1}});
  EXPECT_EQ(echo->qsize(), 1u);
  db.unsubscribe("me");
  // Unsubscribing a name that was never subscribed is accepted.
  db.unsubscribe("unknown");
  EXPECT_FALSE(db.is_subscribed("me"));
  // debug_getStatus maps each remaining subscriber to its queue size; only 'echo', holding one
  // message, is left.
  EXPECT_EQ(db.debug_getStatus("x"), (std::map<std::string, std::size_t>{{"echo", 1}}));
}

TEST(DataBroadcaster, FullInboxDropsOnlyForThatSubscriber) {
  DataBroadcaster db;
  auto slow = db.subscribe("slow");
  auto fast = db.subscribe("fast");
  // fast is drained after every publication while slow reads nothing, so slow ends exactly at
  // capacity.
  for (std::size_t i = 0; i < DataBuffer::kCapacity; ++i) {
    db.publish("src", Dict{{"n", static_cast<std::int64_t>(i)}});
    (void)fast->read();
  }
  EXPECT_EQ(slow->qsize(), DataBuffer::kCapacity);
  db.publish("src", Dict{{"n", -1}});
  // The message is dropped for slow alone, whose size stays at capacity; fast still receives it.
  EXPECT_EQ(slow->qsize(), DataBuffer::kCapacity);
  ASSERT_EQ(fast->qsize(), 1u);
  EXPECT_EQ(fast->read()->get_int("n"), -1);
  EXPECT_EQ(slow->read()->get_int("n"), 0);  // oldest first
}

TEST(DataBroadcaster, ConcurrentPublishersKeepPerSourceOrder) {
  DataBroadcaster db;
  auto sub = db.subscribe("sub");
  constexpr int kPerThread = 2000;
  std::vector<std::thread> pubs;
  // Each of four threads publishes 0 to 1999 under its own source name; sources may interleave,
  // but each one's order must hold.
  for (int t = 0; t < 4; ++t)
    pubs.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) db.publish("p" + std::to_string(t), Dict{{"i", i}});
    });
  for (auto& p : pubs) p.join();
  std::map<std::string, int> next;
  int n = 0;
  for (auto e = sub->read2(); e.second; e = sub->read2()) {
    // next[source] starts at 0 through the map default, so each source must arrive as 0, 1, 2 and
    // so on.
    EXPECT_EQ(e.second->get_int("i"), next[e.first]++);
    ++n;
  }
  EXPECT_EQ(n, 4 * kPerThread);
}

TEST(DataBuffer, WaitWakesOnWrite) {
  DataBuffer buf("b", true);
  std::thread w([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    buf.write("x", Value(Dict{{"a", 1}}));
  });
  // The writer sleeps 20 ms first, so wait_for has to block and then wake on the write, long
  // before 5000.
  EXPECT_TRUE(buf.wait_for(5000));
  w.join();
  EXPECT_TRUE(buf.read().has_value());
  // After the single entry is read the buffer is empty, so a 1 ms wait returns false.
  EXPECT_FALSE(buf.wait_for(1));
}

TEST(StateVector, MergeGetAndAges) {
  StateVector sv;
  // The dotted key is stored as a level a holding b; the second argument is the update time, which
  // getAge subtracts from its own now, e.g. 1100 - 100 = 1000.
  sv.update(Dict{{"a.b", 1}}, 100);
  // Nested dicts merge into existing levels, so a keeps b and gains c.
  sv.update(Dict{{"a", Dict{{"c", 2}}}, {"x", "old"}}, 200);
  EXPECT_EQ(sv.toDict(), Value(Dict{{"a", Dict{{"b", 1}, {"c", 2}}}, {"x", "old"}}));
  EXPECT_EQ(sv.get("a.c", nullptr), Value(2));
  EXPECT_EQ(sv.get(List{"a", "b"}, nullptr), Value(1));
  // A missing key, or a path running through a plain value such as x, returns the given default.
  EXPECT_EQ(sv.get("a.x", 5), Value(5));
  EXPECT_EQ(sv.get("x.y", 5), Value(5));
  EXPECT_TRUE(sv.has("a.b"));
  EXPECT_FALSE(sv.has("a.b.c"));
  EXPECT_EQ(sv.getAge("a.b", 1100), 1000);
  EXPECT_EQ(sv.getAge("a", 1100), 900);  // youngest value of the level
  // A null path means the whole state, whose youngest values, a.c and x, were set at 200.
  EXPECT_EQ(sv.getAge(Value(), 1100), 900);
  EXPECT_EQ(sv.getAge("zz", 1100), -1);

  // Only values younger than the maximum age are copied; empty levels are left out.
  sv.update(Dict{{"old", Dict{{"v", 1}}}}, 0);
  // At now 1100 with a maximum age of 950, a.b (age 1000) and old.v (age 1100) are left out, and
  // 'old' vanishes as an empty level.
  EXPECT_EQ(sv.get_state(950, 1100), Value(Dict{{"a", Dict{{"c", 2}}}, {"x", "old"}}));
  // -1 sets no age limit, so a, x and old all appear.
  EXPECT_EQ(sv.get_state(-1, 1100).as_dict().size(), 3u);

  // A plain value becomes a level and back.
  sv.update(Dict{{"x", Dict{{"y", 1}}}}, 300);
  EXPECT_EQ(sv.get("x.y", nullptr), Value(1));
  sv.update(Dict{{"x", 7}}, 300);
  EXPECT_EQ(sv.get("x", nullptr), Value(7));
}

TEST(StateVector, PublishAsPlainMapping) {
  DataBroadcaster db;
  auto sub = db.subscribe("sub");
  StateVector sv;
  sv.update(Dict{{"state", Dict{{"k", 1}}}});
  // publish takes the StateVector directly and delivers its plain dict form.
  db.publish("src", sv);
  EXPECT_EQ(*sub->read(), Value(Dict{{"state", Dict{{"k", 1}}}}));
}

// Publications inside a wake batch (nested too) reach a waiting reader, which is woken when the
// outermost batch ends: a lost wake-up would leave it waiting its whole 10 s.
TEST(DataBroadcaster, WakeBatchWakesWaitingReaderAtItsEnd) {
  DataBroadcaster db;
  auto sub = db.subscribe("sub");
  std::atomic<bool> waiting{false};
  std::vector<std::int64_t> got;
  std::thread reader([&] {
    waiting = true;
    while (got.size() < 3 && sub->wait_for(10000))
      while (auto v = sub->read()) got.push_back(v->get_int("i"));
  });
  while (!waiting) std::this_thread::yield();
  // The sleep lets the reader block in wait_for first, so the wake being tested comes from the
  // batch and not from data already queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the reader is inside wait_for
  const auto t0 = std::chrono::steady_clock::now();
  {
    DataBroadcaster::WakeBatch outer;
    db.publish("src", Dict{{"i", 0}});
    {
      DataBroadcaster::WakeBatch inner;
      db.publish("src", Dict{{"i", 1}});
    }
    db.publish("src", Dict{{"i", 2}});
  }
  reader.join();
  EXPECT_EQ(got, (std::vector<std::int64_t>{0, 1, 2}));
  // The 5 s bound sits well under the reader's 10 s wait.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}
