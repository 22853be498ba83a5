/*
 * Converts between JSON text and Value in both directions, and provides the Base64 codec used for
 * byte values. Parsing feeds nlohmann's SAX events into ValueSax, which builds the Value tree in
 * place through a stack of pointers to the containers still open. json_parse turns a rejected
 * parse into JsonError. Dumping walks a Value recursively in dump_into, where JsonStyle chooses
 * line breaks, indentation, separators, key order and ASCII escaping. The file helpers wrap both
 * directions with the program's file form and with error messages that name the file.
 */
#include "core/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/file_io.hpp"
#include "core/num_cast.hpp"

namespace mv {

namespace {

// Builds a Value directly from parser events, without an intermediate JSON tree.
class ValueSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  // Root of the parsed document, set by the first value that arrives while no container is open.
  Value result;

  // Sixteen levels of nesting fit before the stack reallocates; deeper input still works.
  ValueSax() { stack_.reserve(16); }

  bool null() override { return put(Value()); }
  bool boolean(bool b) override { return put(Value(b)); }
  bool number_integer(number_integer_t i) override { return put(Value(static_cast<std::int64_t>(i))); }
  bool number_unsigned(number_unsigned_t u) override {
    // Unsigned values above INT64_MAX cannot be held as Int, so they are stored as Double and may
    // lose low digits; smaller ones stay exact integers.
    if (u > static_cast<number_unsigned_t>(INT64_MAX)) return put(Value(static_cast<double>(u)));
    return put(Value(static_cast<std::int64_t>(u)));
  }
  // The raw number text is ignored; only the parsed double is kept.
  bool number_float(number_float_t f, const string_t&) override { return put(Value(f)); }
  bool string(string_t& s) override { return put(Value(std::move(s))); }
  // Binary events become null.
  bool binary(binary_t&) override { return put(Value()); }
  bool start_object(std::size_t) override {
    // The new container is placed in its parent first, then its address is pushed so later events
    // fill it; the parent gets no other entries until this container's end event pops it.
    stack_.push_back(put_ref(Value(Dict{})));
    return true;
  }
  bool key(string_t& k) override {
    // The key is held until the next value event, which put_ref stores under it in the open
    // object.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override {
    // Popping hands control back to the parent; the finished container is already in place.
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    stack_.push_back(put_ref(Value(List{})));
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  // Records the library's message and byte position; returning false makes sax_parse stop and
  // report failure.
  bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
    error = ex.what();
    error_pos = pos;
    return false;
  }

  std::string error;
  std::size_t error_pos = 0;

