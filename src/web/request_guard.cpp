/*
 * Decides from the Host and Origin headers whether a request may pass, comparing lower-cased
 * values as plain "host:port" text.
 */
#include "web/request_guard.hpp"

#include <algorithm>
#include <cctype>

namespace mv::web {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Exact text match including the port: with port 5100, "localhost:5100" passes but "localhost"
// without a port does not.
bool is_local_host(const std::string& host_port, int port) {
  const std::string p = ":" + std::to_string(port);
  for (const char* name : {"localhost", "127.0.0.1", "[::1]"})
    if (host_port == std::string(name) + p) return true;
  return false;
}

// "http://host:port" -> "host:port"; empty when the text is not an http(s) origin.
std::string origin_host(const std::string& origin) {
  for (const char* scheme : {"http://", "https://"}) {
    std::string s(scheme);
    if (origin.compare(0, s.size(), s) == 0) {
      std::string rest = origin.substr(s.size());
      // An origin with a path, or with only a scheme, gives an empty result, which never matches a
      // local name or a non-empty Host.
      if (rest.empty() || rest.find('/') != std::string::npos) return "";
      return rest;
    }
  }
  return "";
}

}  // namespace

std::string check_origin_host(const HttpRequest& req, const OriginPolicy& policy) {
  const std::string host = lower(req.header("host"));
  auto it = req.headers.find("origin");
  const bool has_origin = it != req.headers.end();
  const std::string ohost = has_origin ? lower(origin_host(it->second)) : "";
  if (policy.local_only) {
    if (!is_local_host(host, policy.port)) return "host not allowed";
    if (has_origin && !is_local_host(ohost, policy.port)) return "origin not allowed";
    return "";
  }
  if (host.empty()) return "host missing";
  // Without local_only, the Origin's host:port must equal the Host header exactly; requests
  // without an Origin pass.
  if (has_origin && ohost != host) return "origin not allowed";
  return "";
}

}  // namespace mv::web
