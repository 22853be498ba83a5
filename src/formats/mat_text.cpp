/*
 * Converts between lists of texts and column-major character matrices, counting in characters
 * rather than bytes. encode_char_matrix splits each text with split_chars_utf8, pads every row
 * with blanks to the longest text and interleaves the rows column by column. char_matrix_rows does
 * the reverse from a list holding one string per character, which split_chars_utf8 or
 * split_chars_utf16 build from stored units. An invalid UTF-8 byte or a lone surrogate becomes one
 * REPLACEMENT character, so each character still fills exactly one cell.
 */
#include "formats/mat_text.hpp"

#include <algorithm>

namespace mv::formats {
namespace {

constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not valid.
std::size_t utf8_seq_len(const std::uint8_t* s, std::size_t n) {
  // Precondition n >= 1, because s[0] is read before any check; n is the number of bytes left from
  // s.
  std::uint8_t c = s[0];
  std::size_t len;
  std::uint32_t cp;
  if (c < 0x80) return 1;
  // The lead byte sets the sequence length and the top payload bits; a stray continuation byte
  // (10xxxxxx) or a lead of 11111xxx falls through to 0.
  if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07;
  else return 0;
  // A sequence cut off by the end of the buffer is invalid, so only its lead byte is replaced and
  // scanning resumes at the next byte.
  if (len > n) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  // Rejects overlong forms, e.g. C0 80 decodes to 0, which is below min_cp[2] = 0x80; also rejects
  // surrogates and anything above U+10FFFF.
  static constexpr std::uint32_t min_cp[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_cp[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Encodes one code point at or below 0x10FFFF without checking it; e.g. 0xE9 gives 0xC0|3 = C3,
// then 0x80|0x29 = A9.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Tests only single bytes; a multi-byte character never ends in one of these, since its last byte
// is at least 0x80.
bool is_trailing_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

// Every step consumes a whole valid sequence or a single bad byte, e.g. bytes 41 FF 42 give "A",
// REPLACEMENT, "B".
std::vector<std::string> split_chars_utf8(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> chars;
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t len = utf8_seq_len(bytes.data() + i, bytes.size() - i);
    if (len == 0) {
      chars.emplace_back(REPLACEMENT);
      ++i;
    } else {
      chars.emplace_back(reinterpret_cast<const char*>(bytes.data() + i), len);
      i += len;
    }
  }
  return chars;
}

std::vector<std::string> split_chars_utf16(std::span<const std::uint16_t> units) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < units.size(); ++i) {
    std::uint32_t u = units[i];
    std::string c;
    // A high surrogate joins only when the next unit is a low surrogate, e.g. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the low unit.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      append_utf8(c, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      c = REPLACEMENT;
    } else {
      append_utf8(c, u);
    }
    chars.push_back(std::move(c));
  }
  return chars;
}

CharMatrix encode_char_matrix(const std::vector<std::string>& texts) {
  std::vector<std::vector<std::string>> split;
  split.reserve(texts.size());
  std::size_t cols = 0;
  for (const auto& t : texts) {
    split.push_back(split_chars_utf8({reinterpret_cast<const std::uint8_t*>(t.data()), t.size()}));
    cols = std::max(cols, split.back().size());
  }
  CharMatrix m;
  // cols is 0 when there are no texts or all of them are empty; rows also stays 0 in that case.
  if (cols == 0) return m;  // all texts empty: 0 x 0
  m.rows = texts.size();
  m.cols = cols;
  std::size_t bytes = 0;
  // An estimate for reserve: each text's own bytes plus two bytes for each column slot.
  for (const auto& t : texts) bytes += t.size() + 2 * cols;
  m.utf8.reserve(bytes);
  // Column-major order, e.g. texts "ab" and "c" give cols 2 and utf8 "acb " (column 0 is a,c and
  // column 1 is b and a blank).
  for (std::size_t c = 0; c < cols; ++c)
    for (std::size_t r = 0; r < m.rows; ++r) {
      if (c < split[r].size()) m.utf8 += split[r][c];
      else m.utf8 += ' ';
    }
  return m;
}

std::vector<std::string> char_matrix_rows(const std::vector<std::string>& chars, std::size_t rows, std::size_t cols) {
  std::vector<std::string> out(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    std::string& s = out[r];
    for (std::size_t c = 0; c < cols; ++c) {
      // Column-major index, e.g. rows 2, r 1, c 1 gives k 3.
      std::size_t k = r + c * rows;
      s += k < chars.size() ? chars[k] : std::string(" ");
    }
    while (!s.empty() && is_trailing_space(s.back())) s.pop_back();
  }
  return out;
}

}  // namespace mv::formats
