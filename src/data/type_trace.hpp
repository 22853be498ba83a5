// Type_Trace: the samples of one channel. Numeric traces are contiguous arrays (double,
// int64, float, or uint8 for logical values); text traces hold strings; the mixed form holds
// Values (event-log lists, "Meta" values, null). A trace flagged growable is one being built
// sample by sample; every form accepts appended samples and widens when a sample does not fit.
// A trace held by a group keeps its length: its samples can be changed in place, but appending,
// erasing or assigning a trace of another length throws DataError; the group's own operations
// change the length of all its traces together (see Type_Group).
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/value.hpp"

namespace mv::data {

// A precondition failure of a data-set operation (missing input where one is required).
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TraceForm : std::uint8_t { F64, I64, F32, Logical, Text, Mixed };

class Type_Trace {
  friend class Type_Group;

 public:
  using Storage = std::variant<std::vector<double>, std::vector<std::int64_t>, std::vector<float>,
                               std::vector<std::uint8_t>, std::vector<std::string>, mv::List>;

  Type_Trace() = default;  // empty double array
  Type_Trace(std::vector<double> v) : s_(std::move(v)) {}
  Type_Trace(std::vector<std::int64_t> v) : s_(std::move(v)) {}
  Type_Trace(std::vector<float> v) : s_(std::move(v)) {}
  Type_Trace(std::vector<std::string> v) : s_(std::move(v)) {}
  Type_Trace(mv::List v) : s_(std::move(v)) {}
  // A copy is a free trace, also when the original is held by a group; moving out of a trace
  // held by a group copies, so the group never loses samples (and only that path allocates).
  Type_Trace(const Type_Trace& o) : s_(o.s_), growable_(o.growable_) {}
  Type_Trace(Type_Trace&& o) noexcept : s_(o.in_group_ ? Storage(o.s_) : std::move(o.s_)), growable_(o.growable_) {}
  Type_Trace& operator=(const Type_Trace& o);
  // Throws DataError when this trace is held by a group and o has another length.
  // NOLINTNEXTLINE(performance-noexcept-move-constructor,bugprone-exception-escape)
  Type_Trace& operator=(Type_Trace&& o);
  ~Type_Trace() = default;
  static Type_Trace logical(std::vector<std::uint8_t> v);
  // An empty mixed trace flagged growable, for building sample by sample.
  static Type_Trace growable();

  TraceForm form() const { return static_cast<TraceForm>(s_.index()); }
  bool is_numeric() const { return form() <= TraceForm::Logical; }
  bool is_growable() const { return growable_; }
  void set_growable(bool g) { growable_ = g; }
  std::size_t size() const;
  bool empty() const { return size() == 0; }

  const Storage& storage() const { return s_; }
  // Whole storage, for a free trace only (DataError for a trace held by a group).
  Storage& mutable_storage();
  // The double array; throws DataError for other forms.
  const std::vector<double>& f64() const;
  // The same samples, changeable in place (the length is not).
  std::span<double> f64_inplace();
  // Hands the double array over, leaving this free trace empty (DataError for other forms or a
  // trace held by a group).
  std::vector<double> release_f64();
  // The samples as doubles: the array itself for the double form, otherwise converted into
  // scratch (null, text and non-numbers become NaN).
  std::span<const double> doubles(std::vector<double>& scratch) const;
  std::vector<double> to_doubles() const;

  // Sample i as a Value (slow path: sample mappings, lookups of single values).
  mv::Value value(std::size_t i) const;
  // Sample i as a double; NaN for null and non-numbers.
  double number(std::size_t i) const;

  // Appending and erasing change the length: DataError for a trace held by a group.
  void push_back(const mv::Value& v);
  void reserve(std::size_t n);
  // Removes the samples at the given indexes (ascending, unique) in one pass.
  void erase_sorted(std::span<const std::size_t> idx);
  Type_Trace slice(std::size_t begin, std::size_t end) const;
  // Samples at the given indexes; -1 gives an invalid sample (NaN, null or empty text).
  Type_Trace gather(std::span<const std::int64_t> idx) const;
  // Packs a growable trace into array form: doubles when every sample is a number or null,
  // int64 when every sample is a whole number, text when every sample is text.
  void make_array();

  bool operator==(const Type_Trace& o) const { return s_ == o.s_; }

 private:
  void widen_for(const mv::Value& v);
  void append(const mv::Value& v);
  void erase_at(std::span<const std::size_t> idx);
  void require_free(const char* op) const;
  Storage s_;
  bool growable_ = false;
  bool in_group_ = false;  // set and cleared by Type_Group only
};

}  // namespace mv::data
