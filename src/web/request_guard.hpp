// Which requests the server accepts by their Host and Origin headers. A web page from another
// site open in the same browser must not drive the program (cross-site WebSocket hijacking,
// cross-site form posts), and a foreign host name resolving to this machine must not reach it
// (DNS rebinding).
#pragma once

#include <string>

#include "web/http_types.hpp"

namespace mv::web {

struct OriginPolicy {
  int port = 5100;
  // Serving this machine only: Host and Origin must name localhost, 127.0.0.1 or [::1] with our
  // port. Otherwise (listening on all interfaces) an Origin must name the host of the request.
  bool local_only = true;
};

// Empty when the request may pass; otherwise the reason for refusing it.
std::string check_origin_host(const HttpRequest& req, const OriginPolicy& policy);

}  // namespace mv::web
