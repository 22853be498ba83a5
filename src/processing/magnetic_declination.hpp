// Magnetic declination for the compass heading.
#pragma once

#include <string_view>

namespace mv::processing {

// Setting naming the host of an online geomagnetic-model service (see geomag_service.hpp).
inline constexpr std::string_view SETTING_GEOMAG_SERVICE_HOST = "GEOMAG_SERVICE_HOST";

// Declination in degrees (positive east) at latitude/longitude (degrees) and altitude (metres)
// on 2022-03-12. With the setting GEOMAG_SERVICE_HOST the service at that host answers (0 when
// it fails); without it the built-in World Magnetic Model 2020 does, with no network. 0 for a
// position that is not finite or a latitude outside -90 ... 90.
double get_compass_declination(double lat, double lon, double alt = 0);

}  // namespace mv::processing
