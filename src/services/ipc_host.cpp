/*
 * Implements both ends of the single-instance pipe over an nng pair0 socket. The host loop
 * receives one message at a time and publishes it to the broadcaster only when its JSON object
 * addresses just the desktop topic. It replies "OK" to every message it received, so the sender
 * can return. The client dials, sends and waits for that reply, retrying on fresh connections
 * until its deadline. PairSocket closes the socket on every exit from its scope, including the
 * exceptions thrown through fail.
 */
#include "services/ipc_host.hpp"

#include <nng/nng.h>
#include <nng/protocol/pair0/pair.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "core/app_thread.hpp"
#include "core/data_broadcaster.hpp"
#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

namespace {

// Set as the receive limit, so nng drops larger incoming messages and a client cannot make the
// host allocate more.
constexpr std::size_t kMaxMessageBytes = std::size_t{64} * 1024;

// Owns an open pair0 socket.
class PairSocket {
 public:
  PairSocket() {
    // Throws before open_ is set, and a throwing constructor runs no destructor, so a socket that
    // never opened is never closed.
    if (int rv = nng_pair0_open(&sock_); rv != 0) fail("open", rv);
    open_ = true;
    nng_socket_set_size(sock_, NNG_OPT_RECVMAXSZ, kMaxMessageBytes);
  }
  ~PairSocket() {
    if (open_) nng_close(sock_);
  }
  PairSocket(const PairSocket&) = delete;
  PairSocket& operator=(const PairSocket&) = delete;

  nng_socket get() const { return sock_; }
  // Turns nng's error code into its text. Every error in this file goes through here, so callers
  // see "nng STEP: reason".
  [[noreturn]] static void fail(const char* step, int rv) {
    throw std::runtime_error(fmt::format("nng {}: {}", step, nng_strerror(rv)));
  }

 private:
  nng_socket sock_ = NNG_SOCKET_INITIALIZER;
  bool open_ = false;
};

}  // namespace

std::string ipc_address() { return "ipc://" + PATH().APP_NAME; }

std::string ipc_handover_message(const std::string& file_path) {
  const Value msg(
      Dict{{TOPIC_DESKTOP, Dict{{SUBTOPIC_CMD, Dict{{KEY_CMD, CMD_OPEN_FILEPATH}, {KEY_FILE_PATH, file_path}}}}}});
  return json_dump(msg, JsonStyle{.ensure_ascii = true});
}

std::optional<Value> ipc_accepted_message(std::string_view bytes) {
  Value v = json_parse(bytes);
  // A value that is not an object, or an empty object, is refused. Text that is not JSON makes
  // json_parse throw, and the host loop catches that.
  if (!v.is_dict() || v.as_dict().empty()) return std::nullopt;
  // Every key must be the desktop topic, so an object that also carries another topic is refused
  // as a whole.
  for (const auto& [topic, value] : v.as_dict())
    if (topic != TOPIC_DESKTOP) return std::nullopt;
  return v;
}

void ipc_host_run(const std::string& thread_name, DataBroadcaster& db, StopEvent& stop, const std::string& address) {
  const std::string prefix = "[" + thread_name + "] ";
  Log(prefix + "starting");
  try {
    PairSocket sock;
    // A listen failure throws to the outer catch, which logs that the pipe is unavailable and ends
    // the thread.
    if (int rv = nng_listen(sock.get(), address.c_str(), nullptr, 0); rv != 0) PairSocket::fail("listen", rv);
    // The send time-out bounds the "OK" reply, so a vanished client stalls the loop for at most 1
    // s.
    nng_socket_set_ms(sock.get(), NNG_OPT_SENDTIMEO, 1000);
    // Waiting at most 100 ms per pass: a message is handled at once, the stop within 100 ms.
    nng_socket_set_ms(sock.get(), NNG_OPT_RECVTIMEO, 100);
    while (!stop.is_set()) {
      char* buf = nullptr;
      std::size_t size = 0;
      const int rv = nng_recv(sock.get(), &buf, &size, NNG_FLAG_ALLOC);
      // After a time-out the loop rechecks the stop event.
      if (rv == NNG_ETIMEDOUT) continue;
      if (rv != 0) {
        Log(prefix + fmt::format("receive failed: {}", nng_strerror(rv)));
        // Waits up to 100 ms on the stop event, so repeated receive errors do not spin the loop
        // while a stop still ends the wait.
        stop.wait_for(std::chrono::milliseconds(100));
        continue;
      }
      // Copies the message into a string before freeing nng's buffer, and all later steps use only
      // the copy.
      const std::string text(buf, size);
      nng_free(buf, size);
      // Logged as bytes, so the log can show raw bytes that are not valid text.
      Log(prefix + "RX: " + repr(Value(Bytes(text.begin(), text.end()))));
      try {
        if (auto msg = ipc_accepted_message(text)) {
          Log(prefix + "RX JSON: " + json_dump(*msg));
          db.publish("ipc_host", *msg);
        } else {
          Log(prefix + "RX ignored: not a JSON object for the topic \"desktop\"");
        }
      } catch (const std::exception& e) {
        Log(prefix + fmt::format("RX is not JSON: {}", e.what()));
      }
      // The reply is sent whatever the content was, including ignored messages and text that is
      // not JSON.
      if (int srv = nng_send(sock.get(), const_cast<char*>("OK"), 2, 0); srv != 0)
        Log(prefix + fmt::format("reply failed: {}", nng_strerror(srv)));
    }
  } catch (const std::exception& e) {
    LogE(prefix + fmt::format("pipe {} unavailable: {}", address, e.what()));
  }
  Log(prefix + "finished");
}

void ThreadFunc_IPC_Host(const std::string& thread_name, DataBroadcaster& db, StopEvent& stop, StateVector&) {
  ipc_host_run(thread_name, db, stop, ipc_address());
}

std::string ipc_send_message(const std::string& address, const std::string& message, int timeout_ms) {
  // A pair socket serves one peer at a time: a client that connects while the host still holds
  // the previous client's connection is dropped with its message unread. Such a client gets no
  // reply, so it sends again on a new connection until the time-out.
  constexpr int kAttemptMs = 500;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // For example, with timeout_ms 2000 the first attempt waits 500 ms, and with 120 ms left an
    // attempt waits 120 ms. Once past the deadline the wait is still at least 1 ms.
    const int wait_ms = static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, kAttemptMs));
    // A fresh socket for each attempt; its destructor closes it at the end of each pass.
    PairSocket sock;
    nng_socket_set_ms(sock.get(), NNG_OPT_SENDTIMEO, wait_ms);
    nng_socket_set_ms(sock.get(), NNG_OPT_RECVTIMEO, wait_ms);
    const char* step = "dial";
    int rv = nng_dial(sock.get(), address.c_str(), nullptr, 0);
    // Nobody listens: no instance runs.
    if (rv == NNG_ECONNREFUSED || rv == NNG_ENOENT) PairSocket::fail(step, rv);
    if (rv == 0) {
      step = "send";
      rv = nng_send(sock.get(), const_cast<char*>(message.data()), message.size(), 0);
    }
    if (rv == 0) {
      step = "receive";
      char* buf = nullptr;
      std::size_t size = 0;
      rv = nng_recv(sock.get(), &buf, &size, NNG_FLAG_ALLOC);
      if (rv == 0) {
        // The reply is returned as received; checking its text is left to the caller.
        std::string reply(buf, size);
        nng_free(buf, size);
        return reply;
      }
    }
    // A connection the host dropped or did not serve in time: try again while time is left.
    if (std::chrono::steady_clock::now() >= deadline) PairSocket::fail(step, rv);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace mv
