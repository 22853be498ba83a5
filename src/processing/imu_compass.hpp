// Magnetic compass heading from the horizontal magnetometer axes, corrected by the magnetic
// declination; 0 = north, positive towards west, radians in -pi ... +pi.
#pragma once

#include <optional>

#include "data/type_data.hpp"
#include "store/process_param_defines.hpp"

namespace mv::processing {

struct GeoPosition {
  double lat = 0.0;
  double lon = 0.0;
};

// -atan2(my, mx) minus the declination (degrees), wrapped once into -pi ... +pi. Without a
// declination the one at position is looked up; with neither it is 0.
double compass_getHeading(double mx, double my, std::optional<double> declination = std::nullopt,
                          std::optional<GeoPosition> position = std::nullopt);

// The horizontal field is accepted as a heading source only strictly between these lengths.
inline constexpr double COMPASS_MIN_FIELD = 0.5;
inline constexpr double COMPASS_MAX_FIELD = 1.5;

// "Heading", "Heading_Deg", "Heading_Continuous", "Heading_Continuous_Deg" and
// "Vector_Length" in "Magnetometer". The declination is "calib_mag_declination" when set,
// else the one at the mean GPS position of the log, else 0.
void Process_AGM_Compass_Heading(data::Type_Data& Data, store::Type_Meta& meta);

}  // namespace mv::processing
