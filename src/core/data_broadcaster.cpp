/*
 * Implements the bounded per-subscriber queues and the hub that fans one shared, immutable
 * publication out to them. A publish wraps the dictionary in a single shared_ptr, deliver() queues
 * that pointer into each matching buffer under the hub's lock, and read2() takes it out, moving it
 * when it holds the last reference and copying otherwise. Wake-ups go through a thread-local list,
 * so no reader is signalled while the hub's lock is held. A reader is signalled only when its
 * buffer goes from empty to non-empty.
 */
#include "core/data_broadcaster.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/state_vector.hpp"
#include "core/syslog.hpp"

namespace mv {

// ---- DataBuffer ----

namespace {

// Readers to wake when the thread's outermost WakeBatch ends.
struct PendingWakes {
  // Count of live WakeBatch objects on this thread; deliver's own batch makes it at least 1 while
  // entries are queued.
  int depth = 0;
  // Buffers that went from empty to non-empty; deliver adds each buffer at most once.
  std::vector<std::shared_ptr<DataBuffer>> buffers;
};
thread_local PendingWakes t_wakes;

}  // namespace

DataBroadcaster::WakeBatch::WakeBatch() { ++t_wakes.depth; }

DataBroadcaster::WakeBatch::~WakeBatch() {
  // Only the outermost batch flushes: with two nested batches, the inner destructor takes depth
  // from 2 to 1 and returns.
  if (--t_wakes.depth > 0) return;
  for (auto& b : t_wakes.buffers) b->wake();
  t_wakes.buffers.clear();
}

void DataBuffer::write(const std::string& source, std::shared_ptr<const Value> data, bool force_reflection) {
  if (enqueue(source, std::move(data), force_reflection)) wake();
}

bool DataBuffer::enqueue(const std::string& source, std::shared_ptr<const Value> data, bool force_reflection) {
  if (ignore_reflection && !force_reflection && source == thread_name) return false;
  std::size_t qsize;
  {
    std::lock_guard lk(mu_);
    qsize = q_.size();
    if (qsize < capacity_) {
      q_.emplace_back(source, std::move(data));
      // A non-empty queue means its reader has already been signalled or is still draining, so
      // only the empty-to-one step returns true and calls on_write_.
      if (qsize > 0) return false;
      if (on_write_) on_write_();
      return true;
    }
  }
  // Logged after the lock is released, so formatting a large dictionary does not hold up other
  // writers or the reader of this buffer.
  Log(fmt::format("DataBuffer[{}] qsize={}: Buffer Full!! new data from thread_name_src={} value='{}'", thread_name,
                  qsize, source, repr(*data)));
  return false;
}

void DataBuffer::set_on_write(std::function<void()> fn) {
  std::lock_guard lk(mu_);
  on_write_ = std::move(fn);
}

std::pair<std::string, std::optional<Value>> DataBuffer::read2() {
  Entry e;
  {
    std::lock_guard lk(mu_);
    if (q_.empty()) return {std::string(), std::nullopt};
    e = std::move(q_.front());
    q_.pop_front();
  }
  // The last holder of a publication takes it over instead of copying it. Publications are
  // allocated non-const (see DataBroadcaster::deliver), so moving out of the sole owner is sound.
  if (e.second.use_count() == 1) {
    // Pairs with the release in the other holders' reference drops: their reads are finished.
    std::atomic_thread_fence(std::memory_order_acquire);
    return {std::move(e.first), std::move(const_cast<Value&>(*e.second))};
  }
  return {std::move(e.first), Value(*e.second)};
}

bool DataBuffer::wait_for(int timeout_ms) {
  std::unique_lock lk(mu_);
  // The predicate guards against spurious wake-ups; poked_ lets notify() end the wait while the
  // queue is still empty.
  cv_.wait_for(lk, std::chrono::milliseconds(timeout_ms), [&] { return !q_.empty() || poked_; });
  // The poke is cleared so that one stop request ends one wait; the return value then tells
  // whether real data is queued.
  poked_ = false;
  return !q_.empty();
}

void DataBuffer::notify() {
  std::lock_guard lk(mu_);
  poked_ = true;
  cv_.notify_all();
}

std::size_t DataBuffer::qsize() const {
  std::lock_guard lk(mu_);
  return q_.size();
}

// ---- DataBroadcaster ----

DataBroadcaster::DataBroadcaster(std::string name) : name_(std::move(name)) {}

std::string DataBroadcaster::prefix() const {
  return name_.empty() ? "[DataBroadcaster] " : fmt::format("[DataBroadcaster::{}] ", name_);
}

std::shared_ptr<DataBuffer> DataBroadcaster::subscribe(const std::string& name, std::vector<std::string> rx_filter,
                                                       bool ignore_reflection) {
  std::shared_ptr<DataBuffer> buf;
  {
    std::lock_guard lk(mu_);
    for (const auto& s : subs_) {
      if (s.name == name) {
        Log(prefix() + fmt::format("Thread {} already subscribed", name));
        return nullptr;
      }
    }
    buf = std::make_shared<DataBuffer>(name, ignore_reflection);
    std::optional<std::vector<std::string>> filter;
    if (!rx_filter.empty()) filter = std::move(rx_filter);
    subs_.push_back({name, buf, std::move(filter)});
  }
  Log(prefix() + fmt::format("Thread {} has subscribed", name));
  return buf;
}

void DataBroadcaster::set_rx_filter(const std::string& name, std::vector<std::string> rx_filter) {
  std::lock_guard lk(mu_);
  for (auto& s : subs_) {
    if (s.name == name) {
      if (rx_filter.empty()) s.filter.reset();
      else s.filter = std::move(rx_filter);
      return;
    }
  }
}

bool DataBroadcaster::is_subscribed(const std::string& name) const {
  std::lock_guard lk(mu_);
  return std::any_of(subs_.begin(), subs_.end(), [&](const Sub& s) { return s.name == name; });
}

void DataBroadcaster::unsubscribe(const std::string& name) {
  bool removed = false;
  {
    std::lock_guard lk(mu_);
    auto it = std::find_if(subs_.begin(), subs_.end(), [&](const Sub& s) { return s.name == name; });
    if (it != subs_.end()) {
      // This drops only the hub's reference; a reader still holding the shared_ptr keeps its
      // buffer and whatever is queued in it.
      subs_.erase(it);
      removed = true;
    }
  }
  if (removed) Log(prefix() + fmt::format("Thread {} has unsubscribed", name));
}

void DataBroadcaster::publish(const std::string& source, const Value& data, bool force_reflection) {
  // The data is copied once into a new non-const Value, which read2 relies on when it moves out of
  // the last holder.
  deliver(source, std::make_shared<Value>(data), force_reflection);
}

void DataBroadcaster::publish_move(const std::string& source, Value&& data, bool force_reflection) {
  deliver(source, std::make_shared<Value>(std::move(data)), force_reflection);
}

void DataBroadcaster::publish(const std::string& source, const StateVector& sv, bool force_reflection) {
  deliver(source, std::make_shared<Value>(sv.toDict()), force_reflection);
}

void DataBroadcaster::deliver(const std::string& source, const std::shared_ptr<const Value>& data,
                              bool force_reflection) {
  // Readers are woken once the hub's lock is released (no system call under it, and a woken
  // reader that publishes at once does not block on it), or later when the thread batches its
  // wake-ups. The entries are queued under it, so delivery order stays global.
  WakeBatch wake_after_unlock;
  std::unique_lock lk(mu_, std::defer_lock);
  while (!lk.try_lock_for(std::chrono::seconds(1))) Log(prefix() + fmt::format("thread [{}] waiting for lock", source));
  if (!data->is_dict() || data->as_dict().empty()) return;  // a dictionary without keys goes to nobody
  const Dict& d = data->as_dict();
  for (const auto& s : subs_) {
    // A filter matches when any top-level key of the publication is listed, and then the whole
    // dictionary is queued: filter [gps] with {gps, imu} queues both keys.
    if (s.filter) {
      bool match = false;
      for (const auto& [key, _] : d) {
        if (std::find(s.filter->begin(), s.filter->end(), key) != s.filter->end()) {
          match = true;
          break;
        }
      }
      if (!match) continue;
    }
    // Only an enqueue into an empty buffer needs a wake-up; the find keeps one entry per buffer
    // when a batch spans several publications.
    if (s.buffer->enqueue(source, data, force_reflection) &&
        std::find(t_wakes.buffers.begin(), t_wakes.buffers.end(), s.buffer) == t_wakes.buffers.end())
      t_wakes.buffers.push_back(s.buffer);
  }
}

std::map<std::string, std::size_t> DataBroadcaster::debug_getStatus(const std::string& name) {
  std::map<std::string, std::size_t> out;
  std::unique_lock lk(mu_, std::defer_lock);
  // Unlike deliver, this gives up after one second, so a status query cannot hang behind a stuck
  // publisher.
  if (!lk.try_lock_for(std::chrono::seconds(1))) {
    Log(prefix() + fmt::format("Thread {} debug_getStatus mutex acquire failed", name));
    return out;
  }
  // Each buffer's lock is taken inside the hub's lock, the same order deliver uses.
  for (const auto& s : subs_) out[s.name] = s.buffer->qsize();
  return out;
}

Value DataBroadcaster::debug_getStatusDict(const std::string& name) {
  Dict d;
  std::unique_lock lk(mu_, std::defer_lock);
  if (!lk.try_lock_for(std::chrono::seconds(1))) {
    Log(prefix() + fmt::format("Thread {} debug_getStatus mutex acquire failed", name));
    return d;
  }
  for (const auto& s : subs_) d.set(s.name, static_cast<std::int64_t>(s.buffer->qsize()));
  return d;
}

}  // namespace mv
