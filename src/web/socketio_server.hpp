// Socket.IO v5 on top of the Engine.IO sessions: the namespace "/client", one socket id per
// connection, events with binary attachments, and server-side emit and disconnect.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/value.hpp"
#include "web/engineio_server.hpp"
#include "web/socketio_codec.hpp"

namespace mv::web {

class SocketIoServer {
 public:
  struct Handlers {
    std::function<void(const std::string& sid)> on_connect;
    std::function<void(const std::string& sid)> on_disconnect;
    // An event: its name and the list of its arguments (byte strings for binary attachments).
    std::function<void(const std::string& sid, const std::string& event, const List& args)> on_event;
    std::function<void(const std::string& line)> log;
    // Decides on a namespace connect from its auth data (null when none was sent); when unset
    // every connect is accepted. A refused connect gets "Not authorized".
    std::function<bool(const Value& auth)> accept;
  };

  SocketIoServer(boost::asio::io_context& io, EioSettings settings, std::string nsp, Handlers handlers);

  EngineIoServer& engine() { return engine_; }

  // Emits an event to one socket; false when the socket is unknown.
  bool emit(const std::string& sid, const std::string& event, const List& args);
  // Emits an event with one argument, taken over without a copy.
  bool emit_one(const std::string& sid, const std::string& event, Value&& arg);
  // Emits an event to every socket of the namespace.
  void emit_all(const std::string& event, const List& args);
  bool connected(const std::string& sid) const { return sockets_.count(sid) > 0; }
  std::size_t socket_count() const { return sockets_.size(); }
  // Closes every connection (without a namespace disconnect, so clients reconnect).
  void close_all();

 private:
  struct Conn;
  void on_message(EioSession& s, EioPacket&& p);
  void on_packet(EioSession& s, Conn& c, SioPacket&& p);
  void on_close(EioSession& s);
  void send_packet(EioSession& s, const SioPacket& p);
  // Sends an event packet (name followed by the arguments) to one socket; false when unknown.
  bool send_event(const std::string& sid, List&& data);

  std::string nsp_;
  Handlers handlers_;
  EngineIoServer engine_;
  std::map<std::string, EioSession*> sockets_;  // socket id -> its Engine.IO session
};

}  // namespace mv::web
