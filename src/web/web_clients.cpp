/*
 * Supports the web client registry. format_age turns a millisecond span into at most two units.
 * tx_topics gathers the topics of the outgoing filters. report builds a per-client status snapshot
 * while holding the registry lock.
 */
#include "web/web_clients.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv::web {

std::string format_age(std::int64_t ms) {
  // Negative spans count as zero and milliseconds are truncated. Example: 3725000 ms gives 3725 s;
  // 3725 / 86400 is 0, so i moves to hours; that gives "1h", then 3725 % 3600 / 60 = 2 appends "
  // 2min".
  const std::int64_t s = std::max<std::int64_t>(ms, 0) / 1000;
  const std::int64_t size[] = {86400, 3600, 60, 1};
  const char* name[] = {"d", "h", "min", "sec"};
  std::size_t i = 0;
  while (i < 3 && s / size[i] == 0) ++i;  // the largest unit that is not zero
  std::string out = std::to_string(s / size[i]) + name[i];
  if (i < 3) {
    std::int64_t next = s % size[i] / size[i + 1];
    if (next) out += " " + std::to_string(next) + name[i + 1];
  }
  return out;
}

std::vector<std::string> WebClientRegistry::State::tx_topics() const {
  std::vector<std::string> out;
  for (const auto& [id, c] : clients) {
    // Skips clients without an outgoing filter and filters whose FILTER is not a dict.
    if (!c.FilterTX || !c.FilterTX->FILTER.is_dict()) continue;
    for (const auto& e : c.FilterTX->FILTER.as_dict())
      if (std::find(out.begin(), out.end(), e.first) == out.end()) out.push_back(e.first);
  }
  return out;
}

Value WebClientRegistry::report(bool verbose) {
  std::lock_guard lk(mu_);
  // counter and clients are reported separately, because counter is kept by connect and disconnect
  // calls while clients_length is the map's actual size.
  const auto& [clients, counter] = state_;
  Dict connected;
  const std::int64_t now_wall = wall_ms(), now_mono = mono_ms();
  for (const auto& [id, c] : clients) {
    Dict r{{KEY_DEVICE_ID, c.device_id},
           {KEY_CLIENT_ID, c.client_id},
           {"time_connected", c.time_connected},
           {"time_last_rx", c.time_last_rx},
           {"username", c.username ? Value(*c.username) : Value()},
           {"time_connected_duration", now_wall - c.time_connected},
           {"time_last_rx_age", format_age(now_mono - c.time_last_rx)}};
    if (verbose) {
      r.set("FilterRX", c.FilterRX ? c.FilterRX->FILTER : Value());
      r.set("FilterTX", c.FilterTX ? c.FilterTX->FILTER : Value());
    }
    connected.set(id, Value(std::move(r)));
  }
  return Value(Dict{{"number_of_clients", counter},
                    {"clients_length", static_cast<std::int64_t>(clients.size())},
                    {KEY_CLIENTS_CONNECTED, Value(std::move(connected))}});
}

}  // namespace mv::web
