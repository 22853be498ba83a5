// The Socket.IO server over in-memory WebSockets: an Engine.IO session that joins no namespace
// in time is closed, one that joined stays open.
#include <gtest/gtest.h>

#include <utility>  // must precede Asio

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <vector>

#include "web/socketio_server.hpp"

using namespace mv;
using namespace mv::web;

namespace {

struct MemoryWs : WsSink {
  std::vector<EioPacket> sent;
  bool closed = false;
  void send(EioPacket&& p) override { sent.push_back(std::move(p)); }
  void close() override { closed = true; }
};

HttpRequest websocket_request() {
  HttpRequest r;
  r.method = "GET";
  r.query = {{"EIO", "4"}, {"transport", "websocket"}};
  return r;
}

}  // namespace

TEST(SocketIoServer, ClosesSessionsThatJoinNoNamespaceInTime) {
  boost::asio::io_context io;
  SioSettings settings;
  settings.namespaces = {"/", "/custom"};
  settings.connect_timeout_ms = 20;
  SocketIoServer sio(io, settings, {});
  auto idle = std::make_shared<MemoryWs>();
  auto joined = std::make_shared<MemoryWs>();
  auto session = sio.engine().attach_websocket(websocket_request(), joined);
  ASSERT_TRUE(session);
  ASSERT_TRUE(sio.engine().attach_websocket(websocket_request(), idle));
  sio.engine().on_ws_packet(session, EioPacket{EioType::Message, false, "0/custom,"});
  ASSERT_EQ(sio.socket_count(), 1u);

  // The joined session's time-out was due first: had it not been dropped on the connect, it
  // would have closed that session before the idle one.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!idle->closed && std::chrono::steady_clock::now() < give_up) io.run_one_for(std::chrono::milliseconds(10));
  io.poll();
  EXPECT_TRUE(idle->closed);
  EXPECT_FALSE(joined->closed);
  EXPECT_EQ(sio.engine().session_count(), 1u);
  EXPECT_EQ(sio.socket_count(), 1u);
}
