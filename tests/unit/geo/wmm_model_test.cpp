#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "geo/wmm_model.hpp"

using namespace mv::geo;

namespace {

// Published test values of the WMM2020 model (height in km; X, Y, Z in nT; angles in degrees),
// spread over its five years, both hemispheres and next to the north pole.
struct Reference {
  double year, height_km, lat, lon, x, y, z, incl, decl;
};
constexpr Reference kReferences[] = {
    {2020.0, 28, 89, -121, -575.7, -1396.0, 56082.3, 88.46, -112.41},
    {2020.0, 48, 80, -96, 1518.0, -1160.5, 55671.9, 88.03, -37.40},
    {2020.5, 6, -36, -137, 23948.6, 8791.9, -32897.6, -52.21, 20.16},
    {2021.0, 74, -57, 3, 13228.0, -5423.3, -23859.2, -59.07, -22.29},
    {2021.5, 14, 0, 80, 39246.6, -2338.9, -12258.0, -17.32, -3.41},
    {2022.0, 37, -66, -5, 16404.3, -5011.2, -28849.5, -59.27, -16.99},
    {2022.5, 8, 62, 53, 12336.1, 4236.6, 54498.1, 76.54, 18.95},
    {2023.0, 49, 20, 167, 30099.4, 2737.4, 15301.2, 26.85, 5.20},
    {2023.5, 28, 54, -120, 14556.6, 4230.3, 52945.6, 74.02, 16.20},
    {2024.0, 95, -60, -59, 18099.3, 2821.2, -26193.2, -55.03, 8.86},
    {2024.5, 31, 13, -132, 28046.9, 4548.8, 17417.2, 31.51, 9.21},
};

}  // namespace

TEST(WmmModel, MatchesPublishedTestValues) {
  for (const Reference& r : kReferences) {
    SCOPED_TRACE(testing::Message() << r.year << " " << r.lat << "," << r.lon << " h=" << r.height_km);
    const GeomagField f = wmm_field(wmm2020(), r.lat, r.lon, r.height_km * 1000.0, r.year);
    // The published values are rounded to 0.1 nT and 0.01 degrees.
    EXPECT_NEAR(f.x, r.x, 0.15);
    EXPECT_NEAR(f.y, r.y, 0.15);
    EXPECT_NEAR(f.z, r.z, 0.15);
    EXPECT_NEAR(f.inclination_deg, r.incl, 0.006);
    EXPECT_NEAR(f.declination_deg, r.decl, 0.006);
    EXPECT_NEAR(wmm_declination(r.lat, r.lon, r.height_km * 1000.0, r.year), r.decl, 0.006);
  }
}

TEST(WmmModel, PolesAndBadInputStayDefined) {
  // At the geographic poles the east component is taken just off the pole: finite, no NaN.
  for (const double lat : {90.0, -90.0}) {
    const GeomagField f = wmm_field(wmm2020(), lat, 10.0, 0.0, 2022.2);
    EXPECT_TRUE(std::isfinite(f.declination_deg) && std::isfinite(f.f)) << lat;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(wmm_declination(nan, 10.0, 0.0, 2022.2)));
  EXPECT_TRUE(std::isnan(wmm_declination(47.0, inf, 0.0, 2022.2)));
  EXPECT_TRUE(std::isnan(wmm_declination(47.0, 10.0, nan, 2022.2)));
  EXPECT_TRUE(std::isnan(wmm_declination(90.5, 10.0, 0.0, 2022.2)));
  // Longitudes outside -180 ... 180 name the same meridian.
  EXPECT_NEAR(wmm_declination(47.0, 370.0, 0.0, 2022.2), wmm_declination(47.0, 10.0, 0.0, 2022.2), 1e-9);
}

TEST(WmmModel, CoefficientFileErrors) {
  EXPECT_THROW(wmm_parse_coefficients("{}"), std::runtime_error);
  EXPECT_THROW(wmm_parse_coefficients("not json"), std::runtime_error);
  // Degree 1 needs three entries per array (index 0 unused).
  const char* ok =
      R"({"epoch": 2020, "n_max": 1, "main_field_coeff_g": [0, -29000, -1500],
          "main_field_coeff_h": [0, 0, 4600], "secular_var_coeff_g": [0, 6, 7],
          "secular_var_coeff_h": [0, 0, -25]})";
  const WmmCoefficients c = wmm_parse_coefficients(ok);
  EXPECT_EQ(c.n_max, 1);
  EXPECT_EQ(c.h[2], 4600);
  // A pure axial dipole points due north everywhere.
  WmmCoefficients dipole = c;
  dipole.g = {0, -29000, 0};
  dipole.h = dipole.g_dot = dipole.h_dot = {0, 0, 0};
  EXPECT_NEAR(wmm_field(dipole, 35.0, 123.0, 0.0, 2022.0).declination_deg, 0.0, 1e-12);
  const char* short_array =
      R"({"epoch": 2020, "n_max": 2, "main_field_coeff_g": [0, 1, 2],
          "main_field_coeff_h": [0, 0, 1], "secular_var_coeff_g": [0, 0, 0],
          "secular_var_coeff_h": [0, 0, 0]})";
  EXPECT_THROW(wmm_parse_coefficients(short_array), std::runtime_error);
  EXPECT_THROW(wmm_parse_coefficients(R"({"epoch": 2020, "n_max": 0})"), std::runtime_error);
}

TEST(WmmModel, DecimalYear) {
  EXPECT_DOUBLE_EQ(decimal_year(2022, 1, 1), 2022.0);
  EXPECT_DOUBLE_EQ(decimal_year(2022, 3, 12), 2022.0 + 70.0 / 365.0);
  EXPECT_DOUBLE_EQ(decimal_year(2020, 12, 31), 2020.0 + 365.0 / 366.0);
}
