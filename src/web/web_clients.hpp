// The registry of connected browser clients: one record per Socket.IO connection with its
// incoming and outgoing filter, guarded by the registry lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/publish_filters.hpp"
#include "core/value.hpp"

namespace mv::web {

struct WebClient_Struct {
  std::int64_t device_id = 0;
  std::string client_id;
  std::int64_t time_connected = 0;  // epoch ms
  std::int64_t time_last_rx = 0;    // monotonic ms
  std::unique_ptr<TopicPublishFilter_WebClientsRX> FilterRX;
  std::unique_ptr<TopicPublishFilter_WebClientsTX> FilterTX;
  std::optional<std::string> username;
  std::optional<std::string> session_token;
};

// "5sec", "1min 5sec", "1h": at most the two largest non-zero units of a duration.
std::string format_age(std::int64_t ms);

// Every access goes through the lock: `locked` runs a function on the whole state, `with_client`
// on one client's record. The functions must not call back into the registry.
class WebClientRegistry {
 public:
  struct State {
    std::map<std::string, WebClient_Struct> clients;
    int counter = 0;
    // Topics of every client's outgoing filter (top-level keys), without repeats.
    std::vector<std::string> tx_topics() const;
  };

  template <class F> decltype(auto) locked(F&& f) {
    std::lock_guard lk(mu_);
    return std::forward<F>(f)(state_);
  }
  // Runs f(record) when the client is registered; false when it is not.
  template <class F> bool with_client(const std::string& client_id, F&& f) {
    std::lock_guard lk(mu_);
    const auto it = state_.clients.find(client_id);
    if (it == state_.clients.end()) return false;
    std::forward<F>(f)(it->second);
    return true;
  }
  // The period report {"number_of_clients", "clients_length", "clients_connected"}.
  Value report(bool verbose);

 private:
  std::mutex mu_;
  State state_;
};

}  // namespace mv::web
