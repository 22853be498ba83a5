/*
 * Runs Socket.IO on top of EngineIoServer. When a session opens it gets a Conn in its user slot,
 * holding the packet decoder, the namespaces it has joined and a deadline for its first join. Each
 * incoming message goes through the decoder, then the client-side validity check, then on_packet,
 * which handles namespace joins and leaves and passes events to the handlers. sockets_ maps each
 * socket id to its session and namespace: CONNECT adds an entry, DISCONNECT or a session close
 * removes it, and every send method looks the id up there first.
 */
#include "web/socketio_server.hpp"
#include <utility>  // must precede Asio

#include <fmt/format.h>

namespace mv::web {

// The Socket.IO side of one Engine.IO session.
struct SocketIoServer::Conn {
  explicit Conn(boost::asio::io_context& io) : connect_timer(io) {}
  SioDecoder decoder;
  std::map<std::string, std::string> sids;  // namespace -> socket id, for each namespace joined
  boost::asio::steady_timer connect_timer;  // the session must join a namespace in time
};

// engine_ is declared after settings_ and handlers_, so settings_.eio has already been moved in
// when engine_ reads it. The three callbacks capture this, so the server must outlive the engine's
// sessions.
SocketIoServer::SocketIoServer(boost::asio::io_context& io, SioSettings settings, Handlers handlers)
    : io_(io),
      settings_(std::move(settings)),
      handlers_(std::move(handlers)),
      engine_(io, settings_.eio,
              EngineIoServer::Handlers{
                  [this](EioSession& s) { on_open(s); },
                  [this](EioSession& s, EioPacket&& p) { on_message(s, std::move(p)); },
                  [this](EioSession& s, const std::string&) { on_close(s); },
              }) {}

// Linear search with exact string match, so "/client" and "/client/" are different namespaces.
bool SocketIoServer::serves(const std::string& nsp) const {
  for (const auto& n : settings_.namespaces)
    if (n == nsp) return true;
  return false;
}

void SocketIoServer::on_open(EioSession& s) {
  // on_message, on_close and the timer cast user back to Conn, so user must hold the Conn set
  // here.
  auto c = std::make_shared<Conn>(io_);
  s.user = c;
  c->connect_timer.expires_after(std::chrono::milliseconds(settings_.connect_timeout_ms));
  // Captures the session id rather than the session, and looks the session up again when the timer
  // fires, because it may be gone by then. A cancel (on join or close) arrives with ec set and
  // does nothing.
  c->connect_timer.async_wait([this, eio_sid = s.sid](const boost::system::error_code& ec) {
    if (ec) return;
    auto session = engine_.session(eio_sid);
    if (!session) return;
    auto* conn = static_cast<Conn*>(session->user.get());
    // Closes only a session that has joined no namespace, so a join that races with the deadline
    // keeps the session.
    if (conn && conn->sids.empty()) engine_.close(*session, "connect timeout");
  });
}

// Sends the header as one text message, then each attachment as its own binary message in order,
// the sequence the receiving decoder reassembles.
void SocketIoServer::send_packet(EioSession& s, const SioPacket& p) {
  SioEncoded enc = sio_encode(p);
  engine_.send(s, EioPacket{EioType::Message, false, std::move(enc.header)});
  for (auto& a : enc.attachments) engine_.send(s, eio_binary(a));
}

void SocketIoServer::on_message(EioSession& s, EioPacket&& p) {
  auto* c = static_cast<Conn*>(s.user.get());
  if (!c) return;
  // An error returned here leaves the decoder's reason in error() for the log line below.
  SioDecoder::Status st = p.binary ? c->decoder.add_binary(p.data) : c->decoder.add_text(p.data);
  if (st == SioDecoder::Status::NeedMore) return;
  if (st == SioDecoder::Status::Error) {
    if (handlers_.log) handlers_.log(fmt::format("socket.io parse error: {}", c->decoder.error()));
    engine_.close(s, "parse error");
    return;
  }
  SioPacket pkt = c->decoder.take();
  if (!sio_packet_valid_from_client(pkt)) {
    if (handlers_.log) handlers_.log("socket.io packet refused");
    engine_.close(s, "parse error");
    return;
  }
  // pkt was checked as valid above, so on_packet may rely on EVENT data being a non-empty list.
  on_packet(s, *c, std::move(pkt));
}

void SocketIoServer::on_packet(EioSession& s, Conn& c, SioPacket&& p) {
  if (!serves(p.nsp)) {
    if (p.type == SioType::Connect) {
      // Only a CONNECT to an unserved namespace gets a reply; any other packet for it is dropped
      // silently.
      SioPacket err{SioType::ConnectError, p.nsp, std::nullopt, Value(Dict{{"message", "Invalid namespace"}})};
      send_packet(s, err);
    }
    return;  // packets for namespaces we do not serve are ignored
  }
  auto joined = c.sids.find(p.nsp);
  switch (p.type) {
    case SioType::Connect: {
      // A repeated CONNECT for a namespace already joined gets no reply and keeps the old socket
      // id.
      if (joined != c.sids.end()) return;  // already connected
      const Value auth = p.data ? std::move(*p.data) : Value();
      if (handlers_.accept && !handlers_.accept(auth)) {
        send_packet(s,
                    SioPacket{SioType::ConnectError, p.nsp, std::nullopt, Value(Dict{{"message", "Not authorized"}})});
        return;
      }
      std::string sid;
      // Draws again until the id is not in sockets_, so socket ids are unique across all sessions.
      do sid = random_id();
      while (sockets_.count(sid));
      c.sids[p.nsp] = sid;
      // The first successful join ends the connect deadline; later leaves do not restart it.
      c.connect_timer.cancel();
      sockets_[sid] = Socket{&s, p.nsp};
      send_packet(s, SioPacket{SioType::Connect, p.nsp, std::nullopt, Value(Dict{{"sid", sid}})});
      if (handlers_.on_connect) handlers_.on_connect(sid, auth);
      return;
    }
    case SioType::Disconnect: {
      if (joined == c.sids.end()) return;
      std::string sid = std::move(joined->second);
      c.sids.erase(joined);
      sockets_.erase(sid);
      if (handlers_.on_disconnect) handlers_.on_disconnect(sid);
      return;
    }
    case SioType::Event:
    case SioType::BinaryEvent: {
      if (joined == c.sids.end()) return;  // events before the connect are ignored
      // Safe only because sio_packet_valid_from_client guaranteed a non-empty list. The first
      // element becomes the event name, and a non-text name is passed on as its repr.
      List args = std::move(p.data->as_list());
      Value name = std::move(args.front());
      args.erase(args.begin());
      std::string event = name.is_string() ? name.as_string() : repr(name);
      const std::string sid = joined->second;  // the handler may end the connection
      if (handlers_.on_event) handlers_.on_event(sid, event, args, p.ack_id);
      return;
    }
    case SioType::Ack:
    case SioType::BinaryAck:
    case SioType::ConnectError: return;  // the server never asks for acknowledgements
  }
}

// Reports a disconnect for every namespace the session had joined, because a session close does
// not send DISCONNECT packets.
void SocketIoServer::on_close(EioSession& s) {
  auto* c = static_cast<Conn*>(s.user.get());
  if (!c) return;
  c->connect_timer.cancel();
  auto sids = std::move(c->sids);
  // The moved-from map is valid but unspecified, so clear makes it reliably empty.
  c->sids.clear();
  for (auto& [nsp, sid] : sids) {
    sockets_.erase(sid);
    if (handlers_.on_disconnect) handlers_.on_disconnect(sid);
  }
}

bool SocketIoServer::send_event(const std::string& sid, List&& data) {
  auto it = sockets_.find(sid);
  if (it == sockets_.end()) return false;
  // No ack id is sent. Byte strings inside data turn the packet into a binary event when it is
  // encoded.
  send_packet(*it->second.session, SioPacket{SioType::Event, it->second.nsp, std::nullopt, Value(std::move(data))});
  return true;
}

bool SocketIoServer::ack(const std::string& sid, std::int64_t ack_id, const List& args) {
  auto it = sockets_.find(sid);
  if (it == sockets_.end()) return false;
  send_packet(*it->second.session, SioPacket{SioType::Ack, it->second.nsp, ack_id, Value(args)});
  return true;
}

std::string SocketIoServer::namespace_of(const std::string& sid) const {
  auto it = sockets_.find(sid);
  return it == sockets_.end() ? std::string() : it->second.nsp;
}

bool SocketIoServer::emit(const std::string& sid, const std::string& event, const List& args) {
  List data;
  data.reserve(args.size() + 1);
  // The event name becomes the first list element, followed by the arguments, e.g. emit(sid, "x",
  // [1, 2]) sends ["x", 1, 2].
  data.emplace_back(event);
  data.insert(data.end(), args.begin(), args.end());
  return send_event(sid, std::move(data));
}

bool SocketIoServer::emit_one(const std::string& sid, const std::string& event, Value&& arg) {
  List data;
  data.reserve(2);
  data.emplace_back(event);
  data.push_back(std::move(arg));
  return send_event(sid, std::move(data));
}

void SocketIoServer::emit_all(const std::string& event, const List& args) {
  std::vector<std::string> ids;
  // Takes a snapshot of the ids first, so changes to sockets_ during a send do not disturb the
  // loop.
  for (const auto& e : sockets_) ids.push_back(e.first);
  for (const auto& id : ids) emit(id, event, args);
}

void SocketIoServer::close_all() { engine_.close_all("server shutting down"); }

}  // namespace mv::web
