// GPX 1.1 track files: writing one track with one segment from a list of points, and reading
// the points of every track and segment of a document in file order. Files from outside are
// untrusted: the size and the element nesting are bounded, no DTD or external entity is ever
// processed, and every problem is reported as a GpxError that names it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mv::formats {

// A malformed or unreadable GPX document, or a point that cannot be written.
class GpxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Largest GPX document accepted (bytes) and deepest element nesting.
inline constexpr std::size_t GPX_MAX_BYTES = std::size_t{256} << 20;
inline constexpr int GPX_MAX_DEPTH = 64;

struct GpxPoint {
  double lat = 0.0;                                       // degrees, -90 ... 90
  double lon = 0.0;                                       // degrees, -180 ... 180
  double ele = std::numeric_limits<double>::quiet_NaN();  // metres; NaN: no elevation
  std::optional<std::int64_t> time_ms;                    // UTC, milliseconds since 1970
};

// "2023-03-05T10:20:30Z", with ".mmm" before the "Z" when the milliseconds are not 0.
// Throws GpxError for years outside 0 ... 9999.
std::string gpx_format_time(std::int64_t utc_ms);
// ISO 8601 date and time: "YYYY-MM-DDTHH:MM:SS", optional fraction of a second (rounded to
// the millisecond), then "Z", "+HH:MM", "-HH:MM", "+HHMM", "+HH" or nothing (taken as UTC).
// Leading and trailing blanks are ignored. nullopt when the text is not such a time.
std::optional<std::int64_t> gpx_parse_time(std::string_view text);

// The GPX document of the points (lat/lon with 9 decimals, elevation with 3, time when
// present). Throws GpxError for a point with an invalid position or time.
std::string gpx_write_string(std::span<const GpxPoint> points);
// Writes the document to path (atomically) and returns its text.
std::string gpx_write_file(const std::filesystem::path& path, std::span<const GpxPoint> points);

// The track points of every track and segment, in file order. Every point needs "lat" and
// "lon" attributes in range and a time; "ele" is optional. Waypoints and routes are ignored.
// Throws GpxError naming the problem (and the point and line where one is involved).
std::vector<GpxPoint> gpx_read(std::string_view document);
// The same for a file; throws GpxError when it cannot be read or exceeds GPX_MAX_BYTES.
std::vector<GpxPoint> gpx_read_file(const std::filesystem::path& path);

}  // namespace mv::formats
