// Laps in the frame of gate A: positions become metres north and west of the gate, the height
// starts at 0, and laps without navigation positions stay as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/type_data.hpp"
#include "geo/geodesy.hpp"
#include "tracks/lap_frame.hpp"

namespace mv::tracks {
namespace {

const geo::LatLon kGate{48.30, 11.60};

TEST(LapFrame, NavPositionsRelativeToGateA) {
  const std::vector<geo::PlaneXY> truth{{5.0, -3.0}, {120.0, 40.0}, {-60.5, 300.25}};
  std::vector<double> lat, lon;
  for (const auto& p : truth) {
    const geo::LatLon ll = geo::project_plane_2_latlon(p, kGate);
    lat.push_back(ll.lat);
    lon.push_back(ll.lon);
  }
  data::Type_Data lap;
  lap["Nav"].set("Time", data::Type_Trace(std::vector<double>{0, 1, 2}));
  lap["Nav"].set("p_geo_x", data::Type_Trace(lat));
  lap["Nav"].set("p_geo_y", data::Type_Trace(lon));
  lap["Nav"].set("p_nav_x", data::Type_Trace(std::vector<double>{900, 901, 902}));  // the log's own frame
  lap["Nav"].set("p_nav_z", data::Type_Trace(std::vector<double>{NAN, 12.5, 10.0}));
  Lap_Nav_toGateFrame(lap, kGate);
  const auto x = lap.find("Nav")->find("p_nav_x")->to_doubles();
  const auto y = lap.find("Nav")->find("p_nav_y")->to_doubles();
  const auto z = lap.find("Nav")->find("p_nav_z")->to_doubles();
  for (std::size_t i = 0; i < truth.size(); ++i) {
    EXPECT_NEAR(x[i], truth[i].x, 1e-6) << i;
    EXPECT_NEAR(y[i], truth[i].y, 1e-6) << i;
  }
  EXPECT_TRUE(std::isnan(z[0]));
  EXPECT_EQ(z[1], 0.0);
  EXPECT_EQ(z[2], -2.5);

  data::Type_Data other;
  other["Nav"].set("p_nav_x", data::Type_Trace(std::vector<double>{1, 2}));
  other["GPS_Position"].set("Lat", data::Type_Trace(std::vector<double>{48.3, 48.3}));
  const data::Type_Data before = other;
  Lap_Nav_toGateFrame(other, kGate);
  EXPECT_EQ(other.find("Nav")->find("p_nav_x")->to_doubles(), before.find("Nav")->find("p_nav_x")->to_doubles());
  EXPECT_FALSE(other.find("Nav")->contains("p_nav_y"));
}

}  // namespace
}  // namespace mv::tracks
