// PerformanceTimer: records named steps of a long computation and prints their durations.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace mv {

class PerformanceTimer {
 public:
  PerformanceTimer() { reset(); }
  void reset();
  void step(std::string tag = "");
  // The report printed by print(): one line per step, then the total.
  std::string report() const;
  void print() const;

  // Exposed for tests: steps as (tag, wall-clock ms).
  std::vector<std::pair<std::string, double>>& steps() { return steps_; }
  double& start_ms() { return start_ms_; }

 private:
  double start_ms_ = 0;
  std::vector<std::pair<std::string, double>> steps_;
};

}  // namespace mv
