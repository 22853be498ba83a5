/*
 * Checks the 2D/ND geometry and numeric helpers with hand-worked cases: segment intersection
 * kinds, signed angle differences, angles between vectors, the foot of a perpendicular, rotation,
 * direction, distance and interpolation of 2D points, then the validity tests for plain doubles
 * and mv::Value along with clamping and mean.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geo/help_math.hpp"

using namespace mv::geo;

// Segments are bounded: a crossing beyond an end gives None, while a shared end point counts as a
// Point. Collinear overlaps are reported as Overlap only when the flag is set, and as None
// otherwise.
TEST(SegmentIntersection, Cases) {
  using K = Intersection::Kind;
  struct Case {
    const char* what;
    Segment2d a, b;
    bool overlap_flag;
    K kind;
    Vec2d point;
  } cases[] = {
      {"crossing", {{0, 0}, {2, 2}}, {{0, 2}, {2, 0}}, false, K::Point, {1, 1}},
      {"touch at end point", {{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, false, K::Point, {1, 0}},
      {"would cross beyond the end", {{0, 0}, {1, 0}}, {{2, -1}, {2, 1}}, false, K::None, {}},
      {"parallel", {{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}, false, K::None, {}},
      {"collinear overlap without flag", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, false, K::None, {}},
      {"collinear overlap with flag", {{0, 0}, {2, 0}}, {{1, 0}, {3, 0}}, true, K::Overlap, {}},
      {"collinear, second contains first", {{1, 0}, {2, 0}}, {{0, 0}, {3, 0}}, true, K::Overlap, {}},
      {"collinear disjoint with flag", {{0, 0}, {1, 0}}, {{2, 0}, {3, 0}}, true, K::None, {}},
  };
  for (const auto& c : cases) {
    const Intersection r = Line_2_Line_Intersect(c.a, c.b, c.overlap_flag);
    EXPECT_EQ(r.kind, c.kind) << c.what;
    // The point is compared only for Point results; for None and Overlap the point field is not
    // checked.
    if (c.kind == K::Point) {
      EXPECT_NEAR(r.point.x, c.point.x, 1e-12) << c.what;
      EXPECT_NEAR(r.point.y, c.point.y, 1e-12) << c.what;
    }
  }
}

TEST(HelpMath, AnglesAndVectors) {
  // The result is the first angle minus the second, wrapped to the shortest signed turn: 350 - 10
  // gives -20 in degrees, and in radians 0.1 - (2*PI - 0.1) gives 0.2.
  EXPECT_NEAR(angle_difference(350, 10, true), -20, 1e-12);
  EXPECT_NEAR(angle_difference(0.1, 2 * PI - 0.1), 0.2, 1e-12);
  EXPECT_NEAR(vec_angle_between(std::vector<double>{1, 0}, std::vector<double>{0, 2}), PI / 2, 1e-12);
  // A zero-length vector gives an angle of 0, not NaN.
  EXPECT_EQ(vec_angle_between(std::vector<double>{0, 0, 0}, std::vector<double>{1, 0, 0}), 0.0);
  EXPECT_NEAR(vec_angle_between(std::vector<double>{1, 1}, std::vector<double>{2, 2}), 0.0, 1e-7);
  // The line is unbounded: the foot (5, 0) lies past the second point and is not clamped to it.
  const auto foot =
      closest_point_on_line(std::vector<double>{0, 0}, std::vector<double>{2, 0}, std::vector<double>{5, 3});
  EXPECT_EQ(foot, (std::vector<double>{5, 0}));
  // When both line points are equal, that point is returned.
  EXPECT_EQ(closest_point_on_line(std::vector<double>{1, 1}, std::vector<double>{1, 1}, std::vector<double>{5, 3}),
            (std::vector<double>{1, 1}));
  const Vec2d r = vec2_rotate({1, 0}, 90, true);
  EXPECT_NEAR(r.x, 0, 1e-15);
  EXPECT_NEAR(r.y, 1, 1e-15);
  // Directions are measured from +x toward +y: (0, 1) is 90 degrees.
  EXPECT_DOUBLE_EQ(vec2d_dir({0, 1}, true), 90);
  EXPECT_DOUBLE_EQ(vec2d_dist({0, 0}, {3, 4}), 5);
  EXPECT_EQ(vec2d_interpolate({0, 0}, {2, 4}, 0.25), (Vec2d{0.5, 1}));
}

TEST(HelpMath, Validity) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(isValidNum(inf));
  EXPECT_FALSE(isValidNum(nan));
  EXPECT_TRUE(isValidNum(0.0));
  // isNaN counts infinities as NaN. For mv::Value, an empty value and text are not NaN, yet an
  // empty value is not a valid number either.
  EXPECT_TRUE(isNaN(-inf));
  EXPECT_FALSE(isNaN(mv::Value()));
  EXPECT_FALSE(isNaN(mv::Value("text")));
  EXPECT_TRUE(isNaN(mv::Value(nan)));
  EXPECT_FALSE(isValidNum(mv::Value()));
  EXPECT_FALSE(isValidNum(mv::Value(inf)));
  EXPECT_TRUE(isValidNum(mv::Value(3)));
  EXPECT_EQ(between(0, 5, 3), 3);
  // With inverted bounds the result is 0: 3 capped at -5 and then raised to 0.
  EXPECT_EQ(between(0, -5, 3), 0);
  // The mean of an empty list is 0, not NaN.
  EXPECT_EQ(mean(std::vector<double>{}), 0.0);
  EXPECT_EQ(mean(std::vector<double>{1, 2, 6}), 3.0);
}
