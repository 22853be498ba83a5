/*
 * Measures wall-clock time between named steps. reset empties the step list and stores the start
 * time, and each step call appends a tag with the current time. report turns the differences
 * between consecutive times into lines, the first measured from the start, and print writes that
 * report to standard output.
 */
#include "core/performance_timer.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>

namespace mv {

namespace {
double wall_ms() {
  using namespace std::chrono;
  return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

void PerformanceTimer::reset() {
  steps_.clear();
  start_ms_ = wall_ms();
}

void PerformanceTimer::step(std::string tag) {
  // An untagged step is named after its index; the third step (two already stored) becomes
  // "Step2".
  if (tag.empty()) tag = fmt::format("Step{}", steps_.size());
  steps_.emplace_back(std::move(tag), wall_ms());
}

std::string PerformanceTimer::report() const {
  const std::string rule(42, '_');
  std::string out = rule + "\n";
  double prev = start_ms_;
  for (const auto& [tag, t] : steps_) {
    double dt = t - prev;
    prev = t;
    // The unit follows the size: under 2.5 s in ms, under 150 s in seconds, else minutes; 3200 ms
    // prints "3.20 s".
    if (dt < 2500) out += fmt::format("- {}: {:.2f} ms\n", tag, dt);
    else if (dt < 150000) out += fmt::format("- {}: {:.2f} s\n", tag, dt / 1000);
    else out += fmt::format("- {}: {:.2f} min\n", tag, dt / 60000);
  }
  out += "\n";
  // The total runs from the first step to the last, not from the start time, and is left out with
  // fewer than two steps.
  if (steps_.size() >= 2) out += fmt::format("Total: {:.2f} ms\n", steps_.back().second - steps_.front().second);
  out += rule + "\n";
  return out;
}

void PerformanceTimer::print() const {
  std::string r = report();
  std::fwrite(r.data(), 1, r.size(), stdout);
  std::fflush(stdout);
}

}  // namespace mv
