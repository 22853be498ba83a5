#include <utility>  // must precede Asio
#include "web/socketio_server.hpp"

#include <fmt/format.h>

namespace mv::web {

struct SocketIoServer::Conn {
  SioDecoder decoder;
  std::string sid;  // socket id in the namespace, empty until connected
};

SocketIoServer::SocketIoServer(boost::asio::io_context& io, EioSettings settings, std::string nsp, Handlers handlers)
    : nsp_(std::move(nsp)),
      handlers_(std::move(handlers)),
      engine_(io, settings,
              EngineIoServer::Handlers{
                  [](EioSession& s) { s.user = std::make_shared<Conn>(); },
                  [this](EioSession& s, EioPacket&& p) { on_message(s, std::move(p)); },
                  [this](EioSession& s, const std::string&) { on_close(s); },
              }) {}

void SocketIoServer::send_packet(EioSession& s, const SioPacket& p) {
  SioEncoded enc = sio_encode(p);
  engine_.send(s, EioPacket{EioType::Message, false, std::move(enc.header)});
  for (auto& a : enc.attachments) engine_.send(s, eio_binary(a));
}


void SocketIoServer::on_message(EioSession& s, EioPacket&& p) {
  auto* c = static_cast<Conn*>(s.user.get());
  if (!c) return;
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
  on_packet(s, *c, std::move(pkt));
}

void SocketIoServer::on_packet(EioSession& s, Conn& c, SioPacket&& p) {
  if (p.nsp != nsp_) {
    if (p.type == SioType::Connect) {
      SioPacket err{SioType::ConnectError, p.nsp, std::nullopt, Value(Dict{{"message", "Invalid namespace"}})};
      send_packet(s, err);
    }
    return;  // packets for namespaces we do not serve are ignored
  }
  switch (p.type) {
    case SioType::Connect: {
      if (!c.sid.empty()) return;  // already connected
      if (handlers_.accept && !handlers_.accept(p.data ? *p.data : Value())) {
        send_packet(s, SioPacket{SioType::ConnectError, nsp_, std::nullopt, Value(Dict{{"message", "Not authorized"}})});
        return;
      }
      std::string sid;
      do sid = random_id();
      while (sockets_.count(sid));
      c.sid = sid;
      sockets_[sid] = &s;
      send_packet(s, SioPacket{SioType::Connect, nsp_, std::nullopt, Value(Dict{{"sid", sid}})});
      if (handlers_.on_connect) handlers_.on_connect(sid);
      return;
    }
    case SioType::Disconnect: {
      if (c.sid.empty()) return;
      std::string sid = std::move(c.sid);
      c.sid.clear();
      sockets_.erase(sid);
      if (handlers_.on_disconnect) handlers_.on_disconnect(sid);
      return;
    }
    case SioType::Event:
    case SioType::BinaryEvent: {
      if (c.sid.empty()) return;  // events before the connect are ignored
      List args = std::move(p.data->as_list());
      Value name = std::move(args.front());
      args.erase(args.begin());
      std::string event = name.is_string() ? name.as_string() : repr(name);
      if (handlers_.on_event) handlers_.on_event(c.sid, event, args);
      return;
    }
    case SioType::Ack:
    case SioType::BinaryAck:
    case SioType::ConnectError:
      return;  // the server never asks for acknowledgements
  }
}

void SocketIoServer::on_close(EioSession& s) {
  auto* c = static_cast<Conn*>(s.user.get());
  if (!c || c->sid.empty()) return;
  std::string sid = std::move(c->sid);
  c->sid.clear();
  sockets_.erase(sid);
  if (handlers_.on_disconnect) handlers_.on_disconnect(sid);
}

bool SocketIoServer::send_event(const std::string& sid, List&& data) {
  auto it = sockets_.find(sid);
  if (it == sockets_.end()) return false;
  send_packet(*it->second, SioPacket{SioType::Event, nsp_, std::nullopt, Value(std::move(data))});
  return true;
}

bool SocketIoServer::emit(const std::string& sid, const std::string& event, const List& args) {
  List data;
  data.reserve(args.size() + 1);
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
  for (const auto& e : sockets_) ids.push_back(e.first);
  for (const auto& id : ids) emit(id, event, args);
}

void SocketIoServer::close_all() { engine_.close_all("server shutting down"); }

}  // namespace mv::web
