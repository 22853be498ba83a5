// Decoding one line of the older logger formats into a sample (tag, time, values) or a control
// record (format version, log-file parameter). No I/O: the callers cut lines out of a buffer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "formats/qdl_decode.hpp"

namespace mv::formats {

struct LegacyLine {
  enum class Kind : std::uint8_t { None, Sample, Version, LogParam };
  Kind kind = Kind::None;
  char tag = 0;
  double time = 0.0;  // seconds
  int n = 0;          // values in cells
  QdlCells cells{};   // numbers only; a CAN frame has (identifier, length, empty bytes)
  int version = 0;    // Kind::Version
  char param = 0;     // Kind::LogParam
};

// A text line (versions 1 and 2) including its final '#'. Damaged lines log and give Kind::None.
LegacyLine process_line(std::string_view line, int version);

// A binary line (versions 3 to 5) of its tag's full length. Tags without a rule give Kind::None.
LegacyLine process_line_bytes(std::span<const std::uint8_t> line, int version);

}  // namespace mv::formats
