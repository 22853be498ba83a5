// One Engine.IO WebSocket: accepts the upgrade, reads frames into Engine.IO packets and writes
// queued packets (text frames for text packets, binary frames for raw bytes).
#include <fmt/format.h>
#include <utility>  // must precede Asio

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <vector>

#include "web/server_context.hpp"

namespace mv::web {

namespace {

using asio::use_awaitable;
namespace websocket = beast::websocket;

// Bytes a slow client may leave unread before it is dropped.
constexpr std::size_t kMaxQueuedBytes = std::size_t{256} * 1024 * 1024;
// Frames gathered into one write at most.
constexpr std::size_t kMaxFramesPerWrite = 256;

template <class Stream> class WsConnection : public WsSink, public std::enable_shared_from_this<WsConnection<Stream>> {
 public:
  explicit WsConnection(Stream&& s) : ws(std::move(s)), signal(ws.get_executor()) {
    signal.expires_at(asio::steady_timer::time_point::max());
  }

  void send(EioPacket&& p) override {
    if (closed) return;
    queued_bytes += p.data.size() + 1;
    if (queued_bytes > kMaxQueuedBytes) {
      close();
      return;
    }
    queue.push_back({p.binary ? '\0' : eio_type_digit(p.type), std::move(p.data)});
    signal.cancel();
  }
  void close() override {
    if (closed) return;
    closed = true;
    signal.cancel();
  }

  // Writes what is queued, every frame queued at that moment in one gathered write (one system
  // call for a burst of small messages instead of one each). Server frames are unmasked and
  // whole, so they are framed here and written below the WebSocket layer; Beast itself only
  // writes the closing handshake, after the last of these writes.
  asio::awaitable<void> writer() {
    auto self = this->shared_from_this();
    std::vector<Frame> batch;
    std::vector<std::array<unsigned char, 11>> headers;
    std::vector<asio::const_buffer> buffers;
    while (true) {
      while (!queue.empty()) {
        batch.clear();
        while (!queue.empty() && batch.size() < kMaxFramesPerWrite) {
          batch.push_back(std::move(queue.front()));
          queue.pop_front();
        }
        headers.resize(batch.size());
        buffers.clear();
        for (std::size_t i = 0; i < batch.size(); ++i) {
          const auto& [text_type, data] = batch[i];
          queued_bytes -= std::min(queued_bytes, data.size() + 1);
          // A text frame's payload is the packet type digit (kept after the frame header) and the data.
          const bool binary = text_type == '\0';
          std::size_t n = frame_header(headers[i], binary, data.size() + (binary ? 0 : 1));
          if (!binary) headers[i][n++] = static_cast<unsigned char>(text_type);
          buffers.emplace_back(headers[i].data(), n);
          buffers.emplace_back(data.data(), data.size());
        }
        boost::system::error_code ec;
        co_await asio::async_write(ws.next_layer(), buffers, asio::redirect_error(use_awaitable, ec));
        if (ec) {
          closed = true;
          break;
        }
      }
      if (closed) break;
      boost::system::error_code ec;
      co_await signal.async_wait(asio::redirect_error(use_awaitable, ec));
    }
    boost::system::error_code ec;
    co_await ws.async_close(websocket::close_code::normal, asio::redirect_error(use_awaitable, ec));
    beast::get_lowest_layer(ws).socket().close(ec);
  }

  // The header of a whole unmasked frame (FIN set, text or binary); its length in bytes.
  static std::size_t frame_header(std::array<unsigned char, 11>& h, bool binary, std::size_t n) {
    h[0] = 0x80 | (binary ? 0x2 : 0x1);
    if (n < 126) {
      h[1] = static_cast<unsigned char>(n);
      return 2;
    }
    if (n <= 0xffff) {
      h[1] = 126;
      h[2] = static_cast<unsigned char>(n >> 8);
      h[3] = static_cast<unsigned char>(n);
      return 4;
    }
    h[1] = 127;
    for (int i = 0; i < 8; ++i) h[2 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> (56 - 8 * i));
    return 10;
  }

  websocket::stream<Stream> ws;
  asio::steady_timer signal;
  // A queued packet: Engine.IO type digit of a text packet ('\0' for binary) and its data.
  using Frame = std::pair<char, std::string>;
  std::deque<Frame> queue;
  std::size_t queued_bytes = 0;
  bool closed = false;
};

}  // namespace

template <class Stream>
asio::awaitable<void> run_websocket_session(Stream stream, http::request<http::empty_body> upgrade, HttpRequest req,
                                            std::shared_ptr<ServerContext> ctx) {
  auto conn = std::make_shared<WsConnection<Stream>>(std::move(stream));
  beast::get_lowest_layer(conn->ws).expires_never();
  conn->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  conn->ws.read_message_max(ctx->settings.ws_message_max);
  boost::system::error_code ec;
  co_await conn->ws.async_accept(upgrade, asio::redirect_error(use_awaitable, ec));
  if (ec) co_return;

  const std::uint64_t id = ctx->next_id++;
  ctx->connections[id] = [weak = std::weak_ptr<WsConnection<Stream>>(conn)] {
    if (auto c = weak.lock()) {
      boost::system::error_code e;
      beast::get_lowest_layer(c->ws).socket().close(e);
    }
  };
  auto session = ctx->eio.attach_websocket(req, conn);
  if (!session) {  // a second WebSocket for a session that already has one: closed at once
    co_await conn->ws.async_close(websocket::close_code::normal, asio::redirect_error(use_awaitable, ec));
    ctx->connections.erase(id);
    co_return;
  }
  asio::co_spawn(conn->ws.get_executor(), conn->writer(), asio::detached);

  beast::flat_buffer buffer;
  while (!conn->closed) {
    co_await conn->ws.async_read(buffer, asio::redirect_error(use_awaitable, ec));
    if (ec) break;
    const std::string_view data(static_cast<const char*>(buffer.data().data()), buffer.size());
    std::optional<EioPacket> p = conn->ws.got_binary() ? eio_binary(data) : eio_parse_text(data);
    buffer.consume(buffer.size());
    if (p) {
      ctx->eio.on_ws_packet(session, std::move(*p));
    } else {
      ctx->log("websocket: bad Engine.IO packet, closing");
      break;
    }
  }
  if (ec == websocket::error::message_too_big) ctx->log("websocket: message over the size limit, closing");
  conn->close();
  ctx->eio.on_ws_closed(session, conn.get());
  ctx->connections.erase(id);
}

template asio::awaitable<void> run_websocket_session<PlainStream>(PlainStream, http::request<http::empty_body>,
                                                                  HttpRequest, std::shared_ptr<ServerContext>);
template asio::awaitable<void> run_websocket_session<TlsStream>(TlsStream, http::request<http::empty_body>, HttpRequest,
                                                                std::shared_ptr<ServerContext>);

}  // namespace mv::web
