/*
 * Decodes one QDL v6 record into cells. qdl_decode_cells checks the type and tag bytes, reads the
 * millisecond time at offset 0 and dispatches through process_lookup, a compile-time table with
 * one decoder per type. Fixed types follow kLayouts, with the record length required to equal
 * LOOKUP_DATA_MSG_LEN_VERSION6; the variable types and CAN add a length read from the record
 * itself. Text and bytes cells are views into the record, valid only while its buffer lives;
 * qdl_cell_value and qdl_text copy them into owned Values.
 */
#include "formats/qdl_decode.hpp"

#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace mv::formats {

namespace {

// Field kinds of the fixed layouts.
enum class F : std::uint8_t { U8, U16, I16, U32, I32, F32, U64, I64, F64 };

struct Layout {
  // The number of entries of f that are used; any entries past n are ignored.
  std::uint8_t n;
  std::array<F, 6> f;
};

// Values after the tag per type; the variable types (8, 9, 27, 28, 29) have their own decoders.
constexpr std::array<Layout, MSG_TYPE_COUNT> kLayouts = {{
    {0, {}},                                                // 0 marker
    {0, {}},                                                // 1 tag only
    {1, {F::U8}},                                           // 2
    {1, {F::U16}},                                          // 3
    {1, {F::I16}},                                          // 4
    {1, {F::U32}},                                          // 5
    {1, {F::I32}},                                          // 6
    {1, {F::F32}},                                          // 7
    {0, {}},                                                // 8 string
    {0, {}},                                                // 9 binary
    {1, {F::U64}},                                          // 10
    {1, {F::I64}},                                          // 11
    {1, {F::F64}},                                          // 12
    {2, {F::U16, F::I32}},                                  // 13
    {2, {F::U16, F::F32}},                                  // 14
    {2, {F::U16, F::F64}},                                  // 15
    {2, {F::F32, F::F32}},                                  // 16
    {3, {F::F32, F::F32, F::F32}},                          // 17
    {4, {F::F32, F::F32, F::F32, F::F32}},                  // 18
    {5, {F::F32, F::F32, F::F32, F::F32, F::F32}},          // 19
    {6, {F::F32, F::F32, F::F32, F::F32, F::F32, F::F32}},  // 20
    {3, {F::U16, F::F32, F::F32}},                          // 21
    {5, {F::U16, F::U16, F::U16, F::U16, F::U16}},          // 22: written signed, read unsigned
    {4, {F::U16, F::F32, F::F32, F::F32}},                  // 23
    {4, {F::U16, F::F64, F::F64, F::F64}},                  // 24
    {2, {F::F64, F::F64}},                                  // 25
    {3, {F::F64, F::F64, F::F64}},                          // 26
    {0, {}},                                                // 27 CAN
    {0, {}},                                                // 28 string with id
    {0, {}},                                                // 29 bytes with id
    {2, {F::U16, F::I64}},                                  // 30
    {2, {F::U16, F::U64}},                                  // 31
    {2, {F::U16, F::U32}},                                  // 32
}};

// memcpy allows unaligned reads and reads in host byte order.
template <typename T> T load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

// Explicit little-endian, e.g. bytes 34 12 give 0x1234.
std::uint16_t load_u16(std::span<const std::uint8_t> r, std::size_t off) {
  return static_cast<std::uint16_t>(r[off] | (r[off + 1] << 8));
}

// Stores one field in c and advances off by the field's size. Unsigned fields of up to 32 bits fit
// in int64 and become Int; U64 stays UInt because it can exceed INT64_MAX; F32 is widened to
// double.
template <F K> void read_field(const std::uint8_t* p, std::size_t& off, QdlCell& c) {
  using K_ = F;  // NOLINT(readability-identifier-naming): keeps each kind's line short
  if constexpr (K == K_::U8) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::uint8_t>(p + off);
    off += 1;
  } else if constexpr (K == K_::U16) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::uint16_t>(p + off);
    off += 2;
  } else if constexpr (K == K_::I16) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::int16_t>(p + off);
    off += 2;
  } else if constexpr (K == K_::U32) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::uint32_t>(p + off);
    off += 4;
  } else if constexpr (K == K_::I32) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::int32_t>(p + off);
    off += 4;
  } else if constexpr (K == K_::F32) {
    c.kind = QdlCell::Kind::Real;
    c.d = load<float>(p + off);
    off += 4;
  } else if constexpr (K == K_::U64) {
    c.kind = QdlCell::Kind::UInt;
    c.u = load<std::uint64_t>(p + off);
    off += 8;
  } else if constexpr (K == K_::I64) {
    c.kind = QdlCell::Kind::Int;
    c.i = load<std::int64_t>(p + off);
    off += 8;
  } else {
    c.kind = QdlCell::Kind::Real;
    c.d = load<double>(p + off);
    off += 8;
  }
}

using DecodeFn = int (*)(std::span<const std::uint8_t>, QdlCells&);

