/*
 * Keeps Engine.IO sessions keyed by a random sid and moves packets between them and the
 * application handlers. GETs are parked in pending_get and answered by flush, while send queues
 * into outq until a GET or the WebSocket can take it. A session goes from Polling through
 * Upgrading to WebSocket via attach_websocket, the probe in on_ws_packet and complete_upgrade, and
 * close ends any state and erases it. Timer and flush callbacks hold weak pointers, so one that
 * runs after close does nothing.
 */
#include "web/engineio_server.hpp"
#include <utility>  // must precede Asio

#include <fmt/format.h>
#include <openssl/rand.h>

#include <boost/asio/post.hpp>
#include <stdexcept>

namespace mv::web {

HttpResponse eio_error(int code, const std::string& message) {
  // Code 4 maps to HTTP 403 and every other code to 400; eio_error(1, "Session ID unknown") gives
  // 400 with {"code":1,"message":"Session ID unknown"}.
  HttpResponse r = HttpResponse::text(
      code == 4 ? 403 : 400, fmt::format("{{\"code\":{},\"message\":\"{}\"}}", code, message), "application/json");
  return r;
}

std::string random_id() {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  unsigned char raw[20];
  if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes for a session id");
  std::string id;
  // Each byte keeps its low 6 bits, 0 to 63, which index the 64-character alphabet; a byte of 200
  // gives index 8, 'I'.
  for (unsigned char b : raw) id.push_back(kAlphabet[b & 63]);
  return id;
}

EngineIoServer::EngineIoServer(boost::asio::io_context& io, EioSettings settings, Handlers handlers)
    : io_(io), settings_(settings), handlers_(std::move(handlers)) {}

std::shared_ptr<EioSession> EngineIoServer::open_session(EioSession::State state) {
  std::string sid;
  do sid = random_id();
  while (sessions_.count(sid));
  auto s = std::make_shared<EioSession>(io_, sid);
  s->state = state;
  sessions_[sid] = s;
  return s;
}

std::shared_ptr<EioSession> EngineIoServer::session(const std::string& sid) const {
  auto it = sessions_.find(sid);
  return it == sessions_.end() ? nullptr : it->second;
}

static std::string open_data(const std::string& sid, bool upgrades, const EioSettings& st) {
  return fmt::format(R"({{"sid":"{}","upgrades":{},"pingInterval":{},"pingTimeout":{},"maxPayload":{}}})", sid,
                     upgrades ? R"(["websocket"])" : "[]", st.ping_interval_ms, st.ping_timeout_ms, st.max_payload);
}

void EngineIoServer::arm_heartbeat(const std::shared_ptr<EioSession>& s, int ms,
                                   std::optional<std::chrono::steady_clock::time_point> from) {
  // Bumping timer_gen makes any wait queued before this call see a stale gen and return, so only
  // the latest arming reaches on_heartbeat.
  unsigned gen = ++s->timer_gen;
  s->timer.expires_at(from.value_or(std::chrono::steady_clock::now()) + std::chrono::milliseconds(ms));
  std::weak_ptr<EioSession> weak = s;
  s->timer.async_wait([this, weak, gen](const boost::system::error_code& ec) {
    auto live = weak.lock();
    if (ec || !live || live->timer_gen != gen || live->state == EioSession::State::Closed) return;
    on_heartbeat(live);
  });
}

void EngineIoServer::on_heartbeat(const std::shared_ptr<EioSession>& s) {
  if (s->waiting_pong) {
    close(*s, "ping timeout");
    return;
  }
  // The pong deadline counts from when the ping was due, not from a late timer.
  const auto ping_due = s->timer.expiry();
  s->waiting_pong = true;
  send(*s, EioPacket{EioType::Ping, false, ""});
  // Example: a ping due at 25 s whose timer ran late at 26 s still gets its pong deadline at 45 s
  // with ping_timeout_ms 20000.
  arm_heartbeat(s, settings_.ping_timeout_ms, ping_due);
}

bool EngineIoServer::close_if_pong_overdue(EioSession& s) {
  // While waiting_pong, the timer's expiry is the pong deadline set by on_heartbeat; otherwise it
  // is the next ping time, and nothing is closed.
  if (!s.waiting_pong || std::chrono::steady_clock::now() < s.timer.expiry()) return false;
  close(s, "ping timeout");
  return true;
}

void EngineIoServer::handle_polling(const HttpRequest& req, PollResponder respond) {
  if (req.param("EIO") != "4") return respond(eio_error(5, "Unsupported protocol version"));
  if (req.param("transport") != "polling") return respond(eio_error(0, "Transport unknown"));
  const std::string sid = req.param("sid");
  if (sid.empty()) {
    if (req.method != "GET") return respond(eio_error(2, "Bad handshake method"));
    auto s = open_session(EioSession::State::Polling);
    arm_heartbeat(s, settings_.ping_interval_ms);
    if (handlers_.on_open) handlers_.on_open(*s);
    HttpResponse r = HttpResponse::text(200, "0" + open_data(s->sid, true, settings_));
    r.headers.emplace_back("Cache-Control", "no-store");
    return respond(std::move(r));
  }
  auto s = session(sid);
  // A session whose pong deadline passed is closed here and then reported exactly like an id never
  // issued.
  if (!s || close_if_pong_overdue(*s)) return respond(eio_error(1, "Session ID unknown"));
  if (s->state == EioSession::State::WebSocket) return respond(eio_error(3, "Bad request"));

  if (req.method == "GET") {
    if (s->pending_get) {  // a second concurrent GET breaks the protocol: end the session
      respond(eio_error(3, "Bad request"));
      close(*s, "transport error");
      return;
    }
    // Once the probe succeeded, GETs are answered at once with noop so the client stops waiting,
    // and packets stay queued for the WebSocket.
    if (s->probed) return respond(HttpResponse::text(200, "6"));  // release polls during the upgrade
    s->pending_get = std::move(respond);
    if (!s->outq.empty()) schedule_flush(s);
    return;
  }
  if (req.method != "POST") return respond(eio_error(3, "Bad request"));
  if (s->post_in_flight) {
    respond(eio_error(3, "Bad request"));
    close(*s, "transport error");
    return;
  }
  // The limit is the maxPayload sent in the handshake; an oversized body ends the session before
  // any of it is decoded.
  if (req.body.size() > settings_.max_payload) {
    respond(HttpResponse::text(413, "Payload Too Large"));
    close(*s, "transport error");
    return;
  }
  std::vector<EioPacket> packets;
  std::string error;
  bool ok = eio_decode_payload(req.body, packets, &error);
  s->post_in_flight = true;
  // Packets decoded before a fault are still handled, and the loop stops as soon as one of them
  // closes the session, such as a Close packet.
  for (auto& p : packets) {
    if (s->state == EioSession::State::Closed) break;
    handle_packet(s, std::move(p), false);
  }
  s->post_in_flight = false;
  if (!ok) {
    respond(eio_error(3, "Bad request"));
    close(*s, "parse error");
    return;
  }
  respond(HttpResponse::text(200, "ok"));
}

void EngineIoServer::handle_packet(const std::shared_ptr<EioSession>& s, EioPacket&& p, bool via_ws) {
  switch (p.type) {
    case EioType::Message:
      if (handlers_.on_message) handlers_.on_message(*s, std::move(p));
      break;
    case EioType::Pong:
      // An unrequested pong is ignored; an awaited one clears the deadline and schedules the next
      // ping a full interval from now.
      if (s->waiting_pong) {
        s->waiting_pong = false;
        arm_heartbeat(s, settings_.ping_interval_ms);
      }
      break;
    case EioType::Close:
      // Answered with noop here, so close does not answer this GET with a close packet.
      if (s->pending_get) {
        auto r = std::move(s->pending_get);
        s->pending_get = nullptr;
        r(HttpResponse::text(200, "6"));
      }
      close(*s, "transport close");
      break;
    case EioType::Open:
    case EioType::Ping:
    case EioType::Upgrade:
    case EioType::Noop:
      (void)via_ws;
      close(*s, "protocol violation");  // a v4 client never sends these here
      break;
  }
}

std::optional<HttpResponse> EngineIoServer::check_websocket(const HttpRequest& req) const {
  if (req.param("EIO") != "4") return eio_error(5, "Unsupported protocol version");
  if (req.param("transport") != "websocket") return eio_error(0, "Transport unknown");
  const std::string sid = req.param("sid");
  if (sid.empty()) return std::nullopt;
  if (!session(sid)) return eio_error(1, "Session ID unknown");
  // A second WebSocket for a session that already has one is accepted and then closed at once
  // (attach_websocket), as clients expect of a superfluous transport.
  return std::nullopt;
}

std::shared_ptr<EioSession> EngineIoServer::attach_websocket(const HttpRequest& req, std::shared_ptr<WsSink> ws) {
  if (check_websocket(req)) return nullptr;
  const std::string sid = req.param("sid");
  if (sid.empty()) {
    auto s = open_session(EioSession::State::WebSocket);
    s->ws = std::move(ws);
    // A WebSocket-only session gets its open packet on the socket itself, with an empty upgrades
    // list.
    s->ws->send(EioPacket{EioType::Open, false, open_data(s->sid, false, settings_)});
    arm_heartbeat(s, settings_.ping_interval_ms);
    if (handlers_.on_open) handlers_.on_open(*s);
    return s;
  }
  auto s = session(sid);
  // Only a polling session with no WebSocket can upgrade; one already Upgrading, on WebSocket or
  // gone gets null.
  if (!s || s->state != EioSession::State::Polling || s->ws) return nullptr;
  s->state = EioSession::State::Upgrading;
  s->ws = std::move(ws);
  s->upgrade_timer.expires_after(std::chrono::milliseconds(settings_.upgrade_timeout_ms));
  std::weak_ptr<EioSession> weak = s;
  // The weak pointer and the state check make a late expiry do nothing after a completed upgrade
  // or a close.
  s->upgrade_timer.async_wait([weak](const boost::system::error_code& ec) {
    auto live = weak.lock();
    if (ec || !live || live->state != EioSession::State::Upgrading) return;
    // The upgrade did not complete: drop the probe socket, stay on polling.
    auto probe = std::move(live->ws);
    live->ws = nullptr;
    live->probed = false;
    live->state = EioSession::State::Polling;
    if (probe) probe->close();
  });
  return s;
}

void EngineIoServer::complete_upgrade(const std::shared_ptr<EioSession>& s) {
  s->upgrade_timer.cancel();
  // The state changes before flush, so flush sends the queued packets on the WebSocket instead of
  // holding them for a GET.
  s->state = EioSession::State::WebSocket;
  s->probed = false;
  if (s->pending_get) {
    auto r = std::move(s->pending_get);
    s->pending_get = nullptr;
    r(HttpResponse::text(200, "6"));
  }
  flush(*s);
}

void EngineIoServer::on_ws_packet(const std::shared_ptr<EioSession>& s, EioPacket&& p) {
  if (s->state == EioSession::State::Closed) return;
  if (s->state == EioSession::State::Upgrading) {
    // The client sends "2probe" and receives "3probe"; only after that does an upgrade packet
    // finish the switch. Any other packet during the upgrade is dropped.
    if (!p.binary && p.type == EioType::Ping && p.data == "probe") {
      s->ws->send(EioPacket{EioType::Pong, false, "probe"});
      s->probed = true;
      if (s->pending_get) {  // release the poll so the client can pause polling
        auto r = std::move(s->pending_get);
        s->pending_get = nullptr;
        r(HttpResponse::text(200, "6"));
      }
    } else if (!p.binary && p.type == EioType::Upgrade && s->probed) {
      complete_upgrade(s);
    }
    return;
  }
  if (s->state != EioSession::State::WebSocket) return;
  handle_packet(s, std::move(p), true);
}

void EngineIoServer::on_ws_closed(const std::shared_ptr<EioSession>& s, WsSink* ws) {
  // Comparing the sink pointer keeps the closing of a probe socket already dropped by a timed-out
  // upgrade from ending the session.
  if (s->ws.get() != ws || s->state == EioSession::State::Closed) return;
  if (s->state == EioSession::State::Upgrading) {  // failed upgrade: polling goes on
    s->upgrade_timer.cancel();
    s->ws = nullptr;
    s->probed = false;
    s->state = EioSession::State::Polling;
    return;
  }
  close(*s, "transport close");
}

void EngineIoServer::send(EioSession& s, EioPacket p) {
  if (s.state == EioSession::State::Closed) return;
  // On WebSocket, packets go straight to the socket; in Polling and Upgrading they wait in outq.
  if (s.state == EioSession::State::WebSocket) {
    s.ws->send(std::move(p));
    return;
  }
  s.outq.push_back(std::move(p));
  if (s.pending_get) {
    // schedule_flush needs the shared pointer from sessions_ for its weak capture; a session no
    // longer in the map is not flushed.
    auto it = sessions_.find(s.sid);
    if (it != sessions_.end()) schedule_flush(it->second);
  }
}

void EngineIoServer::schedule_flush(const std::shared_ptr<EioSession>& s) {
  // Several sends in one handler post a single flush, so three packets become one response joined
  // by the separator.
  if (s->flush_posted) return;
  s->flush_posted = true;  // batch the packets of this turn into one response
  std::weak_ptr<EioSession> weak = s;
  boost::asio::post(io_, [this, weak] {
    auto live = weak.lock();
    if (!live) return;
    live->flush_posted = false;
    flush(*live);
  });
}

void EngineIoServer::flush(EioSession& s) {
  if (s.outq.empty()) return;
  if (s.state == EioSession::State::WebSocket) {
    while (!s.outq.empty()) {
      s.ws->send(std::move(s.outq.front()));
      s.outq.pop_front();
    }
    return;
  }
  if (s.probed || !s.pending_get) return;  // during the upgrade the queue waits for the WebSocket
  // All queued packets go into one payload and the parked GET is answered once, leaving the queue
  // empty for the next GET.
  std::vector<EioPacket> batch(std::make_move_iterator(s.outq.begin()), std::make_move_iterator(s.outq.end()));
  s.outq.clear();
  auto r = std::move(s.pending_get);
  s.pending_get = nullptr;
  r(HttpResponse::text(200, eio_encode_payload(batch)));
}

void EngineIoServer::close(EioSession& s, const std::string& reason) {
  if (s.state == EioSession::State::Closed) return;
  auto keep = session(s.sid);  // keeps the session alive through the callbacks
  s.state = EioSession::State::Closed;
  s.timer.cancel();
  s.upgrade_timer.cancel();
  if (s.pending_get) {
    auto r = std::move(s.pending_get);
    s.pending_get = nullptr;
    // A parked GET learns of the close through a close packet, type digit 1.
    r(HttpResponse::text(200, "1"));
  }
  if (s.ws) {
    s.ws->close();
    s.ws = nullptr;
  }
  // The session is erased before on_close runs, so session(sid) already returns null inside the
  // handler.
  sessions_.erase(s.sid);
  if (handlers_.on_close) handlers_.on_close(s, reason);
}

void EngineIoServer::close_all(const std::string& reason) {
  // Iterates a copy because each close erases its entry from sessions_.
  auto copy = sessions_;
  for (auto& [sid, s] : copy) close(*s, reason);
}

}  // namespace mv::web
