/*
 * Carries short notices to the next page through the mv_flash cookie. flash_store joins the
 * percent-encoded texts with '|', flash_pending splits and decodes them from the request, and
 * flash_html renders them escaped.
 */
#include "web/flash_messages.hpp"

#include <string_view>

#include <fmt/format.h>

namespace mv::web {

namespace {

// Reading stops after 8 kept messages, and a decoded text over 200 bytes is skipped.
constexpr std::size_t kMaxMessages = 8;
constexpr std::size_t kMaxMessageSize = 200;

// Percent-encodes everything but letters and digits, so '|' separates messages and the value
// is a valid cookie value.
std::string encode(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    // Example: "a b|c" becomes "a%20b%7Cc", so a '|' inside a text never splits it.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) out += static_cast<char>(c);
    else out += fmt::format("%{:02X}", c);
  }
  return out;
}

// The value of one cookie in a "Cookie:" header ("a=1; mv_flash=x").
std::string_view cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
  }
  return {};
}

}  // namespace

std::vector<std::string> flash_pending(const HttpRequest& req) {
  const std::string header = req.header("cookie");
  std::string_view v = cookie_value(header, kFlashCookie);
  std::vector<std::string> out;
  while (!v.empty() && out.size() < kMaxMessages) {
    const std::size_t bar = v.find('|');
    std::string text = url_decode(v.substr(0, bar));
    // Empty or overlong parts are dropped without counting towards the limit of 8.
    if (!text.empty() && text.size() <= kMaxMessageSize) out.push_back(std::move(text));
    v = bar == std::string_view::npos ? std::string_view() : v.substr(bar + 1);
  }
  return out;
}

void flash_store(HttpResponse& res, const std::vector<std::string>& messages) {
  std::string value;
  for (const auto& m : messages) {
    if (!value.empty()) value += '|';
    value += encode(m);
  }
  // An empty list sends Max-Age=0, which makes the browser drop the cookie.
  const char* age = messages.empty() ? "; Max-Age=0" : "";
  res.headers.emplace_back("Set-Cookie",
                           fmt::format("{}={}; Path=/; HttpOnly; SameSite=Strict{}", kFlashCookie, value, age));
}

std::string flash_html(const std::vector<std::string>& messages) {
  if (messages.empty()) return "";
  std::string out = "<ul class=flashes>";
  for (const auto& m : messages) out += "<li>" + html_escape(m) + "</li>";
  return out + "</ul>";
}

}  // namespace mv::web
