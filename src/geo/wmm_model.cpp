/*
 * Evaluates the geomagnetic main field from Gauss coefficients read out of a JSON document, with
 * the built-in document compiled into the binary. wmm_parse_coefficients validates a document and
 * fills WmmCoefficients, and wmm2020 parses the built-in one once and caches it. wmm_field
 * converts the geodetic position to geocentric spherical coordinates and builds the Legendre
 * functions with legendre. It then sums the harmonic series with coefficients extrapolated to the
 * requested date and rotates the result back to the geodetic frame. The coefficient arrays and the
 * Legendre tables share the triangular layout given by index_of.
 */
#include "geo/wmm_model.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/json.hpp"
#include "geo/constants.hpp"

namespace mv::geo {

namespace {

// The coefficient file as shipped, wrapped into a raw string literal at build time.
constexpr std::string_view kWmm2020Json =
#include "geo/wmm2020_json.inc"
    ;

// WGS-84 ellipsoid (km) and the model's reference radius.
constexpr double kSemiMajorKm = 6378.137;
constexpr double kFlattening = 1.0 / 298.257223563;
// First eccentricity squared, e² = f(2 - f).
constexpr double kEccSq = kFlattening * (2.0 - kFlattening);
constexpr double kRefRadiusKm = 6371.2;
// Keeps the colatitude sine away from zero, since the east component is divided by it.
constexpr double kMaxLatDeg = 90.0 - 1e-6;
constexpr double kDeg = PI / 180.0;

// Triangular layout: degree n starts at n(n+1)/2, so (2, 1) is index 4, and degree n_max ends at
// index_of(n_max, n_max).
std::size_t index_of(int n, int m) { return static_cast<std::size_t>(n) * (n + 1) / 2 + m; }

// Takes the first count entries of the list at key; longer lists are accepted and the rest is
// ignored. Throws for a missing key, a non-list, a short list or a non-numeric entry.
std::vector<double> read_array(const Value& doc, const char* key, std::size_t count) {
  const Value* v = doc.get(key);
  if (!v || !v->is_list()) throw std::runtime_error(std::string("geomagnetic model: missing ") + key);
  const List& list = v->as_list();
  if (list.size() < count) throw std::runtime_error(std::string("geomagnetic model: short ") + key);
  std::vector<double> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!list[i].is_number()) throw std::runtime_error(std::string("geomagnetic model: bad value in ") + key);
    out[i] = list[i].as_double();
  }
  return out;
}

// Schmidt semi-normalised associated Legendre functions P(n, m) of cos(theta) and their
// derivatives with respect to the colatitude theta, by the usual degree recursion.
struct Legendre {
  // Both tables use the index_of layout; dp holds derivatives with respect to the colatitude.
  std::vector<double> p, dp;
};

Legendre legendre(int n_max, double cos_t, double sin_t) {
  Legendre L{std::vector<double>(index_of(n_max, n_max) + 1, 0.0),
             std::vector<double>(index_of(n_max, n_max) + 1, 0.0)};
  // P(0, 0) = 1 and its derivative stays 0, which the zero fill of the vectors provides.
  L.p[0] = 1.0;
  for (int n = 1; n <= n_max; ++n) {
    // Sectoral term from the previous one.
    const std::size_t nn = index_of(n, n), pp = index_of(n - 1, n - 1);
    // Normalisation factor taking P(n - 1, n - 1) to P(n, n); degree 1 needs none.
    const double k = n == 1 ? 1.0 : std::sqrt((2.0 * n - 1.0) / (2.0 * n));
    L.p[nn] = k * sin_t * L.p[pp];
    // Product rule: the derivative of sin(theta) is cos(theta).
    L.dp[nn] = k * (sin_t * L.dp[pp] + cos_t * L.p[pp]);
    for (int m = 0; m < n; ++m) {
      const std::size_t i = index_of(n, m), i1 = index_of(n - 1, m);
      const double a = (2.0 * n - 1.0) / std::sqrt(double(n * n - m * m));
      double p = a * cos_t * L.p[i1];
      // Product rule again, with the derivative of cos(theta) being -sin(theta).
      double dp = a * (cos_t * L.dp[i1] - sin_t * L.p[i1]);
      // The second earlier term exists only while degree n - 2 still has an order m; for m = n - 1
      // it is skipped.
      if (n - 2 >= m) {
        const std::size_t i2 = index_of(n - 2, m);
        const double b = std::sqrt(double((n - 1) * (n - 1) - m * m) / double(n * n - m * m));
        p -= b * L.p[i2];
        dp -= b * L.dp[i2];
      }
      L.p[i] = p;
      L.dp[i] = dp;
    }
  }
  return L;
}

}  // namespace

// Reads epoch and n_max before the four coefficient arrays, because the array length depends on
// n_max.
WmmCoefficients wmm_parse_coefficients(std::string_view json_text) {
  const Value doc = json_parse(json_text);
  const Value* epoch = doc.get("epoch");
  const Value* n_max = doc.get("n_max");
  if (!epoch || !epoch->is_number() || !n_max || !n_max->is_number())
    throw std::runtime_error("geomagnetic model: missing epoch or n_max");
  WmmCoefficients c;
  c.epoch = epoch->as_double();
  c.n_max = static_cast<int>(n_max->as_int());
  // The bound also keeps count small; for n_max 12, count is 12·13/2 + 12 + 1 = 91.
  if (c.n_max < 1 || c.n_max > 30) throw std::runtime_error("geomagnetic model: degree out of range");
  const std::size_t count = index_of(c.n_max, c.n_max) + 1;
  c.g = read_array(doc, "main_field_coeff_g", count);
  c.h = read_array(doc, "main_field_coeff_h", count);
  c.g_dot = read_array(doc, "secular_var_coeff_g", count);
  c.h_dot = read_array(doc, "secular_var_coeff_h", count);
  return c;
}

