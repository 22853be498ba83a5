// Decoding one QDL v6 record. qdl_decode_cells is the allocation-free core: it fills an
// array of cells (numbers, or views of the text/bytes inside the record) through a table of
// 33 decoders indexed by type. logformat_decode_line wraps it into Values for callers that
// handle single records (web clients sending records, tools).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "core/value.hpp"
#include "formats/qdl_types.hpp"

namespace mv::formats {

class QdlDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct QdlCell {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // scoped enumerators do not shadow (GCC 12 says they do)
  enum class Kind : std::uint8_t { Int, UInt, Real, Text, Bytes };
#pragma GCC diagnostic pop
  Kind kind = Kind::Int;
  std::int64_t i = 0;                 // Int
  std::uint64_t u = 0;                // UInt (64-bit unsigned fields)
  double d = 0.0;                     // Real
  std::span<const std::uint8_t> raw;  // Text / Bytes, inside the record

  bool is_number() const { return kind == Kind::Int || kind == Kind::UInt || kind == Kind::Real; }
  double as_double() const {
    return kind == Kind::Int ? static_cast<double>(i) : kind == Kind::UInt ? static_cast<double>(u) : d;
  }
};

inline constexpr std::size_t QDL_MAX_VALUES = 8;
using QdlCells = std::array<QdlCell, QDL_MAX_VALUES>;

struct QdlHead {
  MsgType type = MsgType::MSG_ID_MARKER;
  std::uint32_t t_ms = 0;
  char tag = 0;
};

// Decodes a record into head and cells; returns the number of values, or -1 when the type
// byte is not a known type. Throws QdlDecodeError when the record's length does not fit its
// type. The end marker is not checked.
int qdl_decode_cells(std::span<const std::uint8_t> record, QdlHead& head, QdlCells& cells);

// Text bytes as a string; every byte above 127 becomes "\xNN" (lower-case hex).
std::string qdl_text(std::span<const std::uint8_t> raw);
// A cell as a Value: whole numbers as integers (a 64-bit unsigned above the signed range as
// a double), text as escaped text, bytes as bytes.
mv::Value qdl_cell_value(const QdlCell& c);

struct QdlLine {
  MsgType type;
  std::uint32_t t_ms;
  char tag;
  mv::List values;
};

// (type, time stamp ms, tag, values); nullopt when the type byte is not 0..32.
std::optional<QdlLine> logformat_decode_line(std::span<const std::uint8_t> record);

}  // namespace mv::formats
