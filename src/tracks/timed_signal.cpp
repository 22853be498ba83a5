/*
 * Stores one timed value; qSignal adds a running min and max and feeds linked differential and
 * integral signals on each update. Times are milliseconds, turned into seconds (x 0.001) for rates
 * and sums, and -1 marks a signal without a value. update filters first, feeds the links from the
 * old value, then stores through set, so the extremes see the filtered value.
 */
#include "tracks/timed_signal.hpp"

#include <cmath>

#include <fmt/format.h>

#include "geo/signal.hpp"

namespace mv::tracks {

void qSignalBase::reset() {
  time_ = -1;
  value_ = geo::NaN;
}

double qSignalBase::set(std::int64_t t, double v) {
  time_ = t;
  value_ = v;
  return v;
}

void qSignalBase::set_from_obj(const qSignalBase& s) {
  time_ = s.time_;
  value_ = s.value_;
}

double qSignalBase::update_delta_default(std::int64_t t, double dv, double default_value) {
  // Seeds an empty signal at the same time, so the result is default_value + dv.
  if (!is_valid()) set(t, default_value);
  return update_delta(t, dv);
}

double qSignalBase::derivative(const qSignalBase& prev) const {
  // Example: 2 at 1000 ms and 5 at 1500 ms give 3 / 0.5 = 6.
  if (!is_valid() || !prev.is_valid() || time_ == prev.time_) return geo::NaN;
  return (value_ - prev.value_) / dt(prev);
}

double qSignalBase::dt(const qSignalBase& other) const { return other.is_valid() ? dt(other.time_) : 0.0; }

double qSignalBase::dt(std::int64_t other_ms) const {
  if (!is_valid() || other_ms == -1) return 0.0;
  return static_cast<double>(time_ - other_ms) * 0.001;
}

qSignal::qSignal(std::string name_, std::string unit_) : name(std::move(name_)), unit(std::move(unit_)) {}

void qSignal::reset() {
  qSignalBase::reset();
  min_ = max_ = geo::NaN;
  if (integral) integral->reset();
  if (differential) differential->reset();
}

double qSignal::set(std::int64_t t, double v) {
  qSignalBase::set(t, v);
  if (!std::isnan(v)) {
    // NaN is stored but never becomes an extreme.
    if (std::isnan(min_) || v < min_) min_ = v;
    if (std::isnan(max_) || v > max_) max_ = v;
  }
  return v;
}

double qSignal::update(std::int64_t t, double v) {
  if (is_valid() && t >= time_) {
    const double step = static_cast<double>(t - time_) * 0.001;
    if (f_cutoff > 0) v = geo::lowpass(v, step, f_cutoff, value_);
    if (step > 0) {
      // Example: 2 at 1000 ms then 4 at 1500 ms: step 0.5 s, differential 4, integral grows by 2.
      if (differential) differential->update(t, (v - value_) / step);
      if (integral && std::fabs(v) > integrate_min) {
        // Starts from 0 at the previous sample time.
        if (!integral->is_valid()) integral->set(time_, 0.0);
        integral->update(t, integral->get_value() + v * step);
      }
    }
  }
  return set(t, v);
}

std::string qSignal::print(std::string_view tag) const {
  std::string out = fmt::format("{}: ", tag.empty() ? std::string_view(name) : tag);
  if (print_min_only) return out + (is_valid() ? fmt::format("{:.{}f}", value_, precision) : "nan");
  if (!is_valid()) return out + "c=0";
  out += fmt::format("c=1, t={}, v={:.{}f}", time_, value_, precision);
  if (print_minmax) out += fmt::format(", max={:.{}f}, min={:.{}f}", max_, precision, min_, precision);
  return out;
}

}  // namespace mv::tracks
