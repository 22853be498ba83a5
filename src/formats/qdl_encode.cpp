/*
 * Turns checked values into complete QDL v6 records. Each public encoder first narrows its
 * arguments through the range helpers, which throw QdlEncodeError naming the field. Only then does
 * it call record(). That function checks the time stamp, reserves the buffer and has a
 * QdlRecordWriter write the header, then the payload from the encoder's lambda, then the end
 * marker. Multi-byte fields are copied in host byte order, so the build is limited to
 * little-endian hosts.
 */
#include "formats/qdl_encode.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace mv::formats {

// QdlRecordWriter::put copies a value's bytes as they lie in memory, so on a big-endian host every
// multi-byte field would come out reversed; the build stops instead.
static_assert(std::endian::native == std::endian::little, "QDL records are written with the host byte order");

namespace {

using W = QdlRecordWriter;

[[noreturn]] void fail(std::string_view what) { throw QdlEncodeError(std::string(what)); }

// Any negative value fails whatever its bits, and so does one above max: for an 8-bit field 256
// (bits 0x100) and -1 both throw, while 255 passes.
std::uint64_t check_unsigned(const QdlInt& v, std::uint64_t max, std::string_view field) {
  if (v.negative || v.bits > max) fail(fmt::format("value does not fit {}", field));
  return v.bits;
}

// Non-negative values are compared as unsigned with max, so a uint64 of 2^63 fails the 64-bit
// field instead of wrapping. Negative ones reinterpret their two's-complement bits and compare
// with min: -40000 is below -32768 and fails the 16-bit field, while -32768 passes.
std::int64_t check_signed(const QdlInt& v, std::int64_t min, std::int64_t max, std::string_view field) {
  if (!v.negative && v.bits > static_cast<std::uint64_t>(max)) fail(fmt::format("value does not fit {}", field));
  const auto s = static_cast<std::int64_t>(v.bits);
  if (v.negative && s < min) fail(fmt::format("value does not fit {}", field));
  return s;
}

// Each narrowing helper casts only after its range check, so the cast never truncates; the text
// passed along names the field in the error message.
std::uint8_t u8(const QdlInt& v) {
  return static_cast<std::uint8_t>(check_unsigned(v, 0xFF, "an unsigned 8-bit field"));
}
std::uint16_t u16(const QdlInt& v) {
  return static_cast<std::uint16_t>(check_unsigned(v, 0xFFFF, "an unsigned 16-bit field"));
}
std::uint32_t u32(const QdlInt& v) {
  return static_cast<std::uint32_t>(check_unsigned(v, 0xFFFFFFFFu, "an unsigned 32-bit field"));
}
std::uint64_t u64(const QdlInt& v) {
  return check_unsigned(v, std::numeric_limits<std::uint64_t>::max(), "an unsigned 64-bit field");
}
std::int16_t i16(const QdlInt& v) {
  return static_cast<std::int16_t>(check_signed(v, INT16_MIN, INT16_MAX, "a signed 16-bit field"));
}
std::int32_t i32(const QdlInt& v) {
  return static_cast<std::int32_t>(check_signed(v, INT32_MIN, INT32_MAX, "a signed 32-bit field"));
}
std::int64_t i64(const QdlInt& v) { return check_signed(v, INT64_MIN, INT64_MAX, "a signed 64-bit field"); }
std::uint16_t id16(const QdlInt& v) { return static_cast<std::uint16_t>(check_unsigned(v, 0xFFFF, "the 16-bit id")); }

// A finite double beyond the float range cannot be stored; NaN and infinities can.
float f32(double v) {
  // Only the magnitude is checked: values too small for a float round towards zero, and precision
  // loss is accepted without error.
  if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    fail("value does not fit a float field");
  return static_cast<float>(v);
}

// The length field is 16 bits, so 65535 bytes still fit and 65536 throws; the result also serves
// as the extra capacity passed to record().
std::uint16_t var_len(std::size_t n) {
  if (n > 0xFFFF) fail("variable part longer than 65535 bytes");
  return static_cast<std::uint16_t>(n);
}

// The whole text is rejected on the first byte above 127; the returned span views the caller's
// text without copying, so it is used only within the encoder call.
std::span<const std::uint8_t> ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c > 127) fail("text is not ASCII");
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Runs fill(writer) between the header and the end marker of a new record.
template <typename Fill> QdlBytes record(MsgType type, QdlTag tag, const QdlInt& t, std::size_t extra, Fill fill) {
  // Checked here, after the encoder has already narrowed its values, so a bad value is reported
  // before a bad time stamp; a negative time stamp fails like any unsigned field.
  const std::uint32_t t_ms = static_cast<std::uint32_t>(check_unsigned(t, 0xFFFFFFFFu, "the 32-bit time stamp"));
  QdlBytes out;
  // Reserves the size msg_len gives for the type plus the variable part (zero for fixed records),
  // so the record is normally built without reallocation.
  out.reserve(msg_len(type) + extra);
  W w(out);
  w.begin(type, tag.code, t_ms);
  fill(w);
  w.end();
  return out;
}

