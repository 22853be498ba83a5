// Lifecycle, period report and own commands of the web server module.
#include "web/web_server_module.hpp"
#include <utility>  // must precede Asio

#include <fmt/format.h>

#include <filesystem>

#include "core/config.hpp"
#include "core/paths.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"
#include "web/http_server.hpp"
#include "web/socketio_server.hpp"
#include "web/web_files.hpp"

namespace mv {

namespace fs = std::filesystem;
using namespace mv::web;

// opts_ keeps the options as a Value mapping, so routes read them with get_bool and begin can
// update web_port.
ThreadModule_WebServer::ThreadModule_WebServer(DataBroadcaster& db, StopEvent& stop, const Options& o)
    : ThreadModule_AsyncBase("web_server", db, stop, o), opts_(Value(o.values())) {
  TOPIC = TOPIC_WEB;
  TOPICS_RX = {TOPIC_WEB, TOPIC_SECURITY};
  _loop_delay = 5;
  _period_dt = 1000;
  ignore_reflection = true;
}

ThreadModule_WebServer::~ThreadModule_WebServer() = default;

// Returns 0 until begin has created the HTTP server.
int ThreadModule_WebServer::served_port() const { return http_ ? http_->port() : 0; }

Task<> ThreadModule_WebServer::begin() {
  log("begin");
  const bool debug = opts_.get_bool("debug");
  // Outside debug mode, both folders are emptied at start, so files from an earlier run are gone.
  // Debug mode keeps them.
  prepare_folder(PATH().DIR_WEBSERVER_UPLOAD, !debug);
  prepare_folder(PATH().DIR_WEBSERVER_DOWNLOAD, !debug);
  // Loads the users and permanent tokens before any request can reach login_.
  login_.configure(CONFIG().get("WEBUSERS_LOGIN"), CONFIG().get("WEBUSERS_TOKENS"));

  SioSettings sio;
  sio.eio.max_payload = 10000000;
  sio.namespaces = {"/client"};
  // Each Socket.IO callback forwards to a bridge method. accept_connect decides whether a connect
  // is let in.
  sio_ = std::make_unique<SocketIoServer>(io(), sio,
                                          SocketIoServer::Handlers{
                                              [this](const std::string& sid, const Value&) { on_connect(sid); },
                                              [this](const std::string& sid) { on_disconnect(sid); },
                                              [this](const std::string& sid, const std::string& ev, const List& args,
                                                     std::optional<std::int64_t>) { on_event(sid, ev, args); },
                                              [this](const std::string& line) { log("[socketio] " + line); },
                                              accept_connect(),
                                          });

  HttpServerSettings hs;
  const bool login = opts_.get_bool("web_login");
  hs.host = (opts_.get_bool("web_only_local") || !login) ? "127.0.0.1" : "0.0.0.0";
  hs.port = static_cast<int>(opts_.get_int("web_port", 5100));
  hs.ssl = opts_.get_bool("web_ssl");
  if (hs.ssl) {
    // Only file names are taken from the settings: the files stay in the folder "secret".
    auto name = [](const Value& v, const char* fallback) {
      std::string n = v.is_string() ? v.as_string() : fallback;
      return (fs::path("secret") / fs::path(n).filename()).string();
    };
    hs.cert_file = name(CONFIG().get("WEB_SSL_CERT_FILE"), "cert.pem");
    hs.key_file = name(CONFIG().get("WEB_SSL_KEY_FILE"), "key.pem");
  }
  // Request bodies are spooled into the upload folder, where page_upload maps them.
  hs.spool_dir = PATH().DIR_WEBSERVER_UPLOAD;
  hs.origin.port = hs.port;
  // The origin is marked local-only exactly when the bind address is loopback.
  hs.origin.local_only = hs.host == "127.0.0.1";
  http_ = std::make_unique<HttpServer>(
      io(), hs, sio_->engine(), [this](const HttpRequest& r) { return route(r); },
      [this](const std::string& l) { log(l); });

  const std::string prefix = "[web_server::webserver] ";
  log(prefix + fmt::format("starting webserver with host={}", hs.host));
  log(prefix + "socketio server mode: asio");
  std::string error;
  // On failure the error is logged and serving_ stays false, so end skips its run-done lines.
  if (!http_->start(&error)) {
    log(prefix + "ERROR: " + error);
    co_return;
  }
  serving_ = true;
  // With port 0 the system picks a free port. It is written back into opts_ so later reads of
  // web_port see the real port.
  if (hs.port == 0) opts_.as_dict().set("web_port", http_->port());
  log(prefix + "socketio.run start");
  co_return;
}

Task<> ThreadModule_WebServer::end() {
  log("end");
  log(">>> SHUTDOWN");
  // Tells every connected browser about the shutdown before the server goes away.
  if (sio_) sio_->emit_all("data", List{Value("shutdown")});
  co_await delay(100);  // lets the last message leave
  log("waiting for thread webserver to join");
  if (http_) http_->stop();
  stop_transmitter();
  // Waits for the transmitter to clear tx_, and gives up after 3000 rounds of delay(5).
  for (int i = 0; i < 3000 && tx_; ++i) co_await delay(5);
  if (serving_) {
    log("[web_server::webserver] socketio.run done");
    log("[web_server::webserver] finished");
  }
  serving_ = false;
  log("thread webserver join done");
}

Task<> ThreadModule_WebServer::period() {
  // Publishes the client registry's report as the module state on each period.
  publish_state(registry_.report(_enable_verbose));
  co_return;
}

Task<> ThreadModule_WebServer::onDataIn(const Value& data) {
  to_transmitter(data);
  co_return;
}

Task<> ThreadModule_WebServer::onTopicDataIn(const Value& value, const Value& client_id) {
  // {"web": {"client": {"event": "client_connected", "session_token": TOKEN}}} binds a user.
  const Value* c = value.get(SUBTOPIC_CLIENT);
  // Anything other than a client_connected event, with a string client id and a valid token, is
  // ignored.
  if (!c || !c->is_dict()) co_return;
  const Value* ev = c->get(KEY_EVENT);
  if (!ev || !ev->is_string() || ev->as_string() != EVENT_CLIENT_CONNECTED || !client_id.is_string()) co_return;
  auto user = login_.token_user(c->get_string(KEY_SESSION_TOKEN));
  if (!user) co_return;
  const std::string token = c->get_string(KEY_SESSION_TOKEN);
  // The log line is written only when with_client found the client's record.
  if (registry_.with_client(client_id.as_string(), [&](WebClient_Struct& rec) {
        rec.username = *user;
        rec.session_token = token;
        // Only "admin" clients get state topics enabled in their transmit filter.
        if (*user == "admin") rec.FilterTX->enable_topic_state({}, true);
      }))
    log(fmt::format(">>> Setting User {} for client {}", *user, client_id.as_string()));
  co_return;
}

Task<> ThreadModule_WebServer::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                            const Value& client_id) {
  if (cmd == CMD_FORWARD) cmd_forward(data, rqst_id, client_id);
  else if (cmd == CMD_RQST_DOWNLOAD_PATH) cmd_download_path(rqst_id, client_id);
  else if (cmd == CMD_RQST_DOWNLOAD) cmd_download(data, rqst_id, client_id);
  co_return;
}

