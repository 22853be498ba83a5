// ThreadModule_WebServer ("web_server", topic "web"): serves the browser interface and bridges
// browser clients and the program. Its event loop also runs the HTTP/Socket.IO server, so the
// network handlers, the transmitter task and the module hooks all run on the module's thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/thread_module_async.hpp"
#include "core/data_broadcaster.hpp"
#include "core/options.hpp"
#include "web/http_types.hpp"
#include "web/web_clients.hpp"
#include "web/web_login.hpp"

namespace mv::web {
class HttpServer;
class SocketIoServer;
}  // namespace mv::web

namespace mv {

class ThreadModule_WebServer : public ThreadModule_AsyncBase {
 public:
  ThreadModule_WebServer(DataBroadcaster& db, StopEvent& stop, const Options& o = opt());
  ~ThreadModule_WebServer() override;

  // The port actually served (useful with port 0 in tests).
  int served_port() const;

 protected:
  Task<> begin() override;
  Task<> end() override;
  Task<> period() override;
  Task<> onDataIn(const Value& data) override;
  Task<> onTopicDataIn(const Value& value, const Value& client_id) override;
  Task<> onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  struct TxTask;

  // ---- bridge (web_bridge.cpp) ----
  void on_connect(const std::string& client);
  void on_disconnect(const std::string& client);
  void on_event(const std::string& client, const std::string& event, const List& args);
  void on_publish(const std::string& client, const Value& data);
  void on_bin(const std::string& client, const Value& data);
  // With the login on, a connect must carry {"token": TOKEN} with a valid session token.
  std::function<bool(const Value&)> accept_connect();
  void rebuild_receive_list();
  void start_transmitter();
  void stop_transmitter();
  Task<> transmitter(std::shared_ptr<TxTask> task, std::shared_ptr<TxTask> previous);
  Task<> join_transmitter(std::shared_ptr<TxTask> task);
  void transmit(const Value& data);
  void transmit_logged(const Value& data);
  // Hands what the module receives to the transmitter.
  void to_transmitter(const Value& data);

  // ---- routes (web_routes.cpp) ----
  Task<web::HttpResponse> route(const web::HttpRequest& req);
  Task<web::HttpResponse> page_index(const web::HttpRequest& req);
  // The login check of a form post: the user's name when it passes.
  Task<std::optional<std::string>> check_login_form(const web::HttpRequest& req);
  web::HttpResponse page_login();
  web::HttpResponse page_upload(const web::HttpRequest& req);
  web::HttpResponse page_download(const std::string& rel);
  web::HttpResponse page_static(const std::string& rel);
  web::HttpResponse render(const std::string& template_name, const Value& data);

  // ---- own commands ----
  void cmd_forward(const Value& data, const Value& rqst_id, const Value& client_id);
  void cmd_download_path(const Value& rqst_id, const Value& client_id);
  void cmd_download(const Value& data, const Value& rqst_id, const Value& client_id);

  Value opts_;  // the options as a mapping
  DataBroadcaster web_clients_{"web_clients"};
  web::WebClientRegistry registry_;
  web::WebLogin login_;
  std::unique_ptr<web::SocketIoServer> sio_;
  std::unique_ptr<web::HttpServer> http_;
  std::shared_ptr<TxTask> tx_;
  bool serving_ = false;
};

}  // namespace mv