// All N values are converted before the record starts, so one out-of-range element throws without
// producing any bytes; the floats are written in array order.
template <std::size_t N> QdlBytes floats(MsgType type, QdlTag tag, const std::array<double, N>& v, const QdlInt& t) {
  std::array<float, N> f;
  for (std::size_t i = 0; i < N; ++i) f[i] = f32(v[i]);
  return record(type, tag, t, 0, [&](W& w) {
    for (float x : f) w.put(x);
  });
}

}  // namespace

// Accepts 0..255; 300 or -1 throws with the code in the message.
QdlTag::QdlTag(int c) {
  if (c < 0 || c > 255) fail(fmt::format("tag code {} is not a byte", c));
  code = static_cast<std::uint8_t>(c);
}

// Exactly one character: an empty text or "ab" throws; the byte is taken unsigned, so characters
// above 127 give codes 128..255.
QdlTag::QdlTag(std::string_view s) {
  if (s.size() != 1) fail("tag must be one character");
  code = static_cast<std::uint8_t>(s[0]);
}

QdlBytes logformat_encode_uint8(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = u8(value);
  return record(MsgType::MSG_ID_BYTE, tag, t, 0, [&](W& w) { w.put(v); });
}
// Writes the BYTE record through the uint8 encoder and its 0..255 check.
QdlBytes logformat_encode_int8(QdlTag tag, QdlInt value, QdlInt t) { return logformat_encode_uint8(tag, value, t); }
QdlBytes logformat_encode_uint16(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = u16(value);
  return record(MsgType::MSG_ID_UINT16, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_int16(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = i16(value);
  return record(MsgType::MSG_ID_INT16, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_uint32(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = u32(value);
  return record(MsgType::MSG_ID_UINT32, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_int32(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = i32(value);
  return record(MsgType::MSG_ID_INT32, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_float(QdlTag tag, double value, QdlInt t) {
  const auto v = f32(value);
  return record(MsgType::MSG_ID_FLOAT, tag, t, 0, [&](W& w) { w.put(v); });
}
// The payload is the 16-bit length followed by the text bytes, with no terminator; "abc" gives
// length 3 then 0x61 0x62 0x63, and empty text gives the length 0 alone.
QdlBytes logformat_encode_string(QdlTag tag, std::string_view text, QdlInt t) {
  const auto b = ascii(text);
  const auto n = var_len(b.size());
  return record(MsgType::MSG_ID_STRING, tag, t, n, [&](W& w) {
    w.put(n);
    w.put_bytes(b);
  });
}
// Like the string record, but the bytes pass unchecked, so any byte value is allowed.
QdlBytes logformat_encode_binary(QdlTag tag, std::span<const std::uint8_t> data, QdlInt t) {
  const auto n = var_len(data.size());
  return record(MsgType::MSG_ID_BINARY, tag, t, n, [&](W& w) {
    w.put(n);
    w.put_bytes(data);
  });
}
QdlBytes logformat_encode_uint64(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = u64(value);
  return record(MsgType::MSG_ID_UINT64, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_int64(QdlTag tag, QdlInt value, QdlInt t) {
  const auto v = i64(value);
  return record(MsgType::MSG_ID_INT64, tag, t, 0, [&](W& w) { w.put(v); });
}
QdlBytes logformat_encode_double(QdlTag tag, double value, QdlInt t) {
  return record(MsgType::MSG_ID_DOUBLE, tag, t, 0, [&](W& w) { w.put(value); });
}
// Both id and value are checked before record() runs; the id is written before the value.
QdlBytes logformat_encode_int32_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t) {
  const auto i = id16(id);
  const auto v = i32(value);
  return record(MsgType::MSG_ID_ID_INT32, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(v);
  });
}
QdlBytes logformat_encode_float_id(QdlTag tag, QdlInt id, double value, QdlInt t) {
  const auto i = id16(id);
  const auto v = f32(value);
  return record(MsgType::MSG_ID_ID_FLOAT, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(v);
  });
}
QdlBytes logformat_encode_double_id(QdlTag tag, QdlInt id, double value, QdlInt t) {
  const auto i = id16(id);
  return record(MsgType::MSG_ID_ID_DOUBLE, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(value);
  });
}
QdlBytes logformat_encode_float_x2(QdlTag tag, const std::array<double, 2>& v, QdlInt t) {
  return floats(MsgType::MSG_ID_FLOAT_X2, tag, v, t);
}
QdlBytes logformat_encode_float_x3(QdlTag tag, const std::array<double, 3>& v, QdlInt t) {
  return floats(MsgType::MSG_ID_FLOAT_X3, tag, v, t);
}
QdlBytes logformat_encode_float_x4(QdlTag tag, const std::array<double, 4>& v, QdlInt t) {
  return floats(MsgType::MSG_ID_FLOAT_X4, tag, v, t);
}
QdlBytes logformat_encode_float_x5(QdlTag tag, const std::array<double, 5>& v, QdlInt t) {
  return floats(MsgType::MSG_ID_FLOAT_X5, tag, v, t);
}
QdlBytes logformat_encode_float_x6(QdlTag tag, const std::array<double, 6>& v, QdlInt t) {
  return floats(MsgType::MSG_ID_FLOAT_X6, tag, v, t);
}
// The float conversions happen before record(), so a failing second element throws before any byte
// is written.
QdlBytes logformat_encode_float_x2_id(QdlTag tag, QdlInt id, const std::array<double, 2>& v, QdlInt t) {
  const auto i = id16(id);
  const float a = f32(v[0]), b = f32(v[1]);
  return record(MsgType::MSG_ID_ID_FLOAT_X2, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(a);
    w.put(b);
  });
}
// Elements are checked in index order; the first one outside -32768..32767 throws and nothing is
// written.
QdlBytes logformat_encode_int16_x5(QdlTag tag, const std::array<QdlInt, 5>& v, QdlInt t) {
  std::array<std::int16_t, 5> s;
  for (std::size_t k = 0; k < 5; ++k) s[k] = i16(v[k]);
  return record(MsgType::MSG_ID_INT16_X5, tag, t, 0, [&](W& w) {
    for (auto x : s) w.put(x);
  });
}
QdlBytes logformat_encode_float_x3_id(QdlTag tag, QdlInt id, const std::array<double, 3>& v, QdlInt t) {
  const auto i = id16(id);
  const float a = f32(v[0]), b = f32(v[1]), c = f32(v[2]);
  return record(MsgType::MSG_ID_ID_FLOAT_X3, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(a);
    w.put(b);
    w.put(c);
  });
}
// Only the id is checked; the three doubles follow it as given.
QdlBytes logformat_encode_double_x3_id(QdlTag tag, QdlInt id, const std::array<double, 3>& v, QdlInt t) {
  const auto i = id16(id);
  return record(MsgType::MSG_ID_ID_DOUBLE_X3, tag, t, 0, [&](W& w) {
    w.put(i);
    for (double x : v) w.put(x);
  });
}
QdlBytes logformat_encode_double_x2(QdlTag tag, const std::array<double, 2>& v, QdlInt t) {
  return record(MsgType::MSG_ID_DOUBLE_X2, tag, t, 0, [&](W& w) {
    for (double x : v) w.put(x);
  });
}
QdlBytes logformat_encode_double_x3(QdlTag tag, const std::array<double, 3>& v, QdlInt t) {
  return record(MsgType::MSG_ID_DOUBLE_X3, tag, t, 0, [&](W& w) {
    for (double x : v) w.put(x);
  });
}
QdlBytes logformat_encode_can_msg(QdlTag tag, QdlInt msg_id, std::span<const std::uint8_t> payload, QdlInt t) {
  // Readers take the record length from the low byte of the length field only.
  if (payload.size() > 255) fail("CAN payload longer than 255 bytes");
  // The identifier is checked after the payload size, so an oversized payload is reported first.
  const auto id = u32(msg_id);
  // Cannot truncate after the 255-byte check; the field is still written as 16 bits, with its high
  // byte zero.
  const auto n = static_cast<std::uint16_t>(payload.size());
  return record(MsgType::MSG_ID_CAN_MSG, tag, t, n, [&](W& w) {
    w.put(n);
    w.put(id);
    w.put_bytes(payload);
  });
}
// The length field comes first, then the id, then the text, unlike the argument order.
QdlBytes logformat_encode_string_id(QdlTag tag, QdlInt id, std::string_view text, QdlInt t) {
  const auto i = id16(id);
  const auto b = ascii(text);
  const auto n = var_len(b.size());
  return record(MsgType::MSG_ID_ID_STRING, tag, t, n, [&](W& w) {
    w.put(n);
    w.put(i);
    w.put_bytes(b);
  });
}
QdlBytes logformat_encode_binary_id(QdlTag tag, QdlInt id, std::span<const std::uint8_t> data, QdlInt t) {
  const auto i = id16(id);
  const auto n = var_len(data.size());
  return record(MsgType::MSG_ID_ID_BINARY, tag, t, n, [&](W& w) {
    w.put(n);
    w.put(i);
    w.put_bytes(data);
  });
}
QdlBytes logformat_encode_int64_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t) {
  const auto i = id16(id);
  const auto v = i64(value);
  return record(MsgType::MSG_ID_ID_INT64, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(v);
  });
}
QdlBytes logformat_encode_uint64_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t) {
  const auto i = id16(id);
  const auto v = u64(value);
  return record(MsgType::MSG_ID_ID_UINT64, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(v);
  });
}
QdlBytes logformat_encode_uint32_id(QdlTag tag, QdlInt id, QdlInt value, QdlInt t) {
  const auto i = id16(id);
  const auto v = u32(value);
  return record(MsgType::MSG_ID_ID_UINT32, tag, t, 0, [&](W& w) {
    w.put(i);
    w.put(v);
  });
}

}  // namespace mv::formats
