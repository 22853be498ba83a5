// The HTTP/1.1 server (plain or TLS) on an io_context owned by the caller: routes plain HTTP
// requests to a router, polling and WebSocket requests on the Engine.IO path to Engine.IO.
// Beast stays inside the .cpp files of this folder.
#pragma once

#include <utility>  // must precede Asio

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "web/engineio_server.hpp"
#include "web/http_types.hpp"
#include "web/request_guard.hpp"

namespace mv::web {

struct HttpServerSettings {
  std::string host = "127.0.0.1";
  int port = 5100;
  bool ssl = false;
  std::string cert_file, key_file;
  std::size_t body_limit = 1073741824;      // uploads
  std::size_t small_body_limit = 10000000;  // every other request body
  std::size_t ws_message_max = 10000000;
  std::string spool_dir;                 // where upload bodies are written while they arrive
  std::string eio_path = "/socket.io/";  // Engine.IO requests (also without the last slash)
  OriginPolicy origin;
};

// A route may wait (for example for another module's answer) without holding up the server.
using Router = std::function<boost::asio::awaitable<HttpResponse>(const HttpRequest&)>;
using LogFn = std::function<void(const std::string&)>;

struct ServerContext;

class HttpServer {
 public:
  HttpServer(boost::asio::io_context& io, HttpServerSettings settings, EngineIoServer& eio, Router router, LogFn log);
  ~HttpServer();
  // Binds and starts accepting; false with a reason when the port cannot be had or TLS fails.
  bool start(std::string* error);
  // Stops accepting and closes every open connection.
  void stop();
  int port() const;

 private:
  std::shared_ptr<ServerContext> ctx_;
};

}  // namespace mv::web