// Reports the type, the actual length and the expected length as a QdlDecodeError.
[[noreturn]] void bad_length(std::size_t type, std::size_t got, std::size_t want) {
  throw QdlDecodeError(fmt::format("record of type {} has {} bytes, expected {}", type, got, want));
}

template <std::size_t Type> int decode_fixed(std::span<const std::uint8_t> r, QdlCells& out) {
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization,readability-identifier-naming): a compile-time copy
  constexpr Layout L = kLayouts[Type];
  constexpr std::size_t len = LOOKUP_DATA_MSG_LEN_VERSION6[Type];
  // Fixed types need the exact length; a shorter record would let read_field read past its end.
  if (r.size() != len) bad_length(Type, r.size(), len);
  std::size_t off = MASK_INDEX_V6_VALUE;
  // The comma fold reads fields in index order, so off advances field by field. E.g. type 14 reads
  // a U16 at MASK_INDEX_V6_VALUE and an F32 two bytes later. Types 0 and 1 read nothing and return
  // 0.
  [&]<std::size_t... I>(std::index_sequence<I...>) { (read_field<L.f[I]>(r.data(), off, out[I]), ...); }
  (std::make_index_sequence<L.n>{});
  return L.n;
}

// Types 8, 9, 28, 29: 16-bit length at 6, optional id at 8, then the variable part.
template <std::size_t Type, bool WithId, QdlCell::Kind Kind>
int decode_variable(std::span<const std::uint8_t> r, QdlCells& out) {
  // base is the record length without its variable part.
  constexpr std::size_t base = LOOKUP_DATA_MSG_LEN_VERSION6[Type];
  // The two length bytes must exist before n is read from them.
  if (r.size() < MASK_INDEX_V6_LENGTH + 2) bad_length(Type, r.size(), base);
  const std::size_t n = load_u16(r, MASK_INDEX_V6_LENGTH);
  // The total must be exact, e.g. n = 5 requires base + 5 bytes.
  if (r.size() != base + n) bad_length(Type, r.size(), base + n);
  int k = 0;
  std::size_t off = MASK_INDEX_V6_VALUE_wVARIABLE;
  if constexpr (WithId) {
    out[0].kind = QdlCell::Kind::Int;
    out[0].i = load_u16(r, MASK_INDEX_V6_ID_wVariable);
    off = MASK_INDEX_V6_VALUE_wVARIABLE_wID;
    k = 1;
  }
  out[k].kind = Kind;
  // A view, not a copy: the cell points into r.
  out[k].raw = r.subspan(off, n);
  return k + 1;
}

// Type 27: payload length from the low byte at 6, CAN identifier at 8, payload at 12.
int decode_can(std::span<const std::uint8_t> r, QdlCells& out) {
  // The CAN length is a single byte, so the payload holds at most 255 bytes.
  constexpr std::size_t base = LOOKUP_DATA_MSG_LEN_VERSION6[27];
  if (r.size() < MASK_INDEX_V6_LENGTH + 1) bad_length(27, r.size(), base);
  const std::size_t n = r[MASK_INDEX_V6_LENGTH];
  if (r.size() != base + n) bad_length(27, r.size(), base + n);
  out[0].kind = QdlCell::Kind::Int;
  out[0].i = load<std::uint32_t>(r.data() + 8);
  out[1].kind = QdlCell::Kind::Int;
  // The payload length is also reported as its own Int cell, between the identifier and the
  // payload.
  out[1].i = static_cast<std::int64_t>(n);
  out[2].kind = QdlCell::Kind::Bytes;
  out[2].raw = r.subspan(12, n);
  return 3;
}

// Maps a type number to its decoder at compile time; a Type that matches no case gets nullptr.
template <std::size_t Type> constexpr DecodeFn decoder_for() {
  switch (static_cast<MsgType>(Type)) {
    case MsgType::MSG_ID_STRING: return &decode_variable<Type, false, QdlCell::Kind::Text>;
    case MsgType::MSG_ID_BINARY: return &decode_variable<Type, false, QdlCell::Kind::Bytes>;
    case MsgType::MSG_ID_ID_STRING: return &decode_variable<Type, true, QdlCell::Kind::Text>;
    case MsgType::MSG_ID_ID_BINARY: return &decode_variable<Type, true, QdlCell::Kind::Bytes>;
    case MsgType::MSG_ID_CAN_MSG: return &decode_can;
    case MsgType::MSG_ID_MARKER:
    case MsgType::MSG_ID_TAG_ONLY:
    case MsgType::MSG_ID_BYTE:
    case MsgType::MSG_ID_UINT16:
    case MsgType::MSG_ID_INT16:
    case MsgType::MSG_ID_UINT32:
    case MsgType::MSG_ID_INT32:
    case MsgType::MSG_ID_FLOAT:
    case MsgType::MSG_ID_UINT64:
    case MsgType::MSG_ID_INT64:
    case MsgType::MSG_ID_DOUBLE:
    case MsgType::MSG_ID_ID_INT32:
    case MsgType::MSG_ID_ID_FLOAT:
    case MsgType::MSG_ID_ID_DOUBLE:
    case MsgType::MSG_ID_FLOAT_X2:
    case MsgType::MSG_ID_FLOAT_X3:
    case MsgType::MSG_ID_FLOAT_X4:
    case MsgType::MSG_ID_FLOAT_X5:
    case MsgType::MSG_ID_FLOAT_X6:
    case MsgType::MSG_ID_ID_FLOAT_X2:
    case MsgType::MSG_ID_INT16_X5:
    case MsgType::MSG_ID_ID_FLOAT_X3:
    case MsgType::MSG_ID_ID_DOUBLE_X3:
    case MsgType::MSG_ID_DOUBLE_X2:
    case MsgType::MSG_ID_DOUBLE_X3:
    case MsgType::MSG_ID_ID_INT64:
    case MsgType::MSG_ID_ID_UINT64:
    case MsgType::MSG_ID_ID_UINT32: return &decode_fixed<Type>;
  }
  return nullptr;
}

