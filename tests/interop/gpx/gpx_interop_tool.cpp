// Helper for the GPX interoperability tests with gpsbabel:
//   write PATH              writes the reference track with our writer and prints its points
//   read PATH               prints the points our reader takes from a GPX file
//   import GPX ROOT         imports the file as log 1 of 2023-03-05 under ROOT, processes it and
//                           prints the final "Distance" of "GPS_Speed" of the processed log
//                           as the last line, "distance_m=..."
// Points are printed as JSON: [[lat, lon, ele or null, time in ms], ...].
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "exports/gpx_export.hpp"
#include "formats/gpx_xml.hpp"
#include "store/datafile.hpp"

using namespace mv;
using formats::GpxPoint;

namespace {

// Two minutes at 1 Hz around the world's corners: signs, many decimals, elevations with and
// without, times with and without milliseconds.
std::vector<GpxPoint> reference() {
  std::vector<GpxPoint> pts;
  const std::int64_t t0 = 1677974400000 + 37230000;  // 2023-03-05T10:20:30Z
  for (int i = 0; i < 120; ++i) {
    GpxPoint p;
    p.lat = (i % 2 ? -1 : 1) * std::fmod(12.3456789 + i * 0.7312345671, 89.0);
    p.lon = (i % 3 ? 1 : -1) * std::fmod(1.000000001 + i * 1.4987654329, 179.0);
    if (i % 4 != 3) p.ele = -20.125 + 13.375 * i;
    p.time_ms = t0 + i * 1000 + (i % 5 == 0 ? 0 : 37 * i % 1000);
    pts.push_back(p);
  }
  return pts;
}

void print_points(const std::vector<GpxPoint>& pts) {
  std::string out = "[";
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const GpxPoint& p = pts[i];
    out += fmt::format("{}[{:.12f}, {:.12f}, {}, {}]", i ? ",\n" : "", p.lat, p.lon,
                       std::isnan(p.ele) ? std::string("null") : fmt::format("{:.6f}", p.ele), *p.time_ms);
  }
  std::puts((out + "]").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  syslogger().setLevel(LogLevel::Error);
  try {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
      const auto pts = reference();
      formats::gpx_write_file(argv[2], pts);
      print_points(pts);
      return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) {
      print_points(formats::gpx_read_file(argv[2]));
      return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "import") == 0) {
      const bool ok = exports::Import_GPXFile(argv[2], "2023-03-05", 1, argv[3], true, true);
      const data::Type_Data d = store::LoadData("2023-03-05", 1, false, argv[3]);
      const auto* g = d.find("GPS_Speed");
      const auto* dist = g ? g->find("Distance") : nullptr;
      if (!ok || !dist || dist->empty()) {
        std::fprintf(stderr, "import failed\n");
        return 1;
      }
      // The import prints its progress on standard output; the result is the last line.
      std::printf("distance_m=%.6f\n", dist->to_doubles().back());
      return 0;
    }
    std::fprintf(stderr, "usage: %s write PATH | read PATH | import GPX ROOT\n", argv[0]);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
