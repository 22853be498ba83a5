// Encoders of QDL v6 records. Each returns one complete record; a value that does not fit
// its field (negative for an unsigned field, out of range, non-ASCII text, too long) throws
// QdlEncodeError. QdlRecordWriter is the unchecked core the encoders and the sample
// generator share to append records to a buffer without a heap allocation per record.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/qdl_types.hpp"

namespace mv::formats {

using QdlBytes = std::vector<std::uint8_t>;

class QdlEncodeError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// A tag given as a character, a one-character text or a character code 0..255.
struct QdlTag {
  std::uint8_t code;
  QdlTag(char c) : code(static_cast<std::uint8_t>(c)) {}
  QdlTag(int c);
  QdlTag(std::string_view s);
  QdlTag(const char* s) : QdlTag(std::string_view(s)) {}
};

// Any whole number; the encoders check that it fits the field.
struct QdlInt {
  bool negative;
  std::uint64_t bits;  // two's-complement bits of the value
  template <std::integral I>
  requires(!std::same_as<I, bool>) QdlInt(I v) : negative(is_negative(v)), bits(static_cast<std::uint64_t>(v)) {}

 private:
  template <typename I> static constexpr bool is_negative(I v) {
    if constexpr (std::is_signed_v<I>) return v < 0;
    else return false;
  }
};

// Appends records to a byte buffer. No range checks: callers pass values that fit.
class QdlRecordWriter {
 public:
  explicit QdlRecordWriter(QdlBytes& out) : out_(out) {}
  void begin(MsgType type, std::uint8_t tag, std::uint32_t t_ms) {
    put(t_ms);
    out_.push_back(static_cast<std::uint8_t>(MSG_MASK_V6[static_cast<std::uint8_t>(type)][MASK_INDEX_V6_MSG_ID]));
    if (type != MsgType::MSG_ID_MARKER) out_.push_back(tag);
  }
  template <typename T> void put(T v) {
    static_assert(std::is_arithmetic_v<T>);
    std::uint8_t b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));  // little-endian host (checked in qdl_encode.cpp)
    out_.insert(out_.end(), b, b + sizeof(T));
  }
  void put_bytes(std::span<const std::uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
  void end() { out_.push_back(QDL_END_MARKER); }

 private:
  QdlBytes& out_;
};

QdlBytes logformat_encode_uint8(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_int8(QdlTag tag, QdlInt value, QdlInt t);  // same record as uint8
QdlBytes logformat_encode_uint16(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_int16(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_uint32(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_int32(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_float(QdlTag tag, double value, QdlInt t);
QdlBytes logformat_encode_string(QdlTag tag, std::string_view text, QdlInt t);
QdlBytes logformat_encode_binary(QdlTag tag, std::span<const std::uint8_t> data, QdlInt t);
QdlBytes logformat_encode_uint64(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_int64(QdlTag tag, QdlInt value, QdlInt t);
QdlBytes logformat_encode_double(QdlTag tag, double value, QdlInt t);
QdlBytes logformat_encode_int32_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t);
QdlBytes logformat_encode_float_id(QdlTag tag, QdlInt id, double value, QdlInt t);
QdlBytes logformat_encode_double_id(QdlTag tag, QdlInt id, double value, QdlInt t);
QdlBytes logformat_encode_float_x2(QdlTag tag, const std::array<double, 2>& v, QdlInt t);
QdlBytes logformat_encode_float_x3(QdlTag tag, const std::array<double, 3>& v, QdlInt t);
QdlBytes logformat_encode_float_x4(QdlTag tag, const std::array<double, 4>& v, QdlInt t);
QdlBytes logformat_encode_float_x5(QdlTag tag, const std::array<double, 5>& v, QdlInt t);
QdlBytes logformat_encode_float_x6(QdlTag tag, const std::array<double, 6>& v, QdlInt t);
QdlBytes logformat_encode_float_x2_id(QdlTag tag, QdlInt id, const std::array<double, 2>& v, QdlInt t);
QdlBytes logformat_encode_int16_x5(QdlTag tag, const std::array<QdlInt, 5>& v, QdlInt t);
QdlBytes logformat_encode_float_x3_id(QdlTag tag, QdlInt id, const std::array<double, 3>& v, QdlInt t);
QdlBytes logformat_encode_double_x3_id(QdlTag tag, QdlInt id, const std::array<double, 3>& v, QdlInt t);
QdlBytes logformat_encode_double_x2(QdlTag tag, const std::array<double, 2>& v, QdlInt t);
QdlBytes logformat_encode_double_x3(QdlTag tag, const std::array<double, 3>& v, QdlInt t);
// CAN frame: payload length (at most 255 bytes), 32-bit identifier, payload.
QdlBytes logformat_encode_can_msg(QdlTag tag, QdlInt msg_id, std::span<const std::uint8_t> payload, QdlInt t);
QdlBytes logformat_encode_string_id(QdlTag tag, QdlInt id, std::string_view text, QdlInt t);
QdlBytes logformat_encode_binary_id(QdlTag tag, QdlInt id, std::span<const std::uint8_t> data, QdlInt t);
QdlBytes logformat_encode_int64_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t);
QdlBytes logformat_encode_uint64_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t);
QdlBytes logformat_encode_uint32_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t);

}  // namespace mv::formats
