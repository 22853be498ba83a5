// Plain HTTP request and response records handed between the network code and the routes, so
// the routes need no Beast headers.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv::web {

struct HttpRequest {
  std::string method;                          // "GET", "POST", ...
  std::string target;                          // as sent: path and query
  std::string path;                            // percent-decoded path
  std::map<std::string, std::string> query;    // percent-decoded
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;                            // small bodies
  std::string body_file;                       // large bodies (uploads) spooled to this file

  std::string header(const std::string& lower_name) const {
    auto it = headers.find(lower_name);
    return it == headers.end() ? std::string() : it->second;
  }
  std::string param(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
  }
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::string file_path;  // when set, the file's content is the body
  std::vector<std::pair<std::string, std::string>> headers;

  static HttpResponse text(int status, std::string body, std::string type = "text/plain; charset=UTF-8") {
    HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(type);
    return r;
  }
};

// Percent-decoding ("+" stays "+" unless form_plus is set, then it is a blank).
std::string url_decode(std::string_view s, bool form_plus = false);
// "a=1&b=x%20y" -> {"a": "1", "b": "x y"}.
std::map<std::string, std::string> parse_query(std::string_view q);
// Splits a request target into decoded path and query.
void split_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query);
// Escapes text for HTML.
std::string html_escape(std::string_view s);

}  // namespace mv::web
