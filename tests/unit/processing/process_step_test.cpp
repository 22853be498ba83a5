/*
 * Checks ProcessStepTable: an added step is found by name, an unknown name gives nullptr, and
 * adding an existing name replaces its function instead of adding a second entry.
 */
#include <gtest/gtest.h>

#include "processing/process_step.hpp"

namespace mv::processing {
namespace {

void step_a(Type_Data&, Type_Meta& meta) { meta.set("a", Value(1)); }
void step_b(Type_Data&, Type_Meta& meta) { meta.set("b", Value(2)); }

TEST(ProcessStepTable, FindsAddedStepsAndReplacesByName) {
  ProcessStepTable t;
  t.add("A", &step_a);
  EXPECT_EQ(t.find("A"), &step_a);
  EXPECT_EQ(t.find("B"), nullptr);
  t.add("A", &step_b);
  EXPECT_EQ(t.find("A"), &step_b);
  EXPECT_EQ(t.entries().size(), 1u);
}

}  // namespace
}  // namespace mv::processing
