// QDL v6 record layout: message types, their templates and lengths, field offsets and the
// one-character tags that name a record's channel group. A record is
//   u32 time stamp (ms) | u8 type | u8 tag | values | '#'
// with every number little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mv::formats {

using namespace std::string_view_literals;

// Each value equals the type byte found at offset 4 of a record. It indexes both MSG_MASK_V6 and
// the length table, so enumerator order must match the table order.
enum class MsgType : std::uint8_t {
  MSG_ID_MARKER = 0,
  MSG_ID_TAG_ONLY = 1,
  MSG_ID_BYTE = 2,
  MSG_ID_UINT16 = 3,
  MSG_ID_INT16 = 4,
  MSG_ID_UINT32 = 5,
  MSG_ID_INT32 = 6,
  MSG_ID_FLOAT = 7,
  MSG_ID_STRING = 8,
  MSG_ID_BINARY = 9,
  MSG_ID_UINT64 = 10,
  MSG_ID_INT64 = 11,
  MSG_ID_DOUBLE = 12,
  MSG_ID_ID_INT32 = 13,
  MSG_ID_ID_FLOAT = 14,
  MSG_ID_ID_DOUBLE = 15,
  MSG_ID_FLOAT_X2 = 16,
  MSG_ID_FLOAT_X3 = 17,
  MSG_ID_FLOAT_X4 = 18,
  MSG_ID_FLOAT_X5 = 19,
  MSG_ID_FLOAT_X6 = 20,
  MSG_ID_ID_FLOAT_X2 = 21,
  MSG_ID_INT16_X5 = 22,
  MSG_ID_ID_FLOAT_X3 = 23,
  MSG_ID_ID_DOUBLE_X3 = 24,
  MSG_ID_DOUBLE_X2 = 25,
  MSG_ID_DOUBLE_X3 = 26,
  MSG_ID_CAN_MSG = 27,
  MSG_ID_ID_STRING = 28,
  MSG_ID_ID_BINARY = 29,
  MSG_ID_ID_INT64 = 30,
  MSG_ID_ID_UINT64 = 31,
  MSG_ID_ID_UINT32 = 32,
};

// One past the highest enumerator (32 + 1). It sizes both per-type tables and bounds
// is_known_msg_type.
inline constexpr std::size_t MSG_TYPE_COUNT = 33;
// The last byte of every record. After damage, the stream reader searches for this byte to get
// back in step.
inline constexpr std::uint8_t QDL_END_MARKER = 0x23;  // '#'

// Type bytes 0..32 are known. Any other byte cannot be looked up in the tables.
inline constexpr bool is_known_msg_type(std::uint8_t b) { return b < MSG_TYPE_COUNT; }

// Field offsets inside a record.
inline constexpr std::size_t MASK_INDEX_V6_TIMESTAMP = 0;
// The type byte follows the four time stamp bytes.
inline constexpr std::size_t MASK_INDEX_V6_MSG_ID = 4;
inline constexpr std::size_t MASK_INDEX_V6_TAG = 5;
// Offsets that share a value name the different fields that templates place there: offset 6 holds
// values, an identifier or a length.
inline constexpr std::size_t MASK_INDEX_V6_VALUE = 6;
inline constexpr std::size_t MASK_INDEX_V6_ID = 6;
inline constexpr std::size_t MASK_INDEX_V6_LENGTH = 6;
// Offset 8 follows either a two-byte identifier or a two-byte length.
inline constexpr std::size_t MASK_INDEX_V6_VALUE_wID = 8;
inline constexpr std::size_t MASK_INDEX_V6_VALUE_wVARIABLE = 8;
inline constexpr std::size_t MASK_INDEX_V6_ID_wVariable = 8;
// Offset 10 follows a length and then an identifier. For example, the type 28 template places its
// length at 6..7, its identifier at 8..9 and its text from 10.
inline constexpr std::size_t MASK_INDEX_V6_VALUE_wVARIABLE_wID = 10;

