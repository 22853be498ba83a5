/*
 * Tests trace_interpolate. Order 0 takes the nearest sample and keeps the trace's form, whether
 * text or integer. Orders 1 to 3 give doubles. A text trace with a numeric order, or any order
 * above 3, returns nothing and prints an error.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/trace_interpolate.hpp"

using namespace mv::data;
using V = std::vector<double>;

TEST(TraceInterpolate, NearestKeepsTheTraceForm) {
  const V t{0, 1, 2};
  const Type_Trace text(std::vector<std::string>{"a", "b", "c"});
  // -1 clamps to a, 0.6 is nearest b, 1.5 resolves upward to c, and 5 holds c.
  const auto r = trace_interpolate(text, t, V{-1, 0.6, 1.5, 5}, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->form(), TraceForm::Text);
  EXPECT_EQ(std::get<std::vector<std::string>>(r->storage()), (std::vector<std::string>{"a", "b", "c", "c"}));
  const Type_Trace counts(std::vector<std::int64_t>{10, 20, 30});
  EXPECT_EQ(trace_interpolate(counts, t, V{1.2}, 0)->value(0), mv::Value(20));
}

TEST(TraceInterpolate, NumericOrdersGiveDoubles) {
  const V t{0, 1, 2, 3};
  const Type_Trace counts(std::vector<std::int64_t>{0, 10, 20, 30});
  EXPECT_EQ(trace_interpolate(counts, t, V{0.25, 2.5}, 1)->f64(), (V{2.5, 25}));
  EXPECT_NEAR(trace_interpolate(counts, t, V{4}, 3)->f64()[0], 40, 1e-12);
  const Type_Trace text(std::vector<std::string>{"a", "b", "c", "d"});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(trace_interpolate(text, t, V{1}, 1));
  EXPECT_FALSE(trace_interpolate(counts, t, V{1}, 5));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Error max order = 3"), std::string::npos);
}
