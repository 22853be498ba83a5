// DBC tokenizer (see dbc_lex.hpp).
#include "formats/dbc_lex.hpp"

#include <array>

namespace mv::formats {

namespace {

enum class Cls : std::uint8_t { Word, Space, Newline, Quote, Punct };

// Every byte starts as Word and only the listed ones are reclassified, so '/', '+', '-', digits
// and bytes above 0x7F all continue a word; '@1+' therefore lexes as '@' followed by the word
// '1+'.
constexpr std::array<Cls, 256> make_classes() {
  std::array<Cls, 256> t{};
  for (auto& c : t) c = Cls::Word;
  t[' '] = t['\t'] = t['\r'] = t['\f'] = t['\v'] = Cls::Space;
  t['\n'] = Cls::Newline;
  t['"'] = Cls::Quote;
  for (unsigned char c : std::string_view(":|@()[],;")) t[c] = Cls::Punct;
  return t;
}
constexpr std::array<Cls, 256> kClass = make_classes();

}  // namespace

std::vector<DbcToken> dbc_tokenize(std::string_view text) {
  std::vector<DbcToken> toks;
  std::size_t line = 1;
  bool at_line_start = true;
  std::size_t i = 0;
  const std::size_t n = text.size();
  // Only the first token pushed after a newline is flagged as a line start; a string spanning
  // lines is tagged with its opening line.
  auto push = [&](DbcTok kind, std::string s, std::size_t tok_line) {
    toks.push_back(DbcToken{kind, std::move(s), tok_line, at_line_start});
    at_line_start = false;
  };
  while (i < n) {
    // The cast keeps bytes above 0x7F at indices 128..255 instead of negative values.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (kClass[c]) {
      case Cls::Space: ++i; break;
      case Cls::Newline:
        ++i;
        ++line;
        at_line_start = true;
        break;
      case Cls::Punct:
        push(DbcTok::Punct, std::string(1, static_cast<char>(c)), line);
        ++i;
        break;
      case Cls::Quote: {
        const std::size_t start_line = line;
        std::string s;
        ++i;
        while (i < n && text[i] != '"') {
          // Only backslash-quote is an escape; a backslash before any other byte stays in the
          // contents as written.
          if (text[i] == '\\' && i + 1 < n && text[i + 1] == '"') {
            s += '"';
            i += 2;
            continue;
          }
          if (text[i] == '\n') ++line;
          s += text[i++];
        }
        if (i < n) ++i;  // closing quote (an unterminated string ends the text)
        push(DbcTok::String, std::move(s), start_line);
        break;
      }
      case Cls::Word: {
        // A comment is recognised only where a token would begin: in 'a//b' the word loop carries
        // the slashes into the single word 'a//b'.
        if (c == '/' && i + 1 < n && text[i + 1] == '/') {  // comment to the end of the line
          while (i < n && text[i] != '\n') ++i;
          break;
        }
        const std::size_t b = i;
        while (i < n && kClass[static_cast<unsigned char>(text[i])] == Cls::Word) ++i;
        push(DbcTok::Word, std::string(text.substr(b, i - b)), line);
        break;
      }
    }
  }
  return toks;
}

}  // namespace mv::formats
