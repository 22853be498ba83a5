// Writers of the older logger formats (versions 1 to 5): a generated QDL v6 log is rewritten
// record by record into the chosen version, with each version's raw scaling and value types.
// Channels a version cannot carry are left out; the counts per group say what was written.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace mv::samplegen {

struct LegacyLog {
  std::string content;                         // the file's bytes
  std::map<std::string, std::int64_t> counts;  // samples per data-set group
};

// Rewrites a QDL v6 buffer as a version 1..5 log. Throws SamplegenError for other versions.
LegacyLog transcode_to_legacy(std::span<const std::uint8_t> v6, int version);

// Raw value -> converted value factor of the accelerometer/gyroscope/magnetometer axes.
double legacy_axis_factor(char tag, int version);

}  // namespace mv::samplegen