// Function-local static: it is parsed on the first call with thread-safe initialisation. If
// parsing throws, the exception reaches the caller and the next call tries again.
const WmmCoefficients& wmm2020() {
  static const WmmCoefficients model = wmm_parse_coefficients(kWmm2020Json);
  return model;
}

GeomagField wmm_field(const WmmCoefficients& model, double lat_deg, double lon_deg, double height_m,
                      double decimal_year) {
  GeomagField out;
  // Any non-finite input gives all-NaN fields before any trigonometry runs.
  if (!std::isfinite(lat_deg) || !std::isfinite(lon_deg) || !std::isfinite(height_m) || !std::isfinite(decimal_year)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan, nan, nan, nan, nan, nan};
  }
  // Clamped so the poles stay reachable without sin_t becoming 0.
  const double lat = std::clamp(lat_deg, -kMaxLatDeg, kMaxLatDeg) * kDeg;
  const double lon = lon_deg * kDeg;
  const double height_km = height_m / 1000.0;

  // Geodetic to geocentric: radius and geocentric latitude of the point.
  const double sin_lat = std::sin(lat), cos_lat = std::cos(lat);
  // Prime-vertical radius of curvature of the ellipsoid at this latitude, in km.
  const double rn = kSemiMajorKm / std::sqrt(1.0 - kEccSq * sin_lat * sin_lat);
  const double px = (rn + height_km) * cos_lat;
  const double pz = (rn * (1.0 - kEccSq) + height_km) * sin_lat;
  // px and pz are the point's coordinates in the meridian plane; r is its distance from the
  // earth's centre and lat_c its geocentric latitude.
  const double r = std::hypot(px, pz);
  const double lat_c = std::atan2(pz, px);
  // Colatitude theta = 90° - lat_c, so its cosine is sin(lat_c) and its sine is cos(lat_c).
  const double cos_t = std::sin(lat_c), sin_t = std::cos(lat_c);  // colatitude theta

  const Legendre L = legendre(model.n_max, cos_t, sin_t);
  // Years since the model epoch; the coefficients change linearly with it, also before the epoch.
  const double dt = decimal_year - model.epoch;

  // Sum the gradient of the potential: north, east and down components in the geocentric frame.
  double xn = 0.0, ye = 0.0, zd = 0.0;
  double ratio = kRefRadiusKm / r;
  // Multiplied by ratio once at the top of each degree, so degree 1 uses (a/r)³ and degree n uses
  // (a/r)^(n+2).
  double ratio_pow = ratio * ratio;  // (a/r)^(n+2) starts at n = 0
  for (int n = 1; n <= model.n_max; ++n) {
    ratio_pow *= ratio;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int m = 0; m <= n; ++m) {
      const std::size_t i = index_of(n, m);
      const double g = model.g[i] + dt * model.g_dot[i];
      const double h = model.h[i] + dt * model.h_dot[i];
      // For m = 0 these are 1 and 0, so only g contributes to sx and sz at that order.
      const double cm = std::cos(m * lon), sm = std::sin(m * lon);
      const double gc_hs = g * cm + h * sm;
      sx += gc_hs * L.dp[i];
      sy += m * (g * sm - h * cm) * L.p[i];
      sz += gc_hs * L.p[i];
    }
    xn += ratio_pow * sx;
    ye += ratio_pow * sy;
    // The radial derivative brings the factor (n + 1); the minus sign makes zd point down.
    zd -= ratio_pow * (n + 1) * sz;
  }
  // The east term carries 1/sin(theta) from the longitude derivative; the latitude clamp keeps it
  // finite.
  ye /= sin_t;

  // Rotate north and down from the geocentric into the geodetic vertical.
  const double psi = lat_c - lat;
  out.x = xn * std::cos(psi) - zd * std::sin(psi);
  out.z = xn * std::sin(psi) + zd * std::cos(psi);
  out.y = ye;
  out.h = std::hypot(out.x, out.y);
  out.f = std::hypot(out.h, out.z);
  // atan2 gives the declination in -180 ... 180, positive when y (east) is positive.
  out.declination_deg = std::atan2(out.y, out.x) / kDeg;
  out.inclination_deg = std::atan2(out.z, out.h) / kDeg;
  return out;
}

double wmm_declination(double lat_deg, double lon_deg, double height_m, double decimal_year) {
  // Written as a negated range test so that a NaN latitude fails it as well.
  if (!(lat_deg >= -90.0 && lat_deg <= 90.0)) return std::numeric_limits<double>::quiet_NaN();
  return wmm_field(wmm2020(), lat_deg, lon_deg, height_m, decimal_year).declination_deg;
}

// Counts days with std::chrono, so leap years are handled: 2024-03-01 is 60 days after 1 January
// of a 366-day year, giving 2024 + 60/366 ≈ 2024.164.
double decimal_year(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  const sys_days start{std::chrono::year{year} / January / 1};
  const sys_days next{std::chrono::year{year + 1} / January / 1};
  const sys_days date{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}};
  return year + double((date - start).count()) / double((next - start).count());
}

}  // namespace mv::geo
