// The single-instance pipe: an nng pair socket (pair0) over IPC. The running instance listens
// (ThreadFunc_IPC_Host) and publishes what a second start sends; the second start dials, sends
// one message and waits for the "OK".
#pragma once

#include <optional>
#include <string>

#include "core/value.hpp"

namespace mv {

class DataBroadcaster;
class StateVector;
class StopEvent;

// "ipc://" + the application name. On Unix-like systems the socket file lies in the working
// directory, which is the program's own folder, so every installation (and every test copy)
// has its own pipe.
std::string ipc_address();

// The hand-over message: {"desktop": {"cmd": {"cmd": "open_filepath", "file_path": PATH}}} as JSON
// text with non-ASCII characters escaped.
std::string ipc_handover_message(const std::string& file_path);

// What the host publishes for one received message: the parsed JSON object when every one of
// its topics is "desktop"; nothing for any other message (which is still answered "OK").
std::optional<Value> ipc_accepted_message(std::string_view bytes);

// Thread "ipc_host": listens on `address` until the stop event, answers every message with "OK"
// and publishes the accepted ones with the source name "ipc_host".
void ipc_host_run(const std::string& thread_name, DataBroadcaster& db, StopEvent& stop, const std::string& address);
// The thread function of the start-up: ipc_host_run on ipc_address().
void ThreadFunc_IPC_Host(const std::string& thread_name, DataBroadcaster& db, StopEvent& stop, StateVector& sv);

// Client side: dials `address`, sends `message`, waits for the reply and returns it; a message
// that got no reply within 500 ms is sent again on a new connection, up to timeout_ms in all. Throws std::runtime_error
// with nng's error text when any step fails (for instance when no instance listens).
std::string ipc_send_message(const std::string& address, const std::string& message, int timeout_ms = 2000);

}  // namespace mv
