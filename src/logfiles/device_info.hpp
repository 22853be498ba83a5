// What a connected logger's drive tells about it (README information, firmware bundles), putting
// a firmware image onto the drive, firmware version comparison, and the device-id ranges.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace mv::logfiles {

// ---- device ids ----
struct DeviceIdRange {
  std::int64_t from;
  std::int64_t to;  // included
  bool contains(std::int64_t id) const { return id >= from && id <= to; }
};
inline constexpr DeviceIdRange DEVICE_ID_RANGE_PRODUCTION{1, 268435455};
inline constexpr DeviceIdRange DEVICE_ID_RANGE_DEVELOP{268435456, 536870911};
inline constexpr DeviceIdRange DEVICE_ID_RANGE_TEMPORARY{536870912, 805306367};
inline constexpr DeviceIdRange DEVICE_ID_RANGE_VIRTUAL{805306368, 1073741823};
// The program's own device id (develop range).
inline constexpr std::int64_t DEVICE_ID_MORVANE = 268439553;

inline bool device_id_is_valid(std::int64_t id) { return id > 0; }
// "production", "develop", "temporary" or "virtual"; nothing outside the four ranges.
std::optional<std::string> device_id_category(std::int64_t id);

// ---- firmware builds ----
inline constexpr const char* PIO_PLATFORM_AVR = "atmelavr";
inline constexpr const char* PIO_PLATFORM_SAMD = "atmelsam";
inline constexpr const char* PIO_PLATFORM_RP2040_MBED = "raspberrypi";
inline constexpr const char* PIO_PLATFORM_RP2040_ALT = "rp2040";
inline constexpr const char* PIO_PLATFORM_ESP8266 = "espressif8266";
inline constexpr const char* PIO_PLATFORM_ESP32 = "espressif32";
inline constexpr const char* PIO_PLATFORM_TEENSY = "teensy";
inline constexpr const char* PIO_PLATFORM_STM32 = "ststm32";
inline constexpr const char* KEY_PIO_PLATFORM = "platform";
inline constexpr const char* KEY_PLATFORM_VERSION = "platform_version";
inline constexpr const char* KEY_BUILD_FLAGS_RAW = "build_flags_raw";
inline constexpr const char* KEY_BUILD_FLAGS = "build_flags";

// The information lines of the drive's "README.TXT" as a mapping ("project_name", "branch",
// "platform", "build_name", "version", "build_date", "device_id", "device_name"); empty when the
// file is missing. A later line with the same label wins.
Dict qdevice_extract_info(const std::string& drive);
// The same, from the README text itself.
Dict device_info_from_readme(std::string_view text);

// Replaces the firmware file of the same name in the drive's root (which the logger offers) by
// `firmware_file`. The image goes to a temporary file on the drive first and is renamed over the
// target once flushed, so a failed copy leaves the previous file. Throws std::runtime_error when
// the target is missing or anything fails; nothing is changed then.
void qdevice_upload_firmware_msc(const std::string& drive, const std::string& firmware_file);

// The image of a firmware bundle folder, by the "platform" of its "version.json": "firmware.bin"
// for espressif32, "firmware.uf2" for rp2040; nothing otherwise.
std::optional<std::string> qdevice_get_firmware_from_bundle(const std::string& bundle_folder);

// True when `new_version` ("1.4", "1.4a", "1.4.1a") is newer than `current`. Empty or malformed
// versions log a warning and give false.
bool qdevices_version_is_newer(const std::string& current, const std::string& new_version);
// The newest of the list (the first of equals); nothing for an empty list.
std::optional<std::string> qdevices_version_get_latest(const std::vector<std::string>& versions);

}  // namespace mv::logfiles
