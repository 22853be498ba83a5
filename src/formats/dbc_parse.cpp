// DBC parser: keyword dispatch over the token stream; references (VAL_, SIG_VALTYPE_) are
// resolved after the whole file is read, so statement order does not matter.
#include "formats/dbc_parse.hpp"

#include <charconv>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "formats/dbc_lex.hpp"

namespace mv::formats {

namespace {

// Words found here start statements; word() refuses them, so a keyword is never taken as a
// message, signal or node name.
const std::set<std::string_view>& keywords() {
  static const std::set<std::string_view> k = {
      "VERSION",      "NS_",           "BS_",         "BU_",         "BO_",          "SG_",
      "CM_",          "BA_DEF_",       "BA_DEF_DEF_", "BA_",         "VAL_",         "VAL_TABLE_",
      "SIG_VALTYPE_", "BO_TX_BU_",     "SG_MUL_VAL_", "EV_",         "ENVVAR_DATA_", "SGTYPE_",
      "SGTYPE_VAL_",  "SIG_TYPE_REF_", "SIG_GROUP_",  "BA_DEF_REL_", "BA_REL_",      "BA_DEF_DEF_REL_",
      "BU_SG_REL_",   "BU_EV_REL_",    "BU_BO_REL_",  "CAT_DEF_",    "CAT_",         "FILTER",
      "EV_DATA_"};
  return k;
}

// from_chars accepts no leading '+', so one is stripped first. The whole token must be consumed,
// so '12abc' fails, and for an unsigned target '-1' fails too.
template <typename T> bool parse_num(std::string_view s, T& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

struct ValPending {
  std::uint32_t id;
  std::string sig;
  std::map<std::int64_t, std::string> table;
  std::size_t line;
};
struct TypePending {
  std::uint32_t id;
  std::string sig;
  int type;
  std::size_t line;
};

class Parser {
 public:
  explicit Parser(std::vector<DbcToken> toks) : t_(std::move(toks)) {}

  // Tokens before the first keyword, and stray ones between statements, are stepped over one at a
  // time. A text with no keyword at all returns with ok still false and an empty database.
  DbcParseResult run() {
    while (i_ < t_.size()) {
      const DbcToken& tk = t_[i_];
      if (tk.kind != DbcTok::Word || !keywords().contains(tk.text)) {
        ++i_;
        continue;
      }
      res_.ok = true;
      const std::string kw = tk.text;
      const std::size_t line = tk.line;
      ++i_;
      bool good = true;
      if (kw == "BO_") good = message(line);
      else if (kw == "SG_") good = signal(line);
      else if (kw == "VAL_") good = value_table(line);
      else if (kw == "SIG_VALTYPE_") good = value_type(line);
      else if (kw == "NS_") skip_ns();
      else if (kw == "BS_" || kw == "BU_" || kw == "VERSION") continue;  // their words are skipped
      else skip_statement();
      // Tokens already consumed by the failed reader stay consumed; resync then moves on to the
      // next keyword that begins a line.
      if (!good) {
        problem(line, fmt::format("damaged {} statement skipped", kw));
        resync();
      }
    }
    resolve();
    return std::move(res_);
  }

 private:
  const DbcToken* peek() const { return i_ < t_.size() ? &t_[i_] : nullptr; }
  bool is_keyword(const DbcToken& tk) const { return tk.kind == DbcTok::Word && keywords().contains(tk.text); }
  bool punct(char c) {
    const DbcToken* tk = peek();
    if (!tk || tk->kind != DbcTok::Punct || tk->text[0] != c) return false;
    ++i_;
    return true;
  }
  const std::string* word() {
    const DbcToken* tk = peek();
    if (!tk || tk->kind != DbcTok::Word || is_keyword(*tk)) return nullptr;
    ++i_;
    return &tk->text;
  }
  const std::string* string_tok() {
    const DbcToken* tk = peek();
    if (!tk || tk->kind != DbcTok::String) return nullptr;
    ++i_;
    return &tk->text;
  }
  template <typename T> bool number(T& out) {
    const std::string* w = word();
    return w && parse_num(*w, out);
  }
  void problem(std::size_t line, std::string text) { res_.problems.push_back({line, std::move(text)}); }

  // Up to the ";" of the statement, or the next keyword starting a line when ";" is missing.
  void skip_statement() {
    while (const DbcToken* tk = peek()) {
      if (tk->kind == DbcTok::Punct && tk->text[0] == ';') {
        ++i_;
        return;
      }
      // The keyword is left unread so the main loop dispatches it; a keyword in the middle of a
      // line is passed over as part of the statement.
      if (tk->line_start && is_keyword(*tk)) return;
      ++i_;
    }
  }
  // Unlike skip_statement, a ';' does not stop the scan; only a line-starting keyword does, and it
  // is left unread.
  void resync() {
    while (const DbcToken* tk = peek()) {
      if (is_keyword(*tk) && tk->line_start) return;
      ++i_;
    }
  }
  // The NS_ block lists keywords as bare words; it ends at BS_ (or BU_/BO_ when BS_ is missing).
  void skip_ns() {
    punct(':');
    while (const DbcToken* tk = peek()) {
      // These three names end the block wherever they sit on a line, and they are left unread for
      // the main loop.
      if (tk->kind == DbcTok::Word && (tk->text == "BS_" || tk->text == "BU_" || tk->text == "BO_")) return;
      ++i_;
    }
  }

  bool message(std::size_t line) {
    std::uint32_t raw = 0, size = 0;
    const std::string* name = nullptr;
    // current_ is cleared on failure so the SG_ lines that follow are reported as outside a
    // message instead of joining the previous one.
    if (!number(raw) || !(name = word()) || !punct(':') || !number(size)) {
      current_ = nullptr;
      return false;
    }
    const std::string* tx = word();
    // Signals of this pseudo-message collect in sink_, which is never added to the result, so they
    // are checked for syntax and then dropped.
    if (*name == "VECTOR__INDEPENDENT_SIG_MSG") {  // pseudo-message of unassigned signals
      current_ = &sink_;
      sink_.signals.clear();
      return true;
    }
    DbcMessage m;
    m.raw_id = raw;
    // Raw 0x80000123 gives can_id 0x123, extended; raw 0x800 without bit 31 gives can_id 0x800 and
    // is forced to extended below with a problem noted. raw_id keeps the written value, and VAL_
    // and SIG_VALTYPE_ are matched against it.
    m.can_id = raw & 0x1FFFFFFFu;
    m.extended = (raw & 0x80000000u) != 0;
    if (!m.extended && m.can_id > 0x7FF) {
      m.extended = true;
      problem(line,
              fmt::format("message {} id {} above 0x7FF without the extended flag: taken as extended", *name, raw));
    }
    m.name = *name;
    m.size = size;
    if (tx && *tx != "Vector__XXX" && *tx != "XXX") m.transmitter = *tx;
    res_.db.messages.push_back(std::move(m));
    current_ = &res_.db.messages.back();
    return true;
  }

  bool signal(std::size_t line) {
    DbcSignal s;
    const std::string* name = word();
    if (!name) return false;
    s.name = *name;
    // The optional word before ':' is the multiplex indicator: 'M' marks the switch, 'm3' a signal
    // selected by switch value 3, 'm3M' the same and also a switch. A lone 'm' or any other word
    // fails the statement.
    if (const std::string* mux = word()) {
      if (*mux == "M") s.mux = DbcMux::Switch;
      else if (mux->size() >= 2 && (*mux)[0] == 'm') {
        std::string_view v(*mux);
        v.remove_prefix(1);
        if (v.back() == 'M') v.remove_suffix(1);  // also a switch itself (extended multiplexing)
        if (!parse_num(v, s.mux_value)) return false;
        s.mux = DbcMux::Multiplexed;
      } else {
        return false;
      }
    }
    std::string order;
    if (!punct(':') || !number(s.start) || !punct('|') || !number(s.length) || !punct('@')) return false;
    const std::string* os = word();
    if (!os) return false;
    order = *os;
    // '@1+' arrives as the single word '1+', since '+' and '-' are word bytes; '@1 +' arrives as
    // two words, which are joined here.
    if (order.size() == 1) {  // "@1 +" written with a blank
      const std::string* sg = word();
      if (!sg) return false;
      order += *sg;
    }
    if (order.size() != 2 || (order[0] != '0' && order[0] != '1') || (order[1] != '+' && order[1] != '-')) {
      problem(line, fmt::format("signal {}: unsupported byte order/sign '{}'", s.name, order));
      return false;
    }
    s.order = order[0] == '1' ? DbcByteOrder::Intel : DbcByteOrder::Motorola;
    s.is_signed = order[1] == '-';
    if (!punct('(') || !number(s.factor) || !punct(',') || !number(s.offset) || !punct(')')) return false;
    if (!punct('[') || !number(s.minimum) || !punct('|') || !number(s.maximum) || !punct(']')) return false;
    const std::string* unit = string_tok();
    if (!unit) return false;
    s.unit = *unit;
    // Receivers are words separated by commas; a comma followed by a non-word is consumed and
    // ignored. No ';' is read here; a stray one is stepped over by the main loop.
    if (const std::string* rx = word()) {
      s.receivers.push_back(*rx);
      while (punct(','))
        if (const std::string* more = word()) s.receivers.push_back(*more);
    }
    // Start must lie within a 64-byte payload (0..511) and length within 1..64. Returning true
    // avoids a resync, since every token of the statement was consumed and the problem is already
    // noted.
    if (s.length < 1 || s.length > 64 || s.start >= 64 * 8) {
      problem(line, fmt::format("signal {}: start {} / length {} out of range, skipped", s.name, s.start, s.length));
      return true;  // the statement itself was read completely
    }
    if (!current_) {
      problem(line, fmt::format("signal {} outside a message, skipped", s.name));
      return true;
    }
    current_->signals.push_back(std::move(s));
    return true;
  }

  bool value_table(std::size_t line) {
    ValPending p{0, {}, {}, line};
    const DbcToken* tk = peek();
    // A first word that is not an unsigned number, such as an environment-variable name, marks a
    // form that is skipped up to its ';' with no problem noted.
    if (!tk || tk->kind != DbcTok::Word || !parse_num(tk->text, p.id)) {  // environment variable
      skip_statement();
      return true;
    }
    ++i_;
    const std::string* sig = word();
    if (!sig) return false;
    p.sig = *sig;
    // Key and label pairs are read up to ';'. A duplicate key keeps its last label, and a missing
    // ';' fails once word() refuses the next keyword.
    while (!punct(';')) {
      std::int64_t key = 0;
      double fkey = 0;
      const std::string* k = word();
      if (!k) return false;
      if (!parse_num(*k, key)) {
        // A key written as a float is taken by its whole part; one no integer holds is refused.
        const auto whole = parse_num(*k, fkey) ? checked_int<std::int64_t>(fkey) : std::nullopt;
        if (!whole) return false;
        key = *whole;
      }
      const std::string* label = string_tok();
      if (!label) return false;
      p.table[key] = *label;
    }
    vals_.push_back(std::move(p));
    return true;
  }

  bool value_type(std::size_t line) {
    TypePending p{0, {}, 0, line};
    const std::string* sig = nullptr;
    if (!number(p.id) || !(sig = word())) return false;
    p.sig = *sig;
    punct(':');
    if (!number(p.type)) return false;
    punct(';');
    types_.push_back(std::move(p));
    return true;
  }

  // Matches the raw id as written, flag bit included, and returns the first signal of that name in
  // the first such message; the pseudo-message's signals are not searched.
  DbcSignal* find_signal(std::uint32_t raw_id, std::string_view sig) {
    for (DbcMessage& m : res_.db.messages)
      if (m.raw_id == raw_id)
        for (DbcSignal& s : m.signals)
          if (s.name == sig) return &s;
    return nullptr;
  }

  // Runs after every statement is read, so a VAL_ may come before its BO_; a second VAL_ for the
  // same signal replaces the first table.
  void resolve() {
    for (ValPending& p : vals_) {
      if (DbcSignal* s = find_signal(p.id, p.sig)) s->value_table = std::move(p.table);
      else problem(p.line, fmt::format("VAL_ for unknown signal {} of {}", p.sig, p.id));
    }
    for (const TypePending& p : types_) {
      DbcSignal* s = find_signal(p.id, p.sig);
      if (!s) {
        problem(p.line, fmt::format("SIG_VALTYPE_ for unknown signal {} of {}", p.sig, p.id));
        continue;
      }
      // Type 1 applies only to 32-bit signals and type 2 only to 64-bit ones. Type 0 changes
      // nothing and notes nothing; any other pairing, e.g. type 1 on a 16-bit signal, is reported
      // and leaves the value type unchanged.
      if (p.type == 1 && s->length == 32) s->value_type = DbcValueType::Float32;
      else if (p.type == 2 && s->length == 64) s->value_type = DbcValueType::Float64;
      else if (p.type != 0)
        problem(p.line, fmt::format("SIG_VALTYPE_ {} does not fit signal {} of length {}", p.type, p.sig, s->length));
    }
  }

  std::vector<DbcToken> t_;
  std::size_t i_ = 0;
  DbcParseResult res_;
  DbcMessage* current_ = nullptr;  // stable: messages are only appended before current_ changes
  // Receives the pseudo-message's signals; cleared each time that message starts again.
  DbcMessage sink_;
  std::vector<ValPending> vals_;
  std::vector<TypePending> types_;
};

}  // namespace

// The whole text is tokenized first. The Parser owns the tokens, so the pointers its readers
// return stay valid until run ends.
DbcParseResult dbc_parse(std::string_view text) { return Parser(dbc_tokenize(text)).run(); }

}  // namespace mv::formats
