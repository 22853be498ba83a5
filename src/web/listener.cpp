// Accepts connections and starts one HTTP session per connection (after the TLS handshake when
// serving HTTPS).
#include <fmt/format.h>
#include <utility>  // must precede Asio

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "web/server_context.hpp"

namespace mv::web {

namespace {

// For TLS, the handshake completes before any HTTP is read, and the same ctx passes on to the
// session.
asio::awaitable<void> tls_session(tcp::socket socket, std::shared_ptr<ServerContext> ctx) {
  TlsStream stream(PlainStream(std::move(socket)), *ctx->tls);
  // The handshake must finish within 30 seconds; the HTTP session sets its own timeouts
  // afterwards.
  beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(30));
  try {
    // A failed or timed-out handshake just drops the connection.
    co_await stream.async_handshake(asio::ssl::stream_base::server, asio::use_awaitable);
  } catch (const std::exception&) {
    co_return;  // a client that does not speak TLS
  }
  co_await run_http_session(std::move(stream), ctx);
}

// Runs until stop() sets stopping and closes the acceptor, which completes the pending accept with
// an error.
asio::awaitable<void> accept_loop(std::shared_ptr<ServerContext> ctx) {
  while (!ctx->stopping) {
    boost::system::error_code ec;
    tcp::socket socket(ctx->io);
    co_await ctx->acceptor.async_accept(socket, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      // Other accept errors skip that one connection and accepting goes on.
      if (ctx->stopping || ec == asio::error::operation_aborted) break;
      continue;
    }
    // Disables Nagle's algorithm so small responses go out at once; a failure here is ignored.
    socket.set_option(tcp::no_delay(true), ec);
    // Each connection runs as its own detached coroutine holding a copy of ctx, so it lives on
    // independently of this loop.
    if (ctx->tls) asio::co_spawn(ctx->io, tls_session(std::move(socket), ctx), asio::detached);
    else asio::co_spawn(ctx->io, run_http_session(PlainStream(std::move(socket)), ctx), asio::detached);
  }
}

}  // namespace

HttpServer::HttpServer(asio::io_context& io, HttpServerSettings settings, EngineIoServer& eio, Router router, LogFn log)
    : ctx_(std::make_shared<ServerContext>(io, std::move(settings), eio, std::move(router), std::move(log))) {}

// Destruction stops the server; stop() returns at once if it already ran.
HttpServer::~HttpServer() { stop(); }

bool HttpServer::start(std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const auto& s = ctx_->settings;
  // The TLS context is built before binding, so bad certificate or key files fail start() before
  // the port is opened.
  if (s.ssl) {
    try {
      ctx_->tls.emplace(asio::ssl::context::tls_server);
      // With SSLv2, SSLv3, TLS 1.0 and 1.1 disabled, only TLS 1.2 and newer remain.
      ctx_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                             asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                             asio::ssl::context::no_tlsv1_1);
      ctx_->tls->use_certificate_chain_file(s.cert_file);
      ctx_->tls->use_private_key_file(s.key_file, asio::ssl::context::pem);
    } catch (const std::exception& ex) {
      // Cleared so that after a failed setup no partly configured context is left.
      ctx_->tls.reset();
      return fail(fmt::format("TLS setup failed ({}): certificate {} / key {}", ex.what(), s.cert_file, s.key_file));
    }
  }
  boost::system::error_code ec;
  // make_address takes only a numeric address, so a host name such as "localhost" is reported as a
  // bad host.
  auto addr = asio::ip::make_address(s.host, ec);
  if (ec) return fail(fmt::format("bad host {}", s.host));
  tcp::endpoint ep(addr, static_cast<unsigned short>(s.port));
  ctx_->acceptor.open(ep.protocol(), ec);
  // Each step runs only if the previous one succeeded, and the first error is reported;
  // reuse_address lets a restart bind the port while old connections linger.
  if (!ec) ctx_->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) ctx_->acceptor.bind(ep, ec);
  if (!ec) ctx_->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail(fmt::format("cannot listen on {}:{}: {}", s.host, s.port, ec.message()));
  asio::co_spawn(ctx_->io, accept_loop(ctx_), asio::detached);
  return true;
}

void HttpServer::stop() {
  // Calls after the first, and calls with no context, return at once.
  if (!ctx_ || ctx_->stopping) return;
  ctx_->stopping = true;
  boost::system::error_code ec;
  ctx_->acceptor.close(ec);
  ctx_->eio.close_all("server shutting down");
  // The map is moved out before the closers run, so the loop walks a copy that sessions removing
  // their entries cannot change.
  auto conns = std::move(ctx_->connections);
  ctx_->connections.clear();
  for (auto& [id, closer] : conns) closer();
}

int HttpServer::port() const {
  boost::system::error_code ec;
  auto ep = ctx_->acceptor.local_endpoint(ec);
  // Reports the port actually bound, such as the one the system chose when settings.port is 0;
  // without a bound acceptor it returns the configured port.
  return ec ? ctx_->settings.port : ep.port();
}

}  // namespace mv::web