// Templates: 'T' time stamp, the type byte itself, 'A' tag, 'B' byte, 'U' unsigned, 'I' signed,
// 'F' float, 'D' double, 'X' identifier, 'L' length, "S*"/"B*" variable text/bytes, '#' end.
// (Literals are split after each type byte so that a following hex letter is not absorbed.)
inline constexpr std::array<std::string_view, MSG_TYPE_COUNT> MSG_MASK_V6 = {
    "TTTT"
    "\x00"
    "#"sv,
    "TTTT"
    "\x01"
    "A#"sv,
    "TTTT"
    "\x02"
    "AB#"sv,
    "TTTT"
    "\x03"
    "AUU#"sv,
    "TTTT"
    "\x04"
    "AII#"sv,
    "TTTT"
    "\x05"
    "AUUUU#"sv,
    "TTTT"
    "\x06"
    "AIIII#"sv,
    "TTTT"
    "\x07"
    "AFFFF#"sv,
    "TTTT"
    "\x08"
    "ALLS*#"sv,
    "TTTT"
    "\x09"
    "ALLB*#"sv,
    "TTTT"
    "\x0a"
    "AUUUUUUUU#"sv,
    "TTTT"
    "\x0b"
    "AIIIIIIII#"sv,
    "TTTT"
    "\x0c"
    "ADDDDDDDD#"sv,
    "TTTT"
    "\x0d"
    "AXXIIII#"sv,
    "TTTT"
    "\x0e"
    "AXXFFFF#"sv,
    "TTTT"
    "\x0f"
    "AXXDDDDDDDD#"sv,
    "TTTT"
    "\x10"
    "AFFFFFFFF#"sv,
    "TTTT"
    "\x11"
    "AFFFFFFFFFFFF#"sv,
    "TTTT"
    "\x12"
    "AFFFFFFFFFFFFFFFF#"sv,
    "TTTT"
    "\x13"
    "AFFFFFFFFFFFFFFFFFFFF#"sv,
    "TTTT"
    "\x14"
    "AFFFFFFFFFFFFFFFFFFFFFFFF#"sv,
    "TTTT"
    "\x15"
    "AXXFFFFFFFF#"sv,
    "TTTT"
    "\x16"
    "AIIIIIIIIII#"sv,
    "TTTT"
    "\x17"
    "AXXFFFFFFFFFFFF#"sv,
    "TTTT"
    "\x18"
    "AXXDDDDDDDDDDDDDDDDDDDDDDDD#"sv,
    "TTTT"
    "\x19"
    "ADDDDDDDDDDDDDDDD#"sv,
    "TTTT"
    "\x1a"
    "ADDDDDDDDDDDDDDDDDDDDDDDD#"sv,
    "TTTT"
    "\x1b"
    "ALLXXXXB*#"sv,
    "TTTT"
    "\x1c"
    "ALLXXS*#"sv,
    "TTTT"
    "\x1d"
    "ALLXXB*#"sv,
    "TTTT"
    "\x1e"
    "AXXIIIIIIII#"sv,
    "TTTT"
    "\x1f"
    "AXXUUUUUUUU#"sv,
    "TTTT"
    "\x20"
    "AXXUUUU#"sv,
};

// A template is variable when it contains the text or bytes placeholder, "S*" or "B*".
inline constexpr bool is_variable_template(std::string_view m) {
  return m.find("S*"sv) != std::string_view::npos || m.find("B*"sv) != std::string_view::npos;
}

// Record length per type; for the variable types the length without the variable part.
inline constexpr std::array<std::uint8_t, MSG_TYPE_COUNT> LOOKUP_DATA_MSG_LEN_VERSION6 = [] {
  // Zero-filled first. The loop then writes every one of the MSG_TYPE_COUNT entries.
  std::array<std::uint8_t, MSG_TYPE_COUNT> a{};
  for (std::size_t i = 0; i < MSG_TYPE_COUNT; ++i)
    a[i] = static_cast<std::uint8_t>(MSG_MASK_V6[i].size() - (is_variable_template(MSG_MASK_V6[i]) ? 2 : 0));
  return a;
}();

