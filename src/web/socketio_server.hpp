// Socket.IO v5 on top of the Engine.IO sessions: the namespaces served (the program serves
// "/client"), one socket id per namespace connection, events with binary attachments and
// acknowledgements, server-side emit and disconnect.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"
#include "web/engineio_server.hpp"
#include "web/socketio_codec.hpp"

namespace mv::web {

struct SioSettings {
  EioSettings eio;
  std::vector<std::string> namespaces{"/client"};
  // An Engine.IO session that has joined no namespace by then is closed.
  int connect_timeout_ms = 45000;
};

class SocketIoServer {
 public:
  struct Handlers {
    // A socket joined its namespace, with the auth data of its connect (null when none was sent).
    std::function<void(const std::string& sid, const Value& auth)> on_connect;
    std::function<void(const std::string& sid)> on_disconnect;
    // An event: its name, the list of its arguments (byte strings for binary attachments) and the
    // id the client waits on when it asked for an acknowledgement (answer it with ack()).
    std::function<void(const std::string& sid, const std::string& event, const List& args,
                       std::optional<std::int64_t> ack_id)>
        on_event;
    std::function<void(const std::string& line)> log;
    // Decides on a namespace connect from its auth data (null when none was sent); when unset
    // every connect is accepted. A refused connect gets "Not authorized".
    std::function<bool(const Value& auth)> accept;
  };

  SocketIoServer(boost::asio::io_context& io, SioSettings settings, Handlers handlers);

  EngineIoServer& engine() { return engine_; }

  // Emits an event to one socket; false when the socket is unknown.
  bool emit(const std::string& sid, const std::string& event, const List& args);
  // Emits an event with one argument, taken over without a copy.
  bool emit_one(const std::string& sid, const std::string& event, Value&& arg);
  // Acknowledges the client's event `ack_id` with these arguments; false when the socket is unknown.
  bool ack(const std::string& sid, std::int64_t ack_id, const List& args);
  // The namespace of a socket (empty when unknown).
  std::string namespace_of(const std::string& sid) const;
  // Emits an event to every socket of every namespace.
  void emit_all(const std::string& event, const List& args);
  bool connected(const std::string& sid) const { return sockets_.count(sid) > 0; }
  std::size_t socket_count() const { return sockets_.size(); }
  // Closes every connection (without a namespace disconnect, so clients reconnect).
  void close_all();

 private:
  struct Conn;
  struct Socket {
    EioSession* session;
    std::string nsp;
  };
  void on_open(EioSession& s);
  void on_message(EioSession& s, EioPacket&& p);
  void on_packet(EioSession& s, Conn& c, SioPacket&& p);
  void on_close(EioSession& s);
  void send_packet(EioSession& s, const SioPacket& p);
  // Sends an event packet (name followed by the arguments) to one socket; false when unknown.
  bool send_event(const std::string& sid, List&& data);
  bool serves(const std::string& nsp) const;

  boost::asio::io_context& io_;
  SioSettings settings_;
  Handlers handlers_;
  EngineIoServer engine_;
  std::map<std::string, Socket> sockets_;  // socket id -> its Engine.IO session and namespace
};

}  // namespace mv::web
