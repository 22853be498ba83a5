/*
 * Builds the settings dictionary from fixed defaults, with the network ports taken from the
 * command-line options, and lets a file dictionary overlay it key by key. Every access takes the
 * one mutex, so a reader never sees half of an update. CONFIG() holds the single instance, built
 * on its first call.
 */
#include "core/config.hpp"

namespace mv {

Config::Config(const Options& o) {
  values_ = Dict{
      {"CORE_USE_MULTIPROCESS", false},
      {"UDP_SERVER_HOST", "0.0.0.0"},
      {"UDP_SERVER_PORT", o.integer("udp_port")},
      {"TCP_SERVER_HOST", "0.0.0.0"},
      {"TCP_SERVER_PORT", o.integer("tcp_server_port")},
      {"MONGO_SERVER_HOST", "127.0.0.1"},
      {"MONGO_SERVER_PORT", 27017},
      {"MQTT_SERVER_HOST", "127.0.0.1"},
      {"MQTT_SERVER_PORT", 1883},
      {"MQTT_SERVER_LOGIN", List{}},
      {"MQTT_SERVER_CERT", ""},
      {"WS_SERVER_HOST", "0.0.0.0"},
      {"WS_SERVER_PORT", o.integer("ws_server_port")},
      {"WS_SERVER_CREDENTIAL_USER", ""},
      {"WS_SERVER_CREDENTIAL_PASSWORD", ""},
      {"WS_SERVER_OUT_HOST", "0.0.0.0"},
      {"WS_SERVER_OUT_PORT", o.integer("ws_server_out_port")},
      {"WS_SERVER_OUT_CREDENTIAL_USER", ""},
      {"WS_SERVER_OUT_CREDENTIAL_PASSWORD", ""},
      {"WS_SERVER_TOPIC_HOST", "0.0.0.0"},
      {"WS_SERVER_TOPIC_PORT", o.integer("ws_server_topic_port")},
      {"WS_SERVER_TOPIC_CREDENTIAL_USER", ""},
      {"WS_SERVER_TOPIC_CREDENTIAL_PASSWORD", ""},
      {"WS_SERVER_TOPIC_REMOTE_HOST", ""},
      {"WS_SERVER_TOPIC_REMOTE_PORT", 5204},
      {"ODBC_CONNECTION_STRING", "DSN=SQLiteTest;"},
      // Host of an online geomagnetic-model service; empty: the built-in model answers.
      {"GEOMAG_SERVICE_HOST", ""},
  };
}

void Config::update(const Value& file_dict) {
  // A file whose top level is not a dict, such as a JSON list, is ignored entirely and the current
  // values stay.
  if (!file_dict.is_dict()) return;
  std::lock_guard lk(mu_);
  // The overlay is shallow: a nested dict in the file replaces the old value whole, and keys that
  // are not among the defaults are added.
  for (const auto& [k, v] : file_dict.as_dict()) values_.as_dict().set(k, v);
}

Value Config::get(std::string_view key) const {
  std::lock_guard lk(mu_);
  const Value* v = values_.get(key);
  // Returns a copy, so a caller never holds a reference into values_ after the lock is released.
  return v ? *v : Value();
}

Value Config::to_dict() const {
  std::lock_guard lk(mu_);
  return values_;
}

Config& CONFIG() {
  static Config c(get_opt(command_line_args(), {.quiet = true}));
  return c;
}

}  // namespace mv
