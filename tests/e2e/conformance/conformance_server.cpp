// Test-only program for the protocol conformance suites: the program's own HTTP, Engine.IO and
// Socket.IO server code on 127.0.0.1, with the settings and handlers those suites expect of
// their reference servers. Never installed.
//
//   mv_conformance_server --mode engineio --port N   path "/engine.io/", every message echoed
//   mv_conformance_server --mode socketio --port N   path "/socket.io/", namespaces "/" and
//       "/custom": "auth" emitted on connection with the connect's auth data, "message" answered
//       with "message-back", "message-with-ack" acknowledged, both with the same arguments
//
// Prints "listening on PORT" once it accepts connections; ends cleanly on SIGTERM or SIGINT.
#include <utility>  // must precede Asio

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "web/engineio_server.hpp"
#include "web/http_server.hpp"
#include "web/socketio_server.hpp"

using namespace mv;
using namespace mv::web;

namespace {

// The Engine.IO settings of the suites' reference servers.
EioSettings reference_engine_settings() {
  EioSettings s;
  s.ping_interval_ms = 300;
  s.ping_timeout_ms = 200;
  s.max_payload = 1000000;
  return s;
}

constexpr auto kAuthDelay = std::chrono::milliseconds(50);

int usage() {
  std::cerr << "usage: mv_conformance_server --mode engineio|socketio --port N\n";
  return 2;
}

boost::asio::awaitable<HttpResponse> not_found(const HttpRequest&) { co_return HttpResponse::text(404, "Not Found"); }

}  // namespace

int main(int argc, char** argv) {
  std::string mode;
  int port = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--mode") mode = argv[i + 1];
    else if (key == "--port") port = std::atoi(argv[i + 1]);
    else return usage();
  }
  if ((mode != "engineio" && mode != "socketio") || port <= 0 || port > 65535) return usage();

  boost::asio::io_context io;
  HttpServerSettings hs;
  hs.host = "127.0.0.1";
  hs.port = port;
  hs.origin.port = port;
  hs.origin.local_only = true;

  std::unique_ptr<EngineIoServer> engine;
  std::unique_ptr<SocketIoServer> sio;
  EngineIoServer* eio = nullptr;
  if (mode == "engineio") {
    hs.eio_path = "/engine.io/";
    engine = std::make_unique<EngineIoServer>(
        io, reference_engine_settings(),
        EngineIoServer::Handlers{{}, [&engine](EioSession& s, EioPacket&& p) { engine->send(s, std::move(p)); }, {}});
    eio = engine.get();
  } else {
    hs.eio_path = "/socket.io/";
    SioSettings ss;
    ss.eio = reference_engine_settings();
    ss.namespaces = {"/", "/custom"};
    ss.connect_timeout_ms = 1000;
    SocketIoServer::Handlers h;
    // "auth" follows the connect after a short pause: the suite's raw WebSocket client awaits
    // one frame at a time and loses a second frame that arrives in the same read, and our
    // server sends the frames queued in one turn in one write.
    h.on_connect = [&io, &sio](const std::string& sid, const Value& auth) {
      auto timer = std::make_shared<boost::asio::steady_timer>(io, kAuthDelay);
      timer->async_wait([&sio, timer, sid,
                         auth = auth.is_null() ? Value(Dict{}) : auth](const boost::system::error_code& ec) mutable {
        if (!ec) sio->emit_one(sid, "auth", std::move(auth));
      });
    };
    h.on_event = [&sio](const std::string& sid, const std::string& event, const List& args,
                        std::optional<std::int64_t> ack_id) {
      if (event == "message") sio->emit(sid, "message-back", args);
      else if (event == "message-with-ack" && ack_id) sio->ack(sid, *ack_id, args);
    };
    h.log = [](const std::string& line) { std::cerr << line << '\n'; };
    sio = std::make_unique<SocketIoServer>(io, std::move(ss), std::move(h));
    eio = &sio->engine();
  }

  HttpServer http(io, hs, *eio, not_found, [](const std::string& line) { std::cerr << line << '\n'; });
  std::string error;
  if (!http.start(&error)) {
    std::cerr << error << '\n';
    return 1;
  }
  boost::asio::signal_set signals(io, SIGTERM, SIGINT);
  signals.async_wait([&](const boost::system::error_code&, int) {
    http.stop();
    io.stop();
  });
  std::cout << "listening on " << http.port() << std::endl;
  io.run();
  return 0;
}
