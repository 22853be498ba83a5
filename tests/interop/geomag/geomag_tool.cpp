// Declination from our built-in WMM2020 model for the interop check: reads
// "LAT LON HEIGHT_M DECIMAL_YEAR" lines on standard input, prints one declination per line.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "geo/wmm_model.hpp"

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    double lat = 0, lon = 0, height = 0, year = 0;
    if (!(in >> lat >> lon >> height >> year)) {
      std::cerr << "bad line: " << line << "\n";
      return 1;
    }
    std::printf("%.6f\n", mv::geo::wmm_declination(lat, lon, height, year));
  }
  return 0;
}
