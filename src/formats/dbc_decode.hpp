// Decoding CAN frames with DBC databases: bit extraction (Intel/Motorola, signed, float),
// scaling, simple multiplexing and value tables. Never reads past the payload.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/value.hpp"
#include "formats/dbc_model.hpp"

namespace mv::formats {

// The raw bits of a signal, zero-extended; nullopt when the payload is too short.
std::optional<std::uint64_t> dbc_extract_raw(const DbcSignal& sig, std::span<const std::uint8_t> payload);
// The physical value of a raw value: the value-table label as text when one exists, else
// raw * factor + offset (an integer when factor and offset are whole and the result fits).
Value dbc_physical_value(const DbcSignal& sig, std::uint64_t raw);

// Decoded signals of one message in definition order; signals outside the payload and
// multiplexed signals whose switch value differs are left out. nullopt when the payload
// covers none of the signals.
std::optional<Dict> dbc_decode_message(const DbcMessage& msg, std::span<const std::uint8_t> payload);

// The message of a database for a frame identifier (bit 31 or an id above 0x7FF = extended).
const DbcMessage* dbc_find_message(const DbcDatabase& db, std::uint32_t frame_id);

struct CanDecoded {
  std::string name;  // message name; empty when no database decodes the frame
  Dict signals;
};
// Tries the databases in order; the first message that decodes with at least one signal wins.
// A failing decode writes "can_db_decode failed for msg_id=<id>" and the search goes on.
CanDecoded can_msg_decode(std::span<const DbcDatabase> dbs, std::uint32_t frame_id,
                          std::span<const std::uint8_t> payload);
CanDecoded can_msg_decode(const DbcDatabase& db, std::uint32_t frame_id, std::span<const std::uint8_t> payload);

}  // namespace mv::formats