// Expects a value below MSG_TYPE_COUNT, because the index is not checked.
inline constexpr std::uint8_t msg_len(MsgType t) { return LOOKUP_DATA_MSG_LEN_VERSION6[static_cast<std::uint8_t>(t)]; }

// Tags: the channel group of a record.
inline constexpr char TAG_NONE = '\0';
inline constexpr char TAG_META = '@';
inline constexpr char TAG_TRIGGER_SYNC = 'R';
inline constexpr char TAG_GPS_TIME = 'T';
inline constexpr char TAG_GPS_DATE = 'D';
inline constexpr char TAG_GPS_VELOCITY = 'V';
inline constexpr char TAG_GPS_POSITION = 'P';
inline constexpr char TAG_GPS_ALTITUDE = 'E';
inline constexpr char TAG_GPS_SATCOUNT = 'S';
inline constexpr char TAG_GPS_SENTCOUNT = 'C';
inline constexpr char TAG_GPS_FAILED_SC = 'F';
inline constexpr char TAG_GPS_FIX = 'I';
inline constexpr char TAG_GPS_HEADING = 'H';
inline constexpr char TAG_ACCEL = 'A';
inline constexpr char TAG_GYRO = 'G';
inline constexpr char TAG_MAG = 'M';
inline constexpr char TAG_BARO_ALTITUDE = 'B';
inline constexpr char TAG_BARO_PRESSURE = 'K';
inline constexpr char TAG_BATTERY_DATA = 'O';
inline constexpr char TAG_STRING_LOG = 'l';
inline constexpr char TAG_BYTES_LOG = 'n';
inline constexpr char TAG_MISC = 'k';
inline constexpr char TAG_NAV = 'N';
inline constexpr char TAG_QUADRO = 'q';
inline constexpr char TAG_SENSOR_1X = 'h';
inline constexpr char TAG_SENSOR_2X = 'i';
inline constexpr char TAG_SENSOR_3X = 'j';
inline constexpr char TAG_HV_BAT = 'b';
inline constexpr char TAG_DMC_STATUS = 'd';
inline constexpr char TAG_DMC_MOTOR = 'm';
inline constexpr char TAG_MOTOR_SUPPLY = 'p';
inline constexpr char TAG_MOTOR_DYNAMICS = 'r';
inline constexpr char TAG_CAN_MSG = 'c';
inline constexpr char TAG_DEBUG_S = 's';
inline constexpr char TAG_DEBUG_T = 't';
inline constexpr char TAG_DEBUG_U = 'u';
inline constexpr char TAG_DEBUG_V = 'v';
inline constexpr char TAG_DEBUG_W = 'W';
inline constexpr char TAG_DEBUG_w = 'w';
inline constexpr char TAG_DEBUG_X = 'X';
inline constexpr char TAG_DEBUG_Y = 'Y';
inline constexpr char TAG_DEBUG_Z = 'Z';
// These three tags are the byte values 1, 2 and 3 rather than printable characters. They are
// looked up by byte like every other tag.
inline constexpr char TAG_DEBUG_MODULE_DT = '\x01';
inline constexpr char TAG_DEBUG_MODULE_DT_BETWEEN = '\x02';
inline constexpr char TAG_DEBUG_MODULE_USAGE = '\x03';
// Control records, not channels.
inline constexpr char TAG_VERSION = 'U';
// post_process_sample only logs this tag's parameter and leaves its samples unchanged.
inline constexpr char TAG_LOGPARAM = '-';
inline constexpr char TAG_VALUE_LOGFILEPARAM_SPLIT = 'S';
inline constexpr char TAG_VALUE_LOGFILEPARAM_CONTINUATION = '+';

}  // namespace mv::formats
