// GPX documents from outside: reading never crashes or hangs; what it accepts has a time and a
// position in range on every point and survives writing and reading again; times that parse
// format back to the same instant.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/gpx_xml.hpp"

using namespace mv::formats;

namespace {

bool close(double a, double b, double abs_tol) { return std::abs(a - b) <= abs_tol + 1e-12 * std::abs(b); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto ms = gpx_parse_time(text)) {
    try {
      if (gpx_parse_time(gpx_format_time(*ms)) != ms) std::abort();
    } catch (const GpxError&) {
      // years beyond 9999 parse (offsets) but cannot be written
    }
  }

  std::vector<GpxPoint> pts;
  try {
    pts = gpx_read(text);
  } catch (const GpxError&) {
    return 0;
  }
  for (const GpxPoint& p : pts)
    if (!p.time_ms || !(std::abs(p.lat) <= 90.0) || !(std::abs(p.lon) <= 180.0) || std::isinf(p.ele)) std::abort();

  std::vector<GpxPoint> back;
  try {
    back = gpx_read(gpx_write_string(pts));
  } catch (const GpxError&) {
    // a time outside the years 0 ... 9999 cannot be written
    return 0;
  }
  if (back.size() != pts.size()) std::abort();
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (back[i].time_ms != pts[i].time_ms) std::abort();
    if (!close(back[i].lat, pts[i].lat, 6e-10) || !close(back[i].lon, pts[i].lon, 6e-10)) std::abort();
    if (std::isnan(pts[i].ele) != std::isnan(back[i].ele)) std::abort();
    if (!std::isnan(pts[i].ele) && !close(back[i].ele, pts[i].ele, 6e-4)) std::abort();
  }
  return 0;
}
