// JSON text <-> Value.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/value.hpp"

namespace mv {

struct JsonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses JSON text; object key order is kept. Throws JsonError with the position on bad input.
Value json_parse(std::string_view text);

struct JsonStyle {
  int indent = -1;  // < 0: one line; otherwise blanks per level
  bool sort_keys = false;
  bool ensure_ascii = false;  // escape non-ASCII as \uXXXX
  bool compact = false;       // one line without blanks after "," and ":" (wire form)
};

// The wire form: one line, no blanks, non-ASCII unescaped.
inline constexpr JsonStyle kJsonCompact{-1, false, false, true};

// Serialises a value. NaN and infinities become null; numeric arrays become lists of numbers;
// bytes become "BASE64B" + Base64 text.
std::string json_dump(const Value& v, const JsonStyle& style = {});
// Same, appended to `out` (for a caller that puts a prefix in front).
void json_dump_append(std::string& out, const Value& v, const JsonStyle& style = {});

// The program's file form: UTF-8, 4-blank indent, keys sorted, non-ASCII unescaped.
std::string json_dump_file_form(const Value& v);

// Reads and parses a JSON file. Throws JsonError naming the file on unreadable or bad content.
Value json_load_file(const std::filesystem::path& path);
// Writes a JSON file in the file form, atomically (temporary file + rename).
void json_store_file(const std::filesystem::path& path, const Value& v);

std::string base64_encode(const std::uint8_t* data, std::size_t n);
// Decodes standard Base64; returns false on bad input.
bool base64_decode(std::string_view text, Bytes& out);

}  // namespace mv