 private:
  bool put(Value v) {
    put_ref(std::move(v));
    return true;
  }
  // Makes v the root when no container is open, otherwise appends it to the open list or stores it
  // under key_ in the open object, and returns where it now lives so start_object and start_array
  // can push it.
  Value* put_ref(Value v) {
    if (stack_.empty()) {
      result = std::move(v);
      return &result;
    }
    Value* top = stack_.back();
    if (top->is_list()) {
      top->as_list().push_back(std::move(v));
      return &top->as_list().back();
    }
    return &top->as_dict().set(key_, std::move(v));
  }
  // Pointers to the containers still open, innermost last.
  std::vector<Value*> stack_;
  std::string key_;
};

// Appends `s` as a JSON string: runs of characters that need no escape go in with one append.
void dump_string(std::string& out, std::string_view s, bool ensure_ascii) {
  static const char* hex = "0123456789abcdef";
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  std::size_t run = 0;  // start of the pending plain run
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    // Printable ASCII other than quote and backslash extends the plain run, and so does every byte
    // from 0x80 up when ensure_ascii is off; anything else first flushes the run.
    if (c >= 0x20 && c != '"' && c != '\\' && (c < 0x80 || !ensure_ascii)) continue;
    out.append(s.data() + run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else {
          // Decode one UTF-8 sequence and write it as \u escapes (surrogate pair above U+FFFF).
          std::uint32_t cp = 0;
          int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
          cp = c & (0x3F >> extra);
          // The loop moves i past the continuation bytes it consumes and stops at the end of s.
          for (int k = 0; k < extra && i + 1 < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F);
          auto esc = [&](std::uint32_t u) {
            char b[6] = {'\\', 'u', hex[(u >> 12) & 15], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
            out.append(b, sizeof b);
          };
          if (cp >= 0x10000) {
            cp -= 0x10000;
            esc(0xD800 + (cp >> 10));
            esc(0xDC00 + (cp & 0x3FF));
          } else {
            esc(cp);
          }
        }
    }
    // The next plain run starts after the last byte consumed.
    run = i + 1;
  }
  // Flushes the trailing run, which is the whole string when nothing needed escaping.
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

void dump_int(std::string& out, std::int64_t i) {
  // 24 bytes hold any int64 in decimal (at most 20 characters with the sign).
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, i);
  out.append(buf, res.ptr);
}

void dump_number(std::string& out, double d) {
  // JSON has no NaN or infinity, so those are written as null.
  if (std::isfinite(d)) append_double(out, d);
  else out += "null";
}

void newline(std::string& out, const JsonStyle& st, int level) {
  // One-line styles get no breaks; with indent 4 at level 2 the break is followed by 8 blanks.
  if (st.indent < 0) return;
  out += '\n';
  out.append(static_cast<std::size_t>(st.indent) * level, ' ');
}

void dump_into(std::string& out, const Value& v, const JsonStyle& st, int level) {
  // Separators by style: the one-line default gives ", " and ": ", indented gives "," and ": "
  // since a line break follows, and compact gives "," and ":".
  const char* item_sep = (st.indent < 0 && !st.compact) ? ", " : ",";
  const char* key_sep = st.compact ? ":" : ": ";
  switch (v.kind()) {
    case Value::Kind::Null: out += "null"; break;
    case Value::Kind::Bool: out += v.as_bool() ? "true" : "false"; break;
    case Value::Kind::Int: dump_int(out, v.as_int()); break;
    case Value::Kind::Double: dump_number(out, v.as_double()); break;
    case Value::Kind::String: dump_string(out, v.as_string(), st.ensure_ascii); break;
    case Value::Kind::Bytes: {
      const auto& b = v.as_bytes();
      // Bytes are written as a string with the BASE64B prefix; Base64 text is plain ASCII, so it
      // needs no escaping.
      dump_string(out, "BASE64B" + base64_encode(b.data(), b.size()), false);
      break;
    }
    case Value::Kind::List:
    case Value::Kind::Array: {
      std::size_t n = v.is_list() ? v.as_list().size() : v.as_array().size();
      // Empty containers stay on one line even in indented styles.
      if (n == 0) {
        out += "[]";
        break;
      }
      out += '[';
      for (std::size_t i = 0; i < n; ++i) {
        if (i) out += item_sep;
        // Each element starts on its own line one level deeper; the closing bracket goes back to
        // the container's level.
        newline(out, st, level + 1);
        if (v.is_list()) {
          dump_into(out, v.as_list()[i], st, level + 1);
        } else {
          const NumArray& a = v.as_array();
          // Bool arrays print true/false, and other non-float types print as exact integers when
          // the element fits int64; anything else goes through dump_number.
          bool integral = a.type != ElemType::F64 && a.type != ElemType::F32;
          if (a.type == ElemType::Bool) out += a.at(i) != 0 ? "true" : "false";
          else if (auto whole = integral ? checked_int<std::int64_t>(a.at(i)) : std::nullopt) dump_int(out, *whole);
          else dump_number(out, a.at(i));  // floats, and unsigned 64-bit values past the int64 range
        }
      }
      newline(out, st, level);
      out += ']';
      break;
    }
    case Value::Kind::Dict: {
      const Dict& d = v.as_dict();
      if (d.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      auto entry = [&](const Dict::Entry& e) {
        if (!first) out += item_sep;
        first = false;
        newline(out, st, level + 1);
        dump_string(out, e.first, st.ensure_ascii);
        out += key_sep;
        dump_into(out, e.second, st, level + 1);
      };
      if (st.sort_keys) {
        // Sorting pointers orders the output by byte-wise key comparison without copying or
        // reordering the Dict itself.
        std::vector<const Dict::Entry*> entries;
        entries.reserve(d.size());
        for (const auto& e : d) entries.push_back(&e);
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* e : entries) entry(*e);
      } else {
        for (const auto& e : d) entry(e);
      }
      newline(out, st, level);
      out += '}';
      break;
    }
  }
}

}  // namespace