void ThreadModule_WebServer::cmd_forward(const Value& data, const Value& rqst_id, const Value& client_id) {
  const std::string topic = data.get_string(KEY_TOPIC);
  const bool forwarded =
      !topic.empty() && client_id.is_string() && registry_.with_client(client_id.as_string(), [&](WebClient_Struct& c) {
        for (TopicPublishFilter_WebClients* f : {static_cast<TopicPublishFilter_WebClients*>(c.FilterRX.get()),
                                                 static_cast<TopicPublishFilter_WebClients*>(c.FilterTX.get())}) {
          // Both the receive filter and the transmit filter are cleared first, so afterwards the
          // client follows only the forwarded stream topic.
          f->reset_filter();
          f->enable_stream_topic(topic);
        }
      });
  if (!forwarded) {
    publish_result(CMD_FORWARD, RESULT_ERROR, std::nullopt, rqst_id, client_id);
    return;
  }
  // Success publishes no result. rebuild_receive_list runs only after the filters have changed.
  rebuild_receive_list();
}

void ThreadModule_WebServer::cmd_download_path(const Value& rqst_id, const Value& client_id) {
  if (!client_id.is_null()) {  // only the program's own modules may ask
    publish_result(CMD_RQST_DOWNLOAD_PATH, RESULT_ERROR, std::nullopt, rqst_id, client_id);
    return;
  }
  // Names are "d" plus at least 4 digits, e.g. "d0042", which is the SUB part that page_download
  // expects.
  auto sub = new_numbered_folder(PATH().DIR_WEBSERVER_DOWNLOAD, "d", 4);
  if (!sub) {
    publish_result(CMD_RQST_DOWNLOAD_PATH, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "no download folder"}}), rqst_id,
                   client_id);
    return;
  }
  std::error_code ec;
  // The reply gives both the folder name for download links and its absolute path. If absolute()
  // fails, the path text is empty.
  std::string full = fs::absolute(fs::path(PATH().DIR_WEBSERVER_DOWNLOAD) / *sub, ec).string();
  publish_result(CMD_RQST_DOWNLOAD_PATH, RESULT_OK, Value(Dict{{KEY_SUBPATH, *sub}, {KEY_FOLDER_PATH, full}}), rqst_id,
                 client_id);
}

void ThreadModule_WebServer::cmd_download(const Value& data, const Value& rqst_id, const Value& client_id) {
  if (!client_id.is_null()) {
    publish_result(CMD_RQST_DOWNLOAD, RESULT_ERROR, std::nullopt, rqst_id, client_id);
    return;
  }
  const std::string path = data.get_string(KEY_FILE_PATH);
  std::error_code ec;
  // Any existing regular file path is accepted. Only the program's own modules, with a null client
  // id, get this far.
  if (path.empty() || !fs::is_regular_file(path, ec)) {
    publish_result(CMD_RQST_DOWNLOAD, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "File not found"}}), rqst_id, client_id);
    return;
  }
  auto sub = new_numbered_folder(PATH().DIR_WEBSERVER_DOWNLOAD, "d", 4);
  const std::string name = fs::path(path).filename().string();
  // Without a folder, no copy is tried. Either failure gives "copy failed".
  if (sub) fs::copy_file(path, fs::path(PATH().DIR_WEBSERVER_DOWNLOAD) / *sub / name, ec);
  if (!sub || ec) {
    publish_result(CMD_RQST_DOWNLOAD, RESULT_ERROR, Value(Dict{{KEY_ERROR_MSG, "copy failed"}}), rqst_id, client_id);
    return;
  }
  // The reply, e.g. "d0042/log.txt", is the rel part of a /download/ URL.
  publish_result(CMD_RQST_DOWNLOAD, RESULT_OK, Value(Dict{{KEY_FILE_PATH, *sub + "/" + name}}), rqst_id, client_id);
}

}  // namespace mv
