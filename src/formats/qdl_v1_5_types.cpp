/*
 * Builds the per-version tables of the binary formats and answers the value codes of the text
 * formats. make_table fills a 256-entry array indexed by the tag byte, LOOKUP_DATA_LEN_LOOKUP
 * hands out the table for versions 3 to 5, and legacy_text_layout covers any tag of versions 1 and
 * 2.
 */
#include "formats/qdl_v1_5_types.hpp"

#include <initializer_list>
#include <utility>

namespace mv::formats {

namespace {

using Entry = std::pair<std::string_view, LegacyBinLayout>;  // tags, layout

LegacyBinTable make_table(std::initializer_list<Entry> entries) {
  // Entries left at their default have len 0, which the readers treat as an unreadable tag. Every
  // character of a tags string gets the same layout, and a character listed twice keeps the later
  // entry.
  LegacyBinTable t{};
  for (const auto& [tags, layout] : entries)
    for (char c : tags) t[static_cast<unsigned char>(c)] = layout;
  return t;
}

// Each len is the 7 header bytes, plus each value's size and the byte after it, plus one: I32
// gives 7 + 4 + 1 + 1 = 13 and U16X5 gives 7 + 10 + 5 + 1 = 23.
constexpr LegacyBinLayout I32{13, "i"}, U32{13, "u"}, U8{10, "b"}, CH{10, "c"};
constexpr LegacyBinLayout F32X2{18, "ff"}, F32X3{23, "fff"}, U16X5{23, "wwwww"};
// U16_IN_32 keeps a four-byte slot (len 13), but its single 'w' reads only the first two bytes of
// that slot.
constexpr LegacyBinLayout U16_IN_32{13, "w"}, U16{11, "w"}, I16{11, "h"}, I16X3{17, "hhh"};

}  // namespace

const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION3 = make_table({
    {"TD", I32},
    {"VH", U32},
    {"EB", I32},
    {"P", F32X2},
    {"SI", U8},
    {"CF", U32},
    {"AGM", F32X3},
    {"W", U16X5},
    {"XYZ", I32},
    {"U-", CH},
});
const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION4 = make_table({
    {"TD", I32},
    {"V", U16_IN_32},
    {"H", U16},
    {"EB", I16},
    {"P", F32X2},
    {"SI", U8},
    {"C", U32},
    {"F", U16},
    {"AGM", I16X3},
    {"K", F32X2},
    {"W", U16X5},
    {"XYZ", I32},
    {"U-", CH},
});
const LegacyBinTable LOOKUP_DATA_TAG_LEN_VERSION5 = make_table({
    {"TD", I32},
    {"V", U16_IN_32},
    {"H", U16},
    {"EB", I16},
    {"P", F32X2},
    {"SI", U8},
    {"C", U32},
    {"F", U16},
    {"AGM", F32X3},
    {"K", F32X2},
    {"O", F32X2},
    {"W", U16X5},
    {"XYZ", I32},
    {"U-", CH},
});

const LegacyBinTable* LOOKUP_DATA_LEN_LOOKUP(int version) {
  switch (version) {
    case 3: return &LOOKUP_DATA_TAG_LEN_VERSION3;
    case 4: return &LOOKUP_DATA_TAG_LEN_VERSION4;
    case 5: return &LOOKUP_DATA_TAG_LEN_VERSION5;
    default: return nullptr;
  }
}

// Returns views of string literals, so the result never dangles; the number of codes must equal
// the number of value fields after the tag in a text line.
std::string_view legacy_text_layout(char tag) {
  switch (tag) {
    case 'T':
    case 'D':
    case 'V':
    case 'H':
    case 'B':
    case 'E':
    case 'S':
    case 'C':
    case 'I':
    case 'F':
    case 'R':
    case 'X':
    case 'Y':
    case 'Z': return "I";
    case 'v':
    case 'k': return "IR";
    case 's':
    case 't':
    case 'u': return "R";
    case 'P':
    case 'K':
    case 'O':
    case 'p':
    case 'r': return "RR";
    case 'b': return "IRR";
    case 'A':
    case 'G':
    case 'M': return "RRR";
    case 'N':
    case 'q': return "IRRR";
    case 'd':
    case 'W':
    case 'w': return "IIIII";
    case 'm': return "RRRR";
    case 'c': return "RR";  // CAN identifier and length; the text formats carry no payload
    case 'U': return "I";
    case '-': return "C";
    default: return {};
  }
}

}  // namespace mv::formats
