// qSignalBase and qSignal: one timed value (integer milliseconds, -1 = none) with its running
// extremes, an optional low-pass filter and optional linked differential and integral signals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "geo/vec3.hpp"

namespace mv::tracks {

class qSignalBase {
 public:
  virtual ~qSignalBase() = default;
  virtual void reset();
  bool is_valid() const { return time_ != -1; }
  // Milliseconds since the value was set, or -1 without a value.
  std::int64_t age(std::int64_t now_ms) const { return is_valid() ? now_ms - time_ : -1; }
  double get_value() const { return value_; }
  std::int64_t get_time() const { return time_; }
  virtual double set(std::int64_t t, double v);
  void set_from_obj(const qSignalBase& s);
  virtual double update(std::int64_t t, double v) { return set(t, v); }
  double update_delta(std::int64_t t, double dv) { return update(t, value_ + dv); }
  double update_delta_default(std::int64_t t, double dv, double default_value);
  // (value - previous value) / dt; NaN when the times are equal or either has no value.
  double derivative(const qSignalBase& prev) const;
  // (time - other time) in seconds; 0 when either has no value.
  double dt(const qSignalBase& other) const;
  double dt(std::int64_t other_ms) const;

 protected:
  std::int64_t time_ = -1;
  double value_ = geo::NaN;
};

class qSignal : public qSignalBase {
 public:
  explicit qSignal(std::string name = "sig", std::string unit = "");

  std::string name;
  std::string unit;
  double f_cutoff = 0.0;        // low-pass cut-off in Hz; 0 = off
  double integrate_min = 0.0;   // |v| at or below this is not integrated
  bool print_min_only = false;  // print only the value
  bool print_minmax = false;    // append max and min
  int precision = 3;
  std::shared_ptr<qSignal> integral;      // grows by v dt on update
  std::shared_ptr<qSignal> differential;  // (v - value) / dt on update

  void reset() override;
  double set(std::int64_t t, double v) override;
  double set_bySignal(const qSignalBase& s) { return set(s.get_time(), s.get_value()); }
  double update(std::int64_t t, double v) override;
  double get_min() const { return min_; }
  double get_max() const { return max_; }
  std::string print(std::string_view tag = {}) const;

 private:
  double min_ = geo::NaN, max_ = geo::NaN;
};

}  // namespace mv::tracks