// process_lookup: one decoder per type.
// NOLINTNEXTLINE(readability-identifier-naming): the decoder table's documented name
constexpr std::array<DecodeFn, MSG_TYPE_COUNT> process_lookup = []<std::size_t... I>(std::index_sequence<I...>) {
  // Expands decoder_for once for each type from 0 to MSG_TYPE_COUNT - 1.
  return std::array<DecodeFn, MSG_TYPE_COUNT>{decoder_for<I>()...};
}
(std::make_index_sequence<MSG_TYPE_COUNT>{});

}  // namespace

int qdl_decode_cells(std::span<const std::uint8_t> record, QdlHead& head, QdlCells& cells) {
  // A record too short for a type byte throws, while an unknown type returns -1 so that callers
  // can skip the record.
  if (record.size() <= MASK_INDEX_V6_MSG_ID)
    throw QdlDecodeError(fmt::format("record of {} bytes has no type byte", record.size()));
  const std::uint8_t tb = record[MASK_INDEX_V6_MSG_ID];
  if (!is_known_msg_type(tb)) return -1;
  // The tag byte must exist as well, because it is read below before any decoder's length check.
  if (record.size() <= MASK_INDEX_V6_TAG) bad_length(tb, record.size(), LOOKUP_DATA_MSG_LEN_VERSION6[tb]);
  // head is filled before the decoder runs, so it already holds this record's fields if the
  // decoder throws.
  head.type = static_cast<MsgType>(tb);
  head.t_ms = load<std::uint32_t>(record.data());
  head.tag = static_cast<char>(record[MASK_INDEX_V6_TAG]);
  return process_lookup[tb](record, cells);
}

// The output is ASCII: each byte above 127 becomes four characters, e.g. 0xE9 gives \xe9. Bytes up
// to 127, including 0, pass through.
std::string qdl_text(std::span<const std::uint8_t> raw) {
  std::string s;
  s.reserve(raw.size());
  for (std::uint8_t b : raw) {
    if (b > 127) {
      static constexpr char hex[] = "0123456789abcdef";
      s += "\\x";
      s += hex[b >> 4];
      s += hex[b & 15];
    } else {
      s += static_cast<char>(b);
    }
  }
  return s;
}

mv::Value qdl_cell_value(const QdlCell& c) {
  switch (c.kind) {
    case QdlCell::Kind::Int: return mv::Value(c.i);
    case QdlCell::Kind::UInt:
      // A UInt up to INT64_MAX becomes an integer; a larger one becomes a double, e.g. 2^64 - 1
      // rounds to 1.8446744073709552e19.
      if (c.u <= static_cast<std::uint64_t>(INT64_MAX)) return mv::Value(static_cast<std::int64_t>(c.u));
      return mv::Value(static_cast<double>(c.u));
    case QdlCell::Kind::Real: return mv::Value(c.d);
    // Text and bytes are copied here, so the Value no longer depends on the record buffer.
    case QdlCell::Kind::Text: return mv::Value(qdl_text(c.raw));
    case QdlCell::Kind::Bytes: return mv::Value(mv::Bytes(c.raw.begin(), c.raw.end()));
  }
  return {};
}

std::optional<QdlLine> logformat_decode_line(std::span<const std::uint8_t> record) {
  QdlHead head;
  QdlCells cells;
  const int n = qdl_decode_cells(record, head, cells);
  // Only an unknown type yields nullopt; errors of length or structure propagate as
  // QdlDecodeError.
  if (n < 0) return std::nullopt;
  QdlLine line{head.type, head.t_ms, head.tag, {}};
  line.values.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) line.values.push_back(qdl_cell_value(cells[static_cast<std::size_t>(k)]));
  return line;
}

}  // namespace mv::formats
