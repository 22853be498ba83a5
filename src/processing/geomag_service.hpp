// The online geomagnetic-model service: an HTTP GET for the declination at a position, answered
// in XML. Used only when the user names the service's host in the settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mv::processing {

// The model date every query asks for.
inline constexpr std::string_view GEOMAG_SERVICE_DATE = "2022-03-12";
// Default limit for the whole request (connect and answer).
inline constexpr long GEOMAG_SERVICE_TIMEOUT_MS = 3000;

// The request address for HOST (a host name or IP address with an optional ":port", optionally
// preceded by "http://" or "https://"; https when no scheme is given). Empty when HOST is not
// of that form (a path, user name, query or any other character is refused) or when a
// coordinate is not finite.
std::string geomag_service_url(std::string_view host, double lat, double lon, double alt);

// The declination in degrees from the service's XML answer: the text of "declination" inside
// the first "field-value" element. Empty for malformed XML, a missing element or a text that
// is not a number within -180 ... 180.
std::optional<double> geomag_service_parse_declination(std::string_view xml);

// Asks the service at HOST; empty on any failure (bad host, no connection, time-out, HTTP
// error, an answer over 1 MiB, an unexpected answer), which is logged as a warning.
std::optional<double> geomag_service_query(std::string_view host, double lat, double lon, double alt,
                                           long timeout_ms = GEOMAG_SERVICE_TIMEOUT_MS);

}  // namespace mv::processing
