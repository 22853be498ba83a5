// Shared state of the server's connections (internal to src/web; pulls in Beast).
#pragma once

#include <utility>  // must precede Asio

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "web/http_server.hpp"

namespace mv::web {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;  // NOLINT(readability-identifier-naming): Asio's own name
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

struct ServerContext {
  ServerContext(asio::io_context& ctx, HttpServerSettings s, EngineIoServer& engine, Router routes, LogFn log_fn)
      : io(ctx),
        settings(std::move(s)),
        eio(engine),
        router(std::move(routes)),
        log(std::move(log_fn)),
        acceptor(ctx) {}

  asio::io_context& io;
  HttpServerSettings settings;
  EngineIoServer& eio;
  Router router;
  LogFn log;
  tcp::acceptor acceptor;
  std::optional<asio::ssl::context> tls;
  bool stopping = false;
  // Open connections, so stop() can close them all: id -> closer.
  std::map<std::uint64_t, std::function<void()>> connections;
  std::uint64_t next_id = 0;
};

// Serves HTTP requests on one connection until it closes.
template <class Stream> asio::awaitable<void> run_http_session(Stream stream, std::shared_ptr<ServerContext> ctx);

// Serves an accepted Engine.IO WebSocket after the upgrade request was read.
template <class Stream>
asio::awaitable<void> run_websocket_session(Stream stream, http::request<http::empty_body> upgrade, HttpRequest req,
                                            std::shared_ptr<ServerContext> ctx);

// The request record the routes see, built from the parsed header.
HttpRequest make_request(const http::request<http::empty_body>& h);

}  // namespace mv::web
