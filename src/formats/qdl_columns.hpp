// Columns built record by record while loading: a column starts in the form of its first
// value (whole numbers, reals or text), widens whole numbers to reals on the first real, and
// falls back to mixed Values only when numbers and text/bytes meet (as in "Meta" values).
// Numeric columns stay contiguous arrays and move into the data set without a copy.
#pragma once

#include <string>
#include <vector>

#include "core/value.hpp"
#include "data/type_trace.hpp"
#include "formats/qdl_decode.hpp"

namespace mv::formats {

class QdlColumn {
 public:
  void reserve_hint(std::size_t n) { hint_ = n; }
  void push(const QdlCell& c);
  mv::data::Type_Trace finish();

 private:
  enum class Form : std::uint8_t { Empty, Int, Real, Text, Mixed };
  void start(Form f);
  void to_real();
  void to_mixed();
  std::size_t hint_ = 0;
  Form form_ = Form::Empty;
  std::vector<std::int64_t> i_;
  std::vector<double> d_;
  std::vector<std::string> s_;
  mv::List m_;
};

// One group: the time column and one column per value of a sample.
class QdlGroupBuilder {
 public:
  QdlGroupBuilder(std::string name, std::size_t n_values, std::size_t hint);
  // Appends the sample when it has as many values as the group has value traces.
  void add(double t, std::span<const QdlCell> values) {
    if (values.size() != cols_.size()) return;
    time_.push_back(t);
    for (std::size_t k = 0; k < values.size(); ++k) cols_[k].push(values[k]);
  }
  const std::string& name() const { return name_; }
  std::size_t size() const { return time_.size(); }
  std::vector<mv::data::Type_Trace> finish();

 private:
  std::string name_;
  std::vector<double> time_;
  std::vector<QdlColumn> cols_;
};

}  // namespace mv::formats
