// Engine.IO v4 sessions over long-polling and WebSocket: handshake, polling GET/POST, the
// upgrade from polling to WebSocket (probe, noop, upgrade), heartbeat and close. Runs on one
// io_context thread; all calls must come from that thread.
#pragma once

#include <utility>  // must precede Asio

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "web/engineio_codec.hpp"
#include "web/http_types.hpp"

namespace mv::web {

// The write side of an accepted WebSocket.
class WsSink {
 public:
  virtual ~WsSink() = default;
  virtual void send(EioPacket&& p) = 0;  // text frame, or binary frame for binary packets
  virtual void close() = 0;
};

using PollResponder = std::function<void(HttpResponse)>;

class EioSession {
 public:
  enum class State { Polling, Upgrading, WebSocket, Closed };

  EioSession(boost::asio::io_context& io, std::string id) : sid(std::move(id)), timer(io), upgrade_timer(io) {}

  std::string sid;
  State state = State::Polling;
  std::deque<EioPacket> outq;
  PollResponder pending_get;
  bool post_in_flight = false;
  bool flush_posted = false;
  bool probed = false;  // "2probe" answered on the WebSocket
  std::shared_ptr<WsSink> ws;
  boost::asio::steady_timer timer;          // heartbeat: next ping, or pong deadline
  boost::asio::steady_timer upgrade_timer;  // upgrade must complete in time
  unsigned timer_gen = 0;
  bool waiting_pong = false;
  std::shared_ptr<void> user;  // the Socket.IO layer's state of this connection
};

struct EioSettings {
  int ping_interval_ms = 25000;
  int ping_timeout_ms = 20000;
  std::size_t max_payload = 10000000;
  int upgrade_timeout_ms = 10000;
};

class EngineIoServer {
 public:
  struct Handlers {
    std::function<void(EioSession&)> on_open;
    std::function<void(EioSession&, EioPacket&&)> on_message;
    std::function<void(EioSession&, const std::string& reason)> on_close;
  };

  EngineIoServer(boost::asio::io_context& io, EioSettings settings, Handlers handlers);

  // A polling request (GET or POST on /socket.io/). Answers through `respond`, at once or later.
  void handle_polling(const HttpRequest& req, PollResponder respond);
  // Checks a WebSocket upgrade request before it is accepted; an error response refuses it.
  std::optional<HttpResponse> check_websocket(const HttpRequest& req) const;
  // The WebSocket was accepted: a new session (no sid) or the upgrade of a polling session. Null
  // when the session already has a WebSocket (or is gone): the caller closes this one.
  std::shared_ptr<EioSession> attach_websocket(const HttpRequest& req, std::shared_ptr<WsSink> ws);
  void on_ws_packet(const std::shared_ptr<EioSession>& s, EioPacket&& p);
  void on_ws_closed(const std::shared_ptr<EioSession>& s, WsSink* ws);

  // Sends a packet on the session's current transport (queued while the transport changes).
  void send(EioSession& s, EioPacket p);
  // Ends a session from the server side.
  void close(EioSession& s, const std::string& reason);
  void close_all(const std::string& reason);
  std::size_t session_count() const { return sessions_.size(); }
  // The open session with this id, or null.
  std::shared_ptr<EioSession> session(const std::string& sid) const;

 private:
  std::shared_ptr<EioSession> open_session(EioSession::State state);
  // Arms the heartbeat timer ms after `from` (default: now).
  void arm_heartbeat(const std::shared_ptr<EioSession>& s, int ms,
                     std::optional<std::chrono::steady_clock::time_point> from = std::nullopt);
  // Closes a session whose pong deadline has passed even if its timer has not fired yet (a busy
  // machine runs timers late); true when it did.
  bool close_if_pong_overdue(EioSession& s);
  void on_heartbeat(const std::shared_ptr<EioSession>& s);
  void schedule_flush(const std::shared_ptr<EioSession>& s);
  void flush(EioSession& s);
  void handle_packet(const std::shared_ptr<EioSession>& s, EioPacket&& p, bool via_ws);
  void complete_upgrade(const std::shared_ptr<EioSession>& s);

  boost::asio::io_context& io_;
  EioSettings settings_;
  Handlers handlers_;
  std::map<std::string, std::shared_ptr<EioSession>> sessions_;
};

// Engine.IO error response: 400 (403 for code 4) with {"code": N, "message": M}.
HttpResponse eio_error(int code, const std::string& message);
// A random URL-safe id of 20 characters from a cryptographic source.
std::string random_id();

}  // namespace mv::web
