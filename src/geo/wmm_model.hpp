// The World Magnetic Model: the earth's main magnetic field from spherical-harmonic coefficients
// with a linear secular variation, evaluated at a geodetic position and a date. The WMM2020
// coefficients (src/geo/data/wmm-2020.json) are compiled in, so no network is needed.
#pragma once

#include <string_view>
#include <vector>

namespace mv::geo {

// Gauss coefficients in nT (and nT per year), indexed n(n+1)/2 + m for degree n >= 1 and
// order 0 <= m <= n; index 0 is unused.
struct WmmCoefficients {
  double epoch = 0.0;  // decimal year the main field refers to
  int n_max = 0;
  std::vector<double> g, h, g_dot, h_dot;
};

// Field at a point, in the geodetic frame: x north, y east, z down (nT); angles in degrees.
struct GeomagField {
  double x = 0.0, y = 0.0, z = 0.0;
  double h = 0.0;                // horizontal intensity
  double f = 0.0;                // total intensity
  double declination_deg = 0.0;  // angle from true north to magnetic north, positive east
  double inclination_deg = 0.0;  // dip below the horizontal, positive down
};

// Reads a coefficient file in the JSON form of src/geo/data (keys "epoch", "n_max",
// "main_field_coeff_g" ...). Throws std::runtime_error on a missing key, a wrong array length
// or a degree outside 1 ... 30.
WmmCoefficients wmm_parse_coefficients(std::string_view json_text);

// The built-in WMM2020 model (parsed once).
const WmmCoefficients& wmm2020();

// Field at geodetic latitude/longitude (degrees, WGS-84), height above the ellipsoid (metres)
// and a decimal year (2022.5 = mid-2022). Latitudes beyond +-(90 - 1e-6) are taken at that
// bound, where the east component is still defined. Non-finite input gives NaN fields.
GeomagField wmm_field(const WmmCoefficients& model, double lat_deg, double lon_deg, double height_m,
                      double decimal_year);

// Declination in degrees from the built-in WMM2020 model; NaN for a non-finite input or a
// latitude outside -90 ... 90.
double wmm_declination(double lat_deg, double lon_deg, double height_m, double decimal_year);

// Decimal year of a calendar date (start of the day): year + days before it / days in the year.
double decimal_year(int year, unsigned month, unsigned day);

}  // namespace mv::geo
