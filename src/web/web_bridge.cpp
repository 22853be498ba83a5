// The bridge between browser clients and the program: connect and disconnect, messages from
// clients into the broadcaster through their incoming filters, and the transmitter task that
// sends what the module receives to the clients through their outgoing filters.
#include <fmt/format.h>
#include <utility>  // must precede Asio

#include <algorithm>
#include <boost/asio/co_spawn.hpp>

#include "core/clock.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"
#include "formats/qdl_decode.hpp"
#include "web/socketio_server.hpp"
#include "web/web_server_module.hpp"

namespace mv {

using namespace mv::web;

namespace {

// For log lines: masks the values of secret-bearing keys (session tokens, login answers).
Value without_secrets(Value v) {
  // Recurses through lists and dicts, e.g. {"pass": "abc", "a": [{"pass": 1}]} becomes {"pass":
  // "***", "a": [{"pass": "***"}]}. Matching is by key name only, at any depth.
  if (v.is_list()) {
    for (Value& e : v.as_list()) e = without_secrets(std::move(e));
  } else if (v.is_dict()) {
    for (auto& [k, e] : v.as_dict()) {
      const bool secret = k == KEY_SESSION_TOKEN || k == KEY_TOKEN || k == KEY_PASSWORD || k == "pass";
      e = secret ? Value("***") : without_secrets(std::move(e));
    }
  }
  return v;
}

}  // namespace

// Shared between the module and the transmitter coroutine. stop asks the loop to end, and done is
// set once the loop has unsubscribed, so whoever waits on done knows the subscription name is free
// again.
struct ThreadModule_WebServer::TxTask {
  bool stop = false;
  bool done = false;
  std::shared_ptr<DataBuffer> inbox;  // set while the task is subscribed
};

void ThreadModule_WebServer::to_transmitter(const Value& data) {
  // With nothing queued before it, a message is sent at once (same order, one copy and one
  // task switch less); otherwise it queues behind the others.
  if (tx_ && !tx_->stop && tx_->inbox && tx_->inbox->qsize() == 0) transmit_logged(data);
  else web_clients_.publish(thread_name(), data);
}

void ThreadModule_WebServer::transmit_logged(const Value& data) {
  try {
    // Catches the exception so that one failed send neither ends the transmitter loop nor reaches
    // the caller.
    transmit(data);
  } catch (const std::exception& ex) {
    log(fmt::format("socketio_client_trans: error while sending: {}", ex.what()));
  }
}

std::function<bool(const Value&)> ThreadModule_WebServer::accept_connect() {
  // An empty function makes SocketIoServer accept every connect. With web_login set, only auth
  // carrying a token that login_ recognises is accepted.
  if (!opts_.get_bool("web_login")) return {};
  return [this](const Value& auth) {
    if (login_.token_user(auth.get_string(KEY_TOKEN))) return true;
    log("[socketio_on_connect] connect refused: no valid session token");
    return false;
  };
}

void ThreadModule_WebServer::on_connect(const std::string& client) {
  log(fmt::format("[socketio_on_connect] client connected: client_id={}", client));
  // Announces the client on the clients topic and as a web event before the record below exists.
  databroad_.publish(thread_name(),
                     Value(Dict{{TOPIC_CLIENTS, Dict{{SUBTOPIC_CONNECTED, Dict{{KEY_CLIENT_ID, client}}}}}}));
  databroad_.publish(
      thread_name(),
      Value(Dict{{TOPIC_WEB, Dict{{SUBTOPIC_EVENT, Dict{{KEY_EVENT, EVENT_CONNECTED}, {KEY_CLIENT_ID, client}}}}}}));
  if (opts_.get_bool("devices")) {
    send_cmd_callback_result(
        TOPIC_DEVICES, CMD_REGISTER_DEVICE_TEMPORARY,
        Value(
            Dict{{KEY_ROLE, ROLE_WEB_CLIENT}, {KEY_TOPIC, TOPIC_WEB}, {KEY_CHANNEL, client}, {KEY_CLIENT_ID, client}}),
        [this](const Value& result) {
          // The callback runs later; the record is found by the client id echoed in the result, so
          // a client that has already left is skipped by with_client.
          const Value* content = result.get(KEY_CONTENT);
          if (result.get_string(KEY_RESULT) != RESULT_OK || !content) return;
          const std::int64_t device_id = content->get_int(KEY_DEVICE_ID);
          registry_.with_client(content->get_string(KEY_CLIENT_ID),
                                [device_id](WebClient_Struct& c) { c.device_id = device_id; });
        });
  }
  {
    WebClient_Struct rec;
    rec.client_id = client;
    rec.time_connected = wall_ms();
    rec.time_last_rx = mono_ms();
    rec.FilterRX = std::make_unique<TopicPublishFilter_WebClientsRX>(opts_);
    rec.FilterTX = std::make_unique<TopicPublishFilter_WebClientsTX>(opts_);
    // The record and the counter change under one lock, and the counter value returned is the one
    // logged.
    const int count = registry_.locked([&](WebClientRegistry::State& s) {
      s.clients[client] = std::move(rec);
      return ++s.counter;
    });
    log(fmt::format("number of clients connected: {}", count));
  }
  // The new client's outgoing filter may add topics the module must receive.
  rebuild_receive_list();
  // A task with stop set is still being joined; start_transmitter makes a new one that waits for
  // it to finish.
  if (!tx_ || tx_->stop) {
    log("Starting Clients Thread");
    start_transmitter();
  }
}

void ThreadModule_WebServer::on_disconnect(const std::string& client) {
  log(fmt::format("[socketio_on_disconnect] client disconnected: client_id={}", client));
  databroad_.publish(thread_name(),
                     Value(Dict{{TOPIC_CLIENTS, Dict{{SUBTOPIC_DISCONNECTED, Dict{{KEY_CLIENT_ID, client}}}}}}));
  databroad_.publish(
      thread_name(),
      Value(Dict{{TOPIC_WEB, Dict{{SUBTOPIC_EVENT, Dict{{KEY_EVENT, EVENT_DISCONNECTED}, {KEY_CLIENT_ID, client}}}}}}));
  // Unregisters whether or not the device option is set or the registration succeeded.
  send_cmd(TOPIC_DEVICES, CMD_UNREGISTER_DEVICE, Value(Dict{{KEY_CLIENT_ID, client}}));
  const int count = registry_.locked([&](WebClientRegistry::State& s) {
    s.clients.erase(client);
    // left is the counter after the decrement and before the clamp to zero, and it decides whether
    // this was the last client.
    const int left = --s.counter;
    if (s.counter <= 0) s.counter = 0;
    return left;
  });
  log(fmt::format("number of clients connected: {}", count));
  const bool last = count <= 0;
  rebuild_receive_list();
  if (last) {
    log("no clients connected anymore - stopping thread");
    stop_transmitter();
  }
}

void ThreadModule_WebServer::rebuild_receive_list() {
  // TOPIC_WEB and TOPIC_SECURITY are always received; each client's outgoing filter topics are
  // added in first-seen order, without repeats.
  std::vector<std::string> rx = {TOPIC_WEB, TOPIC_SECURITY};
  {
    // The lock is held only while tx_topics builds its list; the loop walks the returned copy.
    for (auto& t : registry_.locked([](const WebClientRegistry::State& s) { return s.tx_topics(); }))
      if (std::find(rx.begin(), rx.end(), t) == rx.end()) rx.push_back(t);
  }
  TOPICS_RX = std::move(rx);
  rebuild_rx_filter();
}

void ThreadModule_WebServer::on_event(const std::string& client, const std::string& event, const List& args) {
  // Only "publish" and "bin" with at least one argument are handled, and only their first argument
  // is used. Other events are dropped.
  if (event == "publish" && !args.empty()) on_publish(client, args[0]);
  else if (event == "bin" && !args.empty()) on_bin(client, args[0]);
}

void ThreadModule_WebServer::on_publish(const std::string& client, const Value& data) {
  std::optional<Value> filtered;
  if (!registry_.with_client(client, [&](WebClient_Struct& c) {
        // The filter runs, and the receive time is stamped, under the registry lock. A nullopt
        // result means the filter let nothing through.
        filtered = c.FilterRX->filter_data(data);
        c.time_last_rx = mono_ms();
      })) {
    log(fmt::format("Unknown Client: {}", client));
    return;
  }
  const std::string shown = repr(without_secrets(topic_data_filter_for_print(data)));
  std::string shown_filtered = "None";
  if (filtered)
    shown_filtered = *filtered == data ? shown : repr(without_secrets(topic_data_filter_for_print(*filtered)));
  log(fmt::format("[socketio_on_publish] received: client_id={}, data={}, data_filtered={}", client, shown,
                  shown_filtered));
  // Only a non-empty dict is published. A rejection is logged only when the client actually sent a
  // non-empty dict.
  if (filtered && filtered->is_dict() && !filtered->as_dict().empty()) {
    filtered->as_dict().set(KEY_CLIENT_ID, client);  // the real sender, whatever the browser claimed
    databroad_.publish_move(thread_name(), std::move(*filtered), true);
  } else if (data.is_dict() && !data.as_dict().empty()) {
    log("[socketio_on_publish] incoming data rejected");
  }
}

void ThreadModule_WebServer::on_bin(const std::string& client, const Value& data) {
  // Stamps the receive time before the payload is checked, so even a refused message counts as
  // activity.
  if (!registry_.with_client(client, [](WebClient_Struct& c) { c.time_last_rx = mono_ms(); })) {
    log(fmt::format("Unknown Client: {}", client));
    return;
  }
  if (!data.is_bytes()) {
    log(fmt::format("[socketio_on_bin] not a byte string from client_id={}", client));
    return;
  }
  const Bytes& b = data.as_bytes();
  log(fmt::format("[socketio_on_bin] client_id={}, len={}", client, b.size()));
  try {
    auto line = formats::logformat_decode_line(std::span<const std::uint8_t>(b.data(), b.size()));
    if (!line) {
      log("[socketio_on_bin] unknown record type");
      return;
    }
    // Published as [record type, time in ms, tag as a one-character string, values].
    Value decoded(List{static_cast<std::int64_t>(line->type), static_cast<std::int64_t>(line->t_ms),
                       std::string(1, line->tag), Value(std::move(line->values))});
    log(fmt::format("[socketio_on_bin] decoded: {}", repr(decoded)));
    databroad_.publish(thread_name(),
                       Value(Dict{{TOPIC_WEB, Dict{{SUBTOPIC_RX, Dict{{KEY_DATA, std::move(decoded)}}}}}}));
  } catch (const std::exception& ex) {
    log(fmt::format("[socketio_on_bin] record not decoded: {}", ex.what()));
  }
}

void ThreadModule_WebServer::start_transmitter() {
  // previous is handed to the new coroutine so it does not subscribe under the shared name until
  // the old task has unsubscribed.
  auto previous = tx_;
  tx_ = std::make_shared<TxTask>();
  boost::asio::co_spawn(io(), transmitter(tx_, previous), [](const std::exception_ptr&) {});
}

void ThreadModule_WebServer::stop_transmitter() {
  if (!tx_ || tx_->stop) return;
  // Setting stop makes to_transmitter stop sending directly at once, before the task has finished.
  tx_->stop = true;
  log("thread_client_trans joining");
  boost::asio::co_spawn(io(), join_transmitter(tx_), [](const std::exception_ptr&) {});
}

Task<> ThreadModule_WebServer::join_transmitter(std::shared_ptr<TxTask> task) {
  // Polls every 5 ms, at most 2000 times.
  for (int i = 0; i < 2000 && !task->done; ++i) co_await delay(5);  // at most 10 s
  // Resets tx_ only if no newer task replaced it while this one was being joined.
  if (tx_ == task) tx_.reset();
  log("thread_client_trans joined");
}

Task<> ThreadModule_WebServer::transmitter(std::shared_ptr<TxTask> task, std::shared_ptr<TxTask> previous) {
  while (previous && !previous->done) co_await delay(1);  // the old task still holds the name
  auto inbox = web_clients_.subscribe("socketio_client_trans", {}, false);
  if (!inbox) {
    // Marks done even on failure, so a successor waiting on this task and the join loop do not
    // wait for nothing.
    task->done = true;
    co_return;
  }
  // From here on to_transmitter may bypass the inbox while the inbox is empty.
  task->inbox = inbox;
  log("Start Transmitting data");
  {
    // Sleeps at most 4 ms: a write into the empty inbox ends the wait at once.
    InboxWait input(io(), inbox);
    std::int64_t last_status = mono_ms();
    while (!task->stop) {
      // Drains every queued message before waiting again, so messages keep their queue order.
      for (auto e = inbox->read2(); e.second; e = inbox->read2()) transmit_logged(*e.second);
      if (mono_ms() - last_status >= 1000) {
        last_status = mono_ms();
        // Publishes the broadcaster status at most once per second, and only when it is a
        // non-empty dict.
        Value status = web_clients_.debug_getStatusDict();
        if (status.is_dict() && !status.as_dict().empty())
          publish_state(Value(Dict{{"databroad_client", std::move(status)}}), TOPIC_DEBUG);
      }
      co_await input.wait(4);
    }
  }
  // Clears inbox before unsubscribing, so to_transmitter stops sending directly, and sets done
  // last, so a waiting successor subscribes only after the name is free.
  task->inbox.reset();
  web_clients_.unsubscribe("socketio_client_trans");
  log("finished");
  task->done = true;
}

void ThreadModule_WebServer::transmit(const Value& data) {
  // Anything that is not a dict is dropped, as is everything while no Socket.IO server is set.
  if (!data.is_dict() || !sio_) return;
  std::string client;
  if (const Value* c = data.get(KEY_CLIENT_ID); c && c->is_string()) client = c->as_string();
  // A TOPIC_WEB message only sends the bytes at web/tx/data as a "bin" event, to its client or to
  // every socket. Its other contents are never forwarded.
  if (const Value* web = data.get(TOPIC_WEB)) {
    const Value* tx = web->get(SUBTOPIC_TX);
    const Value* bytes = tx ? tx->get(KEY_DATA) : nullptr;
    if (bytes && bytes->is_bytes()) {
      if (client.empty()) sio_->emit_all("bin", List{*bytes});
      else sio_->emit(client, "bin", List{*bytes});
    }
    return;
  }
  // Filter under the lock, send after it.
  auto filtered = [&data](const WebClient_Struct& c) {
    auto f = c.FilterTX->filter_data(data);
    // A filter that drops the data yields an empty dict, which is still sent as the "data" event.
    return f ? std::move(*f) : Value(Dict{});
  };
  if (!client.empty()) {
    Value msg;
    if (!registry_.with_client(client, [&](const WebClient_Struct& c) { msg = filtered(c); })) {
      log(fmt::format("Client ID unknown: {}", client));
      return;
    }
    sio_->emit_one(client, "data", std::move(msg));
    return;
  }
  std::vector<std::pair<std::string, Value>> out;
  // Filters for every client under one lock, then emits after the lock is released.
  registry_.locked([&](const WebClientRegistry::State& s) {
    out.reserve(s.clients.size());
    for (const auto& [id, c] : s.clients) out.emplace_back(id, filtered(c));
  });
  for (auto& [id, msg] : out) sio_->emit_one(id, "data", std::move(msg));
}

}  // namespace mv
