// Driving thread modules from tests: a subscriber that records what it receives and waits for
// matching messages, and a way to send commands as the web server would.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/data_broadcaster.hpp"
#include "core/value.hpp"

namespace mv::test {

template <typename F> bool wait_until(F cond, int ms = 3000) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

struct Tap {
  Tap(DataBroadcaster& db, const std::string& name, std::vector<std::string> topics) : db_(db), name_(name) {
    buf_ = db.subscribe(name, std::move(topics));
  }
  ~Tap() { db_.unsubscribe(name_); }

  void drain() {
    for (auto e = buf_->read2(); e.second; e = buf_->read2()) seen.push_back(std::move(*e.second));
  }
  // The first message (received so far or within ms) that satisfies pred.
  std::optional<Value> wait(const std::function<bool(const Value&)>& pred, int ms = 3000) {
    std::optional<Value> hit;
    wait_until(
        [&] {
          drain();
          for (const Value& v : seen)
            if (pred(v)) {
              hit = v;
              return true;
            }
          return false;
        },
        ms);
    return hit;
  }
  // Every message received so far (after waiting ms) that satisfies pred.
  std::vector<Value> all(const std::function<bool(const Value&)>& pred, int ms = 0) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    drain();
    std::vector<Value> out;
    for (const Value& v : seen)
      if (pred(v)) out.push_back(v);
    return out;
  }

  std::vector<Value> seen;

 private:
  DataBroadcaster& db_;
  std::string name_;
  std::shared_ptr<DataBuffer> buf_;
};

// {topic: {"cmd": {"cmd": cmd, "rqst_id": id, params...}}[, "client_id": client]}
inline Value command(const std::string& topic, const std::string& cmd, std::int64_t rqst_id, Dict params = {},
                     const Value& client_id = Value()) {
  Dict c{{"cmd", cmd}, {"rqst_id", rqst_id}};
  for (auto& [k, v] : params) c.set(k, std::move(v));
  Dict msg{{topic, Dict{{"cmd", Value(std::move(c))}}}};
  if (!client_id.is_null()) msg.set("client_id", client_id);
  return Value(std::move(msg));
}

// Matches the result of request `rqst_id` on `topic` (any result value unless one is named).
inline std::function<bool(const Value&)> result_of(const std::string& topic, std::int64_t rqst_id,
                                                   const char* result = nullptr) {
  return [=](const Value& m) {
    const Value* t = m.get(topic);
    const Value* r = t ? t->get("result") : nullptr;
    if (!r || !r->get("rqst_id") || *r->get("rqst_id") != Value(rqst_id)) return false;
    return !result || r->get_string("result") == result;
  };
}

}  // namespace mv::test
