// CAN database (DBC) model: messages keyed by identifier, signals with bit layout and scaling,
// value tables. Built by dbc_parse, read by the decoder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mv::formats {

enum class DbcByteOrder : std::uint8_t { Motorola = 0, Intel = 1 };
enum class DbcValueType : std::uint8_t { Integer, Float32, Float64 };
enum class DbcMux : std::uint8_t { None, Switch, Multiplexed };

struct DbcSignal {
  std::string name;
  std::uint32_t start = 0;   // DBC start bit (Intel: LSB, Motorola: sawtooth MSB)
  std::uint32_t length = 1;  // 1..64
  DbcByteOrder order = DbcByteOrder::Intel;
  bool is_signed = false;
  DbcValueType value_type = DbcValueType::Integer;
  double factor = 1.0;
  double offset = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  std::string unit;
  std::vector<std::string> receivers;
  DbcMux mux = DbcMux::None;
  std::int64_t mux_value = 0;                       // for Multiplexed: the switch value selecting this signal
  std::map<std::int64_t, std::string> value_table;  // raw value -> label (VAL_)
};

struct DbcMessage {
  std::uint32_t raw_id = 0;  // as written in the file, bit 31 = extended flag
  std::uint32_t can_id = 0;  // identifier without the flag
  bool extended = false;
  std::string name;
  std::uint32_t size = 0;  // bytes
  std::string transmitter;
  std::vector<DbcSignal> signals;
};

struct DbcDatabase {
  std::string name;                  // file name it came from (informational)
  std::vector<DbcMessage> messages;  // in file order
};

}  // namespace mv::formats
