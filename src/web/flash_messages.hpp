// One-shot messages for the next page a browser loads (the upload form shows them): kept in a
// cookie between a redirect and the page, then cleared. The texts come back from the browser,
// so a page writes them HTML-escaped and only a bounded number of them is read.
#pragma once

#include <string>
#include <vector>

#include "web/http_types.hpp"

namespace mv::web {

inline constexpr const char* kFlashCookie = "mv_flash";

// The messages the request carries (oldest first); none without the cookie.
std::vector<std::string> flash_pending(const HttpRequest& req);
// Stores `messages` for the next page (replacing what the browser held); an empty list clears it.
void flash_store(HttpResponse& res, const std::vector<std::string>& messages);
// The messages as an HTML list ("" for none).
std::string flash_html(const std::vector<std::string>& messages);

}  // namespace mv::web