Value json_parse(std::string_view text) {
  ValueSax sax;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
  // Uses a generic message when the failure came without a parse_error event.
  if (!ok) throw JsonError(sax.error.empty() ? "invalid JSON" : sax.error);
  return std::move(sax.result);
}

std::string json_dump(const Value& v, const JsonStyle& style) {
  std::string out;
  out.reserve(128);
  dump_into(out, v, style, 0);
  return out;
}

// Writes straight into the caller's buffer and keeps whatever it already holds.
void json_dump_append(std::string& out, const Value& v, const JsonStyle& style) { dump_into(out, v, style, 0); }

// Indent 4, keys sorted, non-ASCII unescaped, compact separators off.
std::string json_dump_file_form(const Value& v) { return json_dump(v, JsonStyle{4, true, false}); }

Value json_load_file(const std::filesystem::path& path) {
  std::string text;
  if (!read_text_file(path, text)) throw JsonError(path.string() + ": cannot read file");
  try {
    return json_parse(text);
  } catch (const JsonError& e) {
    throw JsonError(path.string() + ": " + e.what());
  }
}

void json_store_file(const std::filesystem::path& path, const Value& v) {
  // The stored file ends with a newline.
  write_file_atomic(path, json_dump_file_form(v) + "\n");
}

std::string base64_encode(const std::uint8_t* data, std::size_t n) {
  static const char* tbl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // The output has four characters per started group of three bytes, e.g. 4 bytes reserve 8.
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  // Each whole three-byte group maps to four characters of six bits each.
  for (; i + 2 < n; i += 3) {
    std::uint32_t x = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += tbl[x >> 18];
    out += tbl[(x >> 12) & 63];
    out += tbl[(x >> 6) & 63];
    out += tbl[x & 63];
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three characters and
  // "="; e.g. "Ma" encodes as TWE=. Empty input gives an empty string.
  if (i + 1 == n) {
    std::uint32_t x = data[i] << 16;
    out += tbl[x >> 18];
    out += tbl[(x >> 12) & 63];
    out += "==";
  } else if (i + 2 == n) {
    std::uint32_t x = (data[i] << 16) | (data[i + 1] << 8);
    out += tbl[x >> 18];
    out += tbl[(x >> 12) & 63];
    out += tbl[(x >> 6) & 63];
    out += '=';
  }
  return out;
}

bool base64_decode(std::string_view text, Bytes& out) {
  auto val = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.clear();
  // Only padded input is accepted, so the length must be a multiple of four; empty text decodes to
  // nothing and returns true.
  if (text.size() % 4 != 0) return false;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    int a = val(text[i]), b = val(text[i + 1]);
    if (a < 0 || b < 0) return false;
    // Padding is only recognised in the last group, and an '=' anywhere else fails val and returns
    // false; TWE= gives two bytes, TQ== gives one.
    bool last = i + 4 == text.size();
    bool pad2 = last && text[i + 2] == '=' && text[i + 3] == '=';
    bool pad1 = last && !pad2 && text[i + 3] == '=';
    int c = pad2 ? 0 : val(text[i + 2]);
    int d = (pad1 || pad2) ? 0 : val(text[i + 3]);
    // On false, out keeps the bytes of the groups decoded before the bad one.
    if (c < 0 || d < 0) return false;
    std::uint32_t x = (a << 18) | (b << 12) | (c << 6) | d;
    out.push_back(static_cast<std::uint8_t>(x >> 16));
    if (!pad2) out.push_back(static_cast<std::uint8_t>((x >> 8) & 255));
    if (!pad1 && !pad2) out.push_back(static_cast<std::uint8_t>(x & 255));
  }
  return true;
}

}  // namespace mv
