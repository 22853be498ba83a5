/*
 * Picks the declination source: a configured service host answers over the network; otherwise the
 * built-in magnetic model is evaluated at a fixed epoch. A failure from either source gives 0.
 */
#include "processing/magnetic_declination.hpp"

#include <cmath>

#include "core/config.hpp"
#include "geo/wmm_model.hpp"
#include "processing/geomag_service.hpp"

namespace mv::processing {

double get_compass_declination(double lat, double lon, double alt) {
  const Value host = CONFIG().get(SETTING_GEOMAG_SERVICE_HOST);
  if (host.is_string() && !host.as_string().empty())
    return geomag_service_query(host.as_string(), lat, lon, alt).value_or(0.0);
  const double d = geo::wmm_declination(lat, lon, alt, geo::decimal_year(2022, 3, 12));
  return std::isfinite(d) ? d : 0.0;
}

}  // namespace mv::processing
