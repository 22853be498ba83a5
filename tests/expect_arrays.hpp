// Element-wise comparison of sample arrays in tests: NaN where NaN is wanted, else equal within
// a tolerance (infinities must match exactly).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace mv::test {

inline const double kNan = std::numeric_limits<double>::quiet_NaN();

inline void expect_same(const std::vector<double>& got, const std::vector<double>& want, const std::string& what,
                        double tolerance = 1e-9) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (std::isnan(want[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << what << " at " << i << ": " << got[i];
    } else if (got[i] != want[i]) {
      EXPECT_NEAR(got[i], want[i], tolerance) << what << " at " << i;
    }
  }
}

}  // namespace mv::test
