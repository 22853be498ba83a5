// DBC tokenizer: words, double-quoted strings (with \" escapes, may span lines), punctuation
// ": | @ ( ) [ ] , ;". "//" comments are skipped. Each token keeps its 1-based line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::formats {

enum class DbcTok : std::uint8_t { Word, String, Punct };

struct DbcToken {
  DbcTok kind = DbcTok::Word;
  std::string text;  // a string's contents without quotes; punctuation as one character
  std::size_t line = 1;
  bool line_start = false;  // first token of its line
};

std::vector<DbcToken> dbc_tokenize(std::string_view text);

}  // namespace mv::formats
