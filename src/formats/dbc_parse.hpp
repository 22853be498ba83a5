// DBC text parser: a tokenizer that knows strings and comments, dispatching on keywords.
// BO_/SG_/VAL_/SIG_VALTYPE_ are read; other statements are skipped up to their ";".
// Damaged statements are reported and skipped (resynchronising at the next keyword).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dbc_model.hpp"

namespace mv::formats {

struct DbcProblem {
  std::size_t line = 0;  // 1-based line of the statement
  std::string text;
};

struct DbcParseResult {
  DbcDatabase db;
  std::vector<DbcProblem> problems;  // non-fatal findings
  bool ok = false;                   // false when the text is not a DBC file at all
};

DbcParseResult dbc_parse(std::string_view text);

}  // namespace mv::formats
