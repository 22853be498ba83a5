// In-process publish/subscribe hub. Every subscriber owns a bounded FIFO inbox (DataBuffer);
// publishing copies the dictionary once and queues it for every subscriber whose topic filter
// matches; each reader gets its own deep copy when it reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.hpp"

namespace mv {

class StateVector;

class DataBuffer {
 public:
  static constexpr std::size_t kCapacity = 16384;
  using Entry = std::pair<std::string, std::shared_ptr<const Value>>;

  DataBuffer(std::string owner, bool ignore_own, std::size_t capacity = kCapacity)
      : thread_name(std::move(owner)), ignore_reflection(ignore_own), capacity_(capacity) {}

  // Queues a shared, read-only dictionary. Drops (silently) the owner's own publications when
  // ignore_reflection is set and force_reflection is not; drops and logs when full.
  void write(const std::string& source, std::shared_ptr<const Value> data, bool force_reflection = false);
  void write(const std::string& source, const Value& data, bool force_reflection = false) {
    write(source, std::make_shared<Value>(data), force_reflection);
  }
  // Oldest entry as (source, private copy); ("", nullopt) when empty. Never waits.
  std::pair<std::string, std::optional<Value>> read2();
  std::optional<Value> read() { return read2().second; }
  // Waits until an entry is queued or the time-out passed; true when something is queued.
  bool wait_for(int timeout_ms);
  // Wakes a waiting reader without queueing anything (stop requests).
  void notify();
  // For readers that cannot block in wait_for (event loops): called, under the buffer's lock,
  // whenever an entry is queued into an empty buffer. Empty to remove.
  void set_on_write(std::function<void()> fn);
  std::size_t qsize() const;

  const std::string thread_name;
  const bool ignore_reflection;

 private:
  friend class DataBroadcaster;
  // write() without waking the reader: true when the entry went into an empty buffer (then call
  // wake(); a reader waits only on an empty buffer, so later entries need no wake-up).
  bool enqueue(const std::string& source, std::shared_ptr<const Value> data, bool force_reflection);
  void wake() { cv_.notify_one(); }

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Entry> q_;
  std::size_t capacity_;
  bool poked_ = false;
  std::function<void()> on_write_;
};

class DataBroadcaster {
 public:
  explicit DataBroadcaster(std::string name = "");

  // Registers a subscriber; nullptr (and a log line) when the name is taken. An empty filter
  // means "every topic".
  std::shared_ptr<DataBuffer> subscribe(const std::string& name, std::vector<std::string> rx_filter = {},
                                        bool ignore_reflection = true);
  // Replaces a subscriber's filter; applies from the next publication on.
  void set_rx_filter(const std::string& name, std::vector<std::string> rx_filter);
  bool is_subscribed(const std::string& name) const;
  void unsubscribe(const std::string& name);

  // While one lives on a thread, the readers woken by that thread's publications are woken once
  // each when the outermost one ends, instead of at every publication: a burst of publications
  // costs a waiting reader one wake-up. Keep one only around work that does not wait for a reader.
  class WakeBatch {
   public:
    WakeBatch();
    ~WakeBatch();
    WakeBatch(const WakeBatch&) = delete;
    WakeBatch& operator=(const WakeBatch&) = delete;
  };

  // Publishes a copy of `data` to every matching subscriber.
  void publish(const std::string& source, const Value& data, bool force_reflection = false);
  // Publishes a dictionary the caller hands over (no copy at the publisher).
  void publish_move(const std::string& source, Value&& data, bool force_reflection = false);
  void publish(const std::string& source, const StateVector& sv, bool force_reflection = false);

  // Subscriber name -> queued entries; empty when the lock cannot be had within 1 s.
  std::map<std::string, std::size_t> debug_getStatus(const std::string& name = "");
  // Same, in subscription order, as a mapping.
  Value debug_getStatusDict(const std::string& name = "");

  const std::string& name() const { return name_; }

 private:
  void deliver(const std::string& source, const std::shared_ptr<const Value>& data, bool force_reflection);
  std::string prefix() const;

  struct Sub {
    std::string name;
    std::shared_ptr<DataBuffer> buffer;
    std::optional<std::vector<std::string>> filter;  // nullopt: every topic
  };

  std::string name_;
  mutable std::timed_mutex mu_;
  std::vector<Sub> subs_;  // subscription order
};

}  // namespace mv
