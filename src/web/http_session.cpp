// One HTTP connection: reads requests (header first, then the body with a limit that depends on
// the route), checks Host and Origin, hands WebSocket upgrades on the Engine.IO path to the WebSocket
// session, polling requests to Engine.IO, everything else to the router, and writes responses.
#include <fmt/format.h>
#include <utility>  // must precede Asio

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <filesystem>

#include "web/server_context.hpp"

namespace mv::web {

namespace {

using asio::use_awaitable;
namespace fs = std::filesystem;

// The timer is reset before every header read and every body chunk, so a slow upload that keeps
// sending is not cut off by its total length.
constexpr auto kReadTimeout = std::chrono::seconds(30);
// A whole response write, file bodies included, must finish within this time.
constexpr auto kWriteTimeout = std::chrono::seconds(60);

// Writes a response (string or file body).
template <class Stream>
asio::awaitable<bool> write_response(Stream& stream, const HttpResponse& r, unsigned version, bool keep_alive) {
  // The result is true only when the write completed without error; the session ends the
  // connection on false.
  boost::system::error_code ec;
  // Shared by both body types; the route's headers are set after Content-Type, so a route header
  // of that name replaces r.content_type.
  auto prepare = [&](auto& res) {
    res.version(version);
    res.set(http::field::server, "morvane");
    res.set(http::field::content_type, r.content_type);
    for (const auto& [k, v] : r.headers) res.set(k, v);
    res.keep_alive(keep_alive);
  };
  beast::get_lowest_layer(stream).expires_after(kWriteTimeout);
  // A non-empty file_path selects a file body, and the route's body string is then ignored.
  if (!r.file_path.empty()) {
    http::response<http::file_body> res{static_cast<http::status>(r.status), version};
    // The file is opened for reading; prepare_payload sets Content-Length from its size.
    res.body().open(r.file_path.c_str(), beast::file_mode::scan, ec);
    if (!ec) {
      prepare(res);
      res.prepare_payload();
      co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
      co_return !ec;
    }
    // A file that cannot be opened becomes a plain 404 with the same version and keep-alive,
    // written through the string branch.
    HttpResponse nf = HttpResponse::text(404, "Not Found");
    co_return co_await write_response(stream, nf, version, keep_alive);
  }
  http::response<http::string_body> res{static_cast<http::status>(r.status), version};
  prepare(res);
  res.body() = r.body;
  res.prepare_payload();
  co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
  co_return !ec;
}

// A polling request answered by Engine.IO, possibly much later (a held GET).
template <class Stream> asio::awaitable<HttpResponse> poll(Stream& stream, const HttpRequest& req, ServerContext& ctx) {
  // Held by shared_ptr, so the callback given to Engine.IO keeps the timer and the response slot
  // alive however long it holds them.
  struct Wait {
    explicit Wait(const asio::any_io_executor& ex) : timer(ex) {}
    asio::steady_timer timer;
    std::optional<HttpResponse> resp;
  };
  auto w = std::make_shared<Wait>(stream.get_executor());
  // The timer never expires on its own; only cancel() ends a wait.
  w->timer.expires_at(asio::steady_timer::time_point::max());
  ctx.eio.handle_polling(req, [w](const HttpResponse& r) {
    w->resp = r;
    w->timer.cancel();
  });
  // If Engine.IO answered inside handle_polling itself, resp is already set and no wait happens; a
  // wake without an answer waits again.
  while (!w->resp) {
    boost::system::error_code ec;
    co_await w->timer.async_wait(asio::redirect_error(use_awaitable, ec));
    // During shutdown, a held poll that has no answer gets a fixed 200 text reply instead of
    // waiting further.
    if (ctx.stopping && !w->resp) co_return HttpResponse::text(200, "1");
  }
  co_return std::move(*w->resp);
}

// Upload files go to spool_dir, or to the system temp directory when spool_dir is empty; a
// directory that cannot be created is not reported here but makes the later open fail, which
// answers 500.
std::string spool_path(const ServerContext& ctx) {
  fs::path dir = ctx.settings.spool_dir.empty() ? fs::temp_directory_path() : fs::path(ctx.settings.spool_dir);
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The name embeds random_id(); the session deletes the .part file after routing or after a
  // failed read.
  return (dir / (".upload_" + random_id() + ".part")).string();
}

}  // namespace

// Builds the record from the header alone; the session fills the body fields after reading the
// body.
HttpRequest make_request(const http::request<http::empty_body>& h) {
  HttpRequest r;
  r.method = std::string(h.method_string());
  r.target = std::string(h.target());
  split_target(r.target, r.path, r.query);
  // Header names are lower-cased to match HttpRequest::header(); when a name repeats, the last
  // value wins because each one overwrites the map entry.
  for (const auto& f : h) {
    std::string name(f.name_string());
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    r.headers[name] = std::string(f.value());
  }
  return r;
}

// Takes the stream by value and owns it until it moves it into a WebSocket session.
template <class Stream> asio::awaitable<void> run_http_session(Stream stream, std::shared_ptr<ServerContext> ctx) {
  const std::uint64_t id = ctx->next_id++;
  // Registers a closer so stop() can close this socket, which makes the pending read or write here
  // fail and ends the loop; the lambda refers to the local stream, so its entry must be gone
  // before the stream leaves this frame.
  ctx->connections[id] = [&stream] {
    boost::system::error_code ec;
    beast::get_lowest_layer(stream).socket().close(ec);
  };
  // Removes the entry on every exit: break, co_return or exception.
  struct Unregister {
    ServerContext& c;
    std::uint64_t id;
    ~Unregister() { c.connections.erase(id); }
  } unregister{*ctx, id};

  // One buffer for the whole connection, so bytes of a pipelined next request that were already
  // read stay available.
  beast::flat_buffer buffer;
  // stopping is checked before each new request, so a kept-alive connection ends once shutdown
  // begins.
  while (!ctx->stopping) {
    boost::system::error_code ec;
    // A fresh header parser per request; a header over 64 KiB ends the connection without a
    // response.
    http::request_parser<http::empty_body> hp;
    hp.header_limit(65536);
    // The header parser checks Content-Length against its own limit (1 MB by default), which
    // refused every larger upload before its body was read; the body parsers below apply the
    // limit of their route.
    hp.body_limit(ctx->settings.body_limit);
    // A client idle longer than kReadTimeout between requests is dropped here.
    beast::get_lowest_layer(stream).expires_after(kReadTimeout);
    co_await http::async_read_header(stream, buffer, hp, asio::redirect_error(use_awaitable, ec));
    if (ec) break;
    // Fields are taken from the parser now, before it is moved into a body parser.
    HttpRequest req = make_request(hp.get());
    const unsigned version = hp.get().version();
    bool keep_alive = hp.get().keep_alive();

    // Host and Origin are checked before any body is read or any route runs; a refusal is logged,
    // answered 403, and closes the connection.
    if (std::string why = check_origin_host(req, ctx->settings.origin); !why.empty()) {
      ctx->log(fmt::format("request refused ({}): {} {} host={} origin={}", why, req.method, req.path,
                           req.header("host"), req.header("origin")));
      co_await write_response(stream, HttpResponse::text(403, "Forbidden"), version, false);
      break;
    }
    const std::string& eio_path = ctx->settings.eio_path;
    // Matches the configured path with or without its final slash: with "/socket.io/",
    // "/socket.io" also passes because adding "/" gives the setting.
    const bool socketio = req.path == eio_path || req.path + "/" == eio_path;
    // Upgrades are handled before any body is read; an upgrade to any other path gets 404 and the
    // connection closes.
    if (beast::websocket::is_upgrade(hp.get())) {
      if (!socketio) {
        co_await write_response(stream, HttpResponse::text(404, "Not Found"), version, false);
        break;
      }
      // Engine.IO may refuse the upgrade with a ready response, which is written as it is.
      if (auto refuse = ctx->eio.check_websocket(req)) {
        co_await write_response(stream, *refuse, version, false);
        break;
      }
      // The closer refers to the stream, so it is removed before the stream is moved; the
      // WebSocket session then owns the socket, and no further HTTP requests are read on it.
      unregister.c.connections.erase(id);
      co_await run_websocket_session(std::move(stream), hp.release(), std::move(req), ctx);
      co_return;
    }

    std::string spooled;
    // Only POST /upload is spooled to disk under body_limit; every other body is read into memory
    // under small_body_limit.
    if (req.method == "POST" && req.path == "/upload") {
      // Large bodies go to a file as they arrive.
      http::request_parser<http::file_body> fp(std::move(hp));
      fp.body_limit(ctx->settings.body_limit);
      spooled = spool_path(*ctx);
      // A spool file that cannot be created answers 500 and closes the connection.
      fp.get().body().open(spooled.c_str(), beast::file_mode::write, ec);
      if (ec) {
        co_await write_response(stream, HttpResponse::text(500, "Cannot store upload"), version, false);
        break;
      }
      // Reads chunk by chunk so each chunk gets its own timeout; the file parser writes each piece
      // to disk as it arrives.
      while (!fp.is_done() && !ec) {
        beast::get_lowest_layer(stream).expires_after(kReadTimeout);
        co_await http::async_read_some(stream, buffer, fp, asio::redirect_error(use_awaitable, ec));
      }
      // Closed before routing, so everything written is in the file before a route opens
      // body_file.
      fp.get().body().close();
      // Any read error removes the partial file; only an oversized body gets a 413, and other
      // errors close without an answer.
      if (ec) {
        std::error_code fe;
        fs::remove(spooled, fe);
        if (ec == http::error::body_limit)
          co_await write_response(stream, HttpResponse::text(413, "Payload Too Large"), version, false);
        break;
      }
      // Routes find the upload through body_file, while body stays empty.
      req.body_file = spooled;
    } else {
      http::request_parser<http::string_body> sp(std::move(hp));
      sp.body_limit(ctx->settings.small_body_limit);
      beast::get_lowest_layer(stream).expires_after(kReadTimeout);
      // The whole body is read in one call under a single timeout.
      co_await http::async_read(stream, buffer, sp, asio::redirect_error(use_awaitable, ec));
      if (ec) {
        if (ec == http::error::body_limit)
          co_await write_response(stream, HttpResponse::text(413, "Payload Too Large"), version, false);
        break;
      }
      req.body = sp.release().body();
    }

    HttpResponse resp;
    // Engine.IO polling requests never reach the router.
    if (socketio) {
      resp = co_await poll(stream, req, *ctx);
    } else {
      // An exception from a route becomes a logged 500, and the connection continues if keep-alive
      // allows.
      try {
        resp = co_await ctx->router(req);
      } catch (const std::exception& ex) {
        ctx->log(fmt::format("route {} failed: {}", req.path, ex.what()));
        resp = HttpResponse::text(500, "Internal Server Error");
      }
    }
    // The spooled upload is deleted once the route is done, whatever it returned.
    if (!spooled.empty()) {
      std::error_code fe;
      fs::remove(spooled, fe);
    }
    // A response written after shutdown began asks to close, which also ends the loop below.
    if (ctx->stopping) keep_alive = false;
    // The loop ends on a failed write or when the connection is not to be kept alive.
    if (!co_await write_response(stream, resp, version, keep_alive) || !keep_alive) break;
  }
  boost::system::error_code ec;
  // Half-closes the sending side so the client sees the end of the data; errors are ignored
  // because stop() may already have closed the socket.
  beast::get_lowest_layer(stream).socket().shutdown(tcp::socket::shutdown_send, ec);
}

// Instantiated here for both stream types the listener passes, because the template body exists
// only in this file.
template asio::awaitable<void> run_http_session<PlainStream>(PlainStream, std::shared_ptr<ServerContext>);
template asio::awaitable<void> run_http_session<TlsStream>(TlsStream, std::shared_ptr<ServerContext>);

}  // namespace mv::web
