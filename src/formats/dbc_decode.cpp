// CAN frame decoding (see dbc_decode.hpp). Bits are gathered a byte window at a time: the
// covered bytes are read into a 128-bit integer (little-endian for Intel, big-endian for
// Motorola) and the field is shifted out; the window is bounds-checked against the payload.
#include "formats/dbc_decode.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "core/syslog.hpp"

namespace mv::formats {

namespace {

// A 64-bit field that starts at bit 7 of a byte covers 9 bytes, more than 64 bits, so the window
// needs 128 bits.
__extension__ using u128 = unsigned __int128;  // NOLINT(readability-identifier-naming): the usual name

// Shifting 1ULL by 64 is undefined, so a full-width mask is handled apart; length 12 gives 4095.
std::uint64_t mask_of(std::uint32_t len) { return len >= 64 ? ~0ULL : ((1ULL << len) - 1); }

// Intel: start is the LSB; bits start .. start+len-1 of the little-endian payload.
std::optional<std::uint64_t> extract_intel(const DbcSignal& s, std::span<const std::uint8_t> p) {
  // Example: start 12, length 8 covers bytes 1 to 2; the window is p[2] << 8 | p[1], shifted right
  // by 4 and masked to 255.
  const std::size_t first = s.start / 8, last = (s.start + s.length - 1) / 8;
  if (last >= p.size()) return std::nullopt;
  u128 w = 0;
  // Bytes are taken from the last down to the first, so the first payload byte ends up lowest in
  // the window.
  for (std::size_t b = last + 1; b-- > first;) w = (w << 8) | p[b];
  return static_cast<std::uint64_t>(w >> (s.start % 8)) & mask_of(s.length);
}

// Motorola: start is the MSB in sawtooth numbering; m is its index counted MSB-first.
std::optional<std::uint64_t> extract_motorola(const DbcSignal& s, std::span<const std::uint8_t> p) {
  // Example: start 7 (top bit of byte 0) gives m = 0, and start 0 gives m = 7.
  const std::size_t m = 8 * (s.start / 8) + 7 - s.start % 8;
  const std::size_t first = m / 8, last = (m + s.length - 1) / 8;
  if (last >= p.size()) return std::nullopt;
  u128 w = 0;
  for (std::size_t b = first; b <= last; ++b) w = (w << 8) | p[b];
  const std::size_t bits = 8 * (last - first + 1);
  // The shift drops the bits after the field. Example: start 7, length 16 reads p[0] << 8 | p[1]
  // with a shift of 16 - 0 - 16 = 0.
  return static_cast<std::uint64_t>(w >> (bits - m % 8 - s.length)) & mask_of(s.length);
}

using Extractor = std::optional<std::uint64_t> (*)(const DbcSignal&, std::span<const std::uint8_t>);
// Indexed by DbcByteOrder (Motorola = 0, Intel = 1).
constexpr std::array<Extractor, 2> kExtract = {extract_motorola, extract_intel};

// Precondition: len is 1 to 64, as dbc_extract_raw checks; len 0 would shift by -1.
std::int64_t sign_extend(std::uint64_t raw, std::uint32_t len) {
  if (len >= 64) return static_cast<std::int64_t>(raw);
  const std::uint64_t sign = 1ULL << (len - 1);
  // Flipping the sign bit and subtracting it extends the sign: len 4, raw 14 gives (14 ^ 8) - 8 =
  // -2.
  return static_cast<std::int64_t>((raw ^ sign) - sign);
}

// Below 9.0e15 every whole double is exact and fits an int64, so the cast in dbc_physical_value
// keeps the value.
bool whole(double d) { return std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15; }

}  // namespace

std::optional<std::uint64_t> dbc_extract_raw(const DbcSignal& sig, std::span<const std::uint8_t> payload) {
  if (sig.length < 1 || sig.length > 64) return std::nullopt;
  // The mask keeps any byte-order value inside the two-entry table.
  return kExtract[static_cast<std::size_t>(sig.order) & 1](sig, payload);
}

Value dbc_physical_value(const DbcSignal& sig, std::uint64_t raw) {
  if (sig.value_type == DbcValueType::Float32) {
    // Only the low 32 bits of raw hold the float pattern.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(raw));
    return Value(static_cast<double>(f) * sig.factor + sig.offset);
  }
  if (sig.value_type == DbcValueType::Float64) return Value(std::bit_cast<double>(raw) * sig.factor + sig.offset);

  // Such a raw value has no int64 form, so it can neither look up the value table nor take the
  // integer path.
  const bool big_unsigned = !sig.is_signed && raw > static_cast<std::uint64_t>(INT64_MAX);
  const std::int64_t iv = sig.is_signed ? sign_extend(raw, sig.length) : static_cast<std::int64_t>(raw);
  // The table is looked up by the raw (sign-extended) value, before factor and offset are applied.
  if (!sig.value_table.empty() && !big_unsigned) {
    auto it = sig.value_table.find(iv);
    if (it != sig.value_table.end()) return Value(it->second);
  }
  if (big_unsigned) return Value(static_cast<double>(raw) * sig.factor + sig.offset);
  // Example: factor 1, offset -40 and raw 100 give the integer 60; factor 0.5, or an overflowing
  // product or sum, falls through to the double.
  if (whole(sig.factor) && whole(sig.offset)) {
    std::int64_t prod = 0, sum = 0;
    if (!__builtin_mul_overflow(iv, static_cast<std::int64_t>(sig.factor), &prod) &&
        !__builtin_add_overflow(prod, static_cast<std::int64_t>(sig.offset), &sum))
      return Value(sum);
  }
  return Value(static_cast<double>(iv) * sig.factor + sig.offset);
}

std::optional<Dict> dbc_decode_message(const DbcMessage& msg, std::span<const std::uint8_t> payload) {
  // Only the first switch signal counts. If it lies outside the payload, switch_value stays empty
  // and every multiplexed signal is left out.
  std::optional<std::uint64_t> switch_value;
  for (const DbcSignal& s : msg.signals)
    if (s.mux == DbcMux::Switch) {
      switch_value = dbc_extract_raw(s, payload);
      break;
    }
  Dict out;
  for (const DbcSignal& s : msg.signals) {
    // The switch is compared as its raw bits, not sign-extended and not scaled.
    if (s.mux == DbcMux::Multiplexed && (!switch_value || static_cast<std::int64_t>(*switch_value) != s.mux_value))
      continue;  // absent, not zero
    const auto raw = dbc_extract_raw(s, payload);
    if (!raw) continue;  // outside the payload
    out.set(s.name, dbc_physical_value(s, *raw));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

const DbcMessage* dbc_find_message(const DbcDatabase& db, std::uint32_t frame_id) {
  // The flag bits are masked off, leaving the 29-bit identifier.
  const std::uint32_t id = frame_id & 0x1FFFFFFFu;
  // An id above 2047 cannot be an 11-bit standard identifier, so it is taken as extended even
  // without bit 31.
  const bool ext = (frame_id & 0x80000000u) != 0 || id > 0x7FF;
  for (const DbcMessage& m : db.messages)
    if (m.can_id == id && m.extended == ext) return &m;
  return nullptr;
}

CanDecoded can_msg_decode(std::span<const DbcDatabase> dbs, std::uint32_t frame_id,
                          std::span<const std::uint8_t> payload) {
  const std::uint32_t id = frame_id & 0x1FFFFFFFu;
  const bool ext = (frame_id & 0x80000000u) != 0 || id > 0x7FF;
  for (const DbcDatabase& db : dbs) {
    for (const DbcMessage& m : db.messages) {
      // The search does not stop at the first matching id: a message with the same id in this or a
      // later database can still decode the frame.
      if (m.can_id != id || m.extended != ext) continue;
      if (auto sig = dbc_decode_message(m, payload)) return {m.name, std::move(*sig)};
      console_line(fmt::format("can_db_decode failed for msg_id={}", frame_id));
    }
  }
  // An empty name tells the caller that no database decoded the frame.
  return {};
}

CanDecoded can_msg_decode(const DbcDatabase& db, std::uint32_t frame_id, std::span<const std::uint8_t> payload) {
  // One database is searched as a span of one element.
  return can_msg_decode(std::span<const DbcDatabase>(&db, 1), frame_id, payload);
}

}  // namespace mv::formats
