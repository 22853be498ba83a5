/*
 * Locates the parts of a multipart/form-data body by offset, without copying their content.
 * multipart_boundary takes the boundary from Content-Type through header_param, the tokenizer for
 * "key=value" lists. multipart_parse then walks the body from delimiter to delimiter, reads each
 * part's header block for its Content-Disposition name and filename, and records where the content
 * starts and how long it is.
 */
#include "web/multipart.hpp"

#include <algorithm>
#include <cctype>

namespace mv::web {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Value of `key=` in a header parameter list ("form-data; name="file"; filename="a.qdl"").
// Quoted values may hold ';' and backslash escapes.
std::optional<std::string> header_param(std::string_view h, std::string_view key) {
  // Walks the list token by token, skipping tokens without '=' such as "form-data"; names are
  // lower-cased before comparing, so key must be given in lower case.
  std::size_t i = 0;
  while (i < h.size()) {
    while (i < h.size() && (h[i] == ' ' || h[i] == ';' || h[i] == '\t')) ++i;
    std::size_t k0 = i;
    while (i < h.size() && h[i] != '=' && h[i] != ';') ++i;
    std::string name = lower(h.substr(k0, i - k0));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (i >= h.size() || h[i] == ';') continue;
    ++i;  // '='
    std::string value;
    if (i < h.size() && h[i] == '"') {
      ++i;
      bool closed = false;
      while (i < h.size()) {
        char c = h[i++];
        // A backslash takes the next character literally, so "a\"b" yields a"b.
        if (c == '\\' && i < h.size()) value.push_back(h[i++]);
        else if (c == '"') {
          closed = true;
          break;
        } else value.push_back(c);
      }
      // An unterminated quote ends the lookup with nothing, even when key would have come later.
      if (!closed) return std::nullopt;
    } else {
      std::size_t v0 = i;
      while (i < h.size() && h[i] != ';') ++i;
      value.assign(h.substr(v0, i - v0));
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    if (name == key) return value;
  }
  return std::nullopt;
}

}  // namespace

std::string multipart_boundary(std::string_view content_type) {
  if (lower(content_type).rfind("multipart/form-data", 0) != 0) return "";
  auto b = header_param(content_type, "boundary");
  // A missing or empty boundary, or one longer than 200 characters, is reported as none.
  if (!b || b->empty() || b->size() > 200) return "";
  return *b;
}

std::optional<std::vector<MultipartPart>> multipart_parse(std::string_view body, std::string_view boundary) {
  if (boundary.empty()) return std::nullopt;
  // Parts end at CRLF followed by the delimiter, so the CRLF before each delimiter is not part of
  // the content.
  const std::string delim = "--" + std::string(boundary);
  const std::string next = "\r\n" + delim;
  std::vector<MultipartPart> parts;
  // Any preamble before the first delimiter is skipped.
  std::size_t pos = body.find(delim);
  if (pos == std::string_view::npos) return std::nullopt;
  pos += delim.size();
  while (true) {
    // After a delimiter, "--" closes the body and CRLF starts another part; anything else fails. A
    // body whose first delimiter is the closing one gives an empty list.
    if (body.substr(pos, 2) == "--") return parts;  // closing delimiter
    if (body.substr(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
    std::size_t head_end = body.find("\r\n\r\n", pos);
    if (head_end == std::string_view::npos) return std::nullopt;
    MultipartPart part;
    std::string_view headers = body.substr(pos, head_end - pos);
    bool has_disposition = false;
    while (!headers.empty()) {
      std::size_t eol = headers.find("\r\n");
      std::string_view line = headers.substr(0, eol);
      std::size_t colon = line.find(':');
      if (colon != std::string_view::npos && lower(line.substr(0, colon)) == "content-disposition") {
        std::string_view v = line.substr(colon + 1);
        auto name = header_param(v, "name");
        // A Content-Disposition without name fails the whole body; when several such lines appear,
        // the last one wins.
        if (!name) return std::nullopt;
        part.name = *name;
        part.filename = header_param(v, "filename");
        has_disposition = true;
      }
      if (eol == std::string_view::npos) break;
      headers.remove_prefix(eol + 2);
    }
    if (!has_disposition) return std::nullopt;
    // Offsets count from the start of body. For "--B\r\nContent-Disposition: form-data;
    // name=\"a\"\r\n\r\nhi\r\n--B--", the header line spans 5..44, head_end is 45, the content
    // starts at 49, and the next "\r\n--B" at 51 gives size 2.
    part.offset = head_end + 4;
    std::size_t end = body.find(next, part.offset);
    if (end == std::string_view::npos) return std::nullopt;
    part.size = end - part.offset;
    parts.push_back(std::move(part));
    // The search continues right after the boundary; text after the closing "--" is ignored.
    pos = end + next.size();
  }
}

}  // namespace mv::web
