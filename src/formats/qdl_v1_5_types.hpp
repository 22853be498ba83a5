// Line layouts of the older logger formats (versions 1 to 5). Versions 1 and 2 are text lines
// "time:tag:value:...#\n"; versions 3 to 5 are binary lines
//   u32 time (ms) | sep | tag | sep | value (sep value)* | '#' '\n'
// whose total length is fixed per tag and version.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mv::formats {

// Binary value codes: 'i' i32, 'u' u32, 'w' u16, 'h' i16, 'f' f32, 'b' u8, 'c' character.
struct LegacyBinLayout {
  std::uint8_t len = 0;     // total line length; 0 = tag not readable in this version
  std::string_view values;  // value codes, one separator byte between consecutive values
};

using LegacyBinTable = std::array<LegacyBinLayout, 256>;

// The line table of a binary version (3, 4 or 5); nullptr for other versions.
const LegacyBinTable* LOOKUP_DATA_LEN_LOOKUP(int version);
extern const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION3;
extern const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION4;
extern const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION5;

// Text value codes: 'I' whole number, 'R' decimal, 'C' one character. Empty for unknown tags.
std::string_view legacy_text_layout(char tag);

inline constexpr std::size_t LEGACY_BIN_MIN_LINE = 11;  // shortest remainder worth reading

}  // namespace mv::formats
