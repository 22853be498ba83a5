// One 0/1 trace per named bit of a status or limit word.
#pragma once

#include <span>
#include <string_view>

#include "data/type_data.hpp"
#include "formats/dbc_dmc_tables.hpp"

namespace mv::processing {

using formats::Defines_Silixcon::BitName;

// For every entry, PREFIX + name gets 1 where that bit of the whole-number value of WORD is
// set, else 0; an invalid word sample stays invalid (NaN) in every bit trace. Nothing happens
// when WORD is missing.
void Group_SplitBits(data::Type_Group& g, std::string_view WORD, std::string_view PREFIX,
                     std::span<const BitName> bits);

}  // namespace mv::processing
