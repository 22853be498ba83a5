/*
 * Helpers that turn a request target into a decoded path and query map, plus HTML escaping for
 * response text. split_target cuts at the first '?', percent-decodes the path with '+' left as is,
 * and passes the rest to parse_query, which decodes keys and values in form style where '+'
 * becomes a blank.
 */
#include "web/http_types.hpp"

namespace mv::web {

namespace {
// Value of one hex digit in either case, or -1 for any other character.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string url_decode(std::string_view s, bool form_plus) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a complete escape is decoded; a '%' without two hex digits after it is copied
    // unchanged, so "%zz" and a trailing "%4" stay as written.
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else if (form_plus && s[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::map<std::string, std::string> parse_query(std::string_view q) {
  std::map<std::string, std::string> out;
  while (!q.empty()) {
    std::size_t amp = q.find('&');
    std::string_view part = q.substr(0, amp);
    std::size_t eq = part.find('=');
    if (!part.empty()) {
      // A part without '=' maps to an empty value, a repeated key keeps its last value, and empty
      // parts such as those from "a=1&&b=2" are skipped.
      if (eq == std::string_view::npos) out[url_decode(part, true)] = "";
      else out[url_decode(part.substr(0, eq), true)] = url_decode(part.substr(eq + 1), true);
    }
    if (amp == std::string_view::npos) break;
    q.remove_prefix(amp + 1);
  }
  return out;
}

void split_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query) {
  std::size_t qm = target.find('?');
  path = url_decode(target.substr(0, qm));
  query = qm == std::string_view::npos ? std::map<std::string, std::string>{} : parse_query(target.substr(qm + 1));
}

std::string html_escape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace mv::web
