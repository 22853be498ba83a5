// The data set: Type_Data maps group names to Type_Group, a group maps trace names to
// Type_Trace; both keep insertion order. All traces of a group have the same length and
// the trace "Time" holds seconds since the start of the recording, ascending.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/ordered_map.hpp"
#include "data/type_trace.hpp"

namespace mv::data {

// A group owns its length: every trace it holds has the same number of samples. Storing a
// trace of another length is refused with a warning; the traces it holds refuse appending,
// erasing and replacement by another length (DataError), so the length changes only through
// the group's operations, which change all traces together.
class Type_Group : private OrderedMap<Type_Trace> {
  using Base = OrderedMap<Type_Trace>;

 public:
  using Base::begin;
  using Base::const_iterator;
  using Base::contains;
  using Base::empty;
  using Base::end;
  using Base::Entry;
  using Base::erase_if;
  using Base::find;
  using Base::front;
  using Base::iterator;
  using Base::keys;
  using Base::size;
  using Base::sort_by_name;

  Type_Group() = default;
  Type_Group(const Type_Group& o) : Base(o) { hold_all(); }
  Type_Group& operator=(const Type_Group& o);
  Type_Group(Type_Group&&) noexcept = default;
  Type_Group& operator=(Type_Group&&) noexcept = default;
  ~Type_Group() = default;

  // The common length of the traces; nothing for a group without traces.
  std::optional<std::size_t> length() const;
  // True when a trace of n samples may be stored under name: the group holds no other trace,
  // or its other traces have n samples.
  bool accepts(std::string_view name, std::size_t n) const;

  // Stores the trace under name (in place, or appended). A trace whose length differs from
  // the group's other traces is refused: warning line, nothing changes, false.
  bool set(std::string_view name, Type_Trace t);
  // Stores the trace as a data-set file holds it, whatever its length: files written elsewhere
  // may hold ragged groups (`Group_Length` is their shortest trace). For file readers only.
  void set_from_file(std::string_view name, Type_Trace t);
  // Replaces the trace under name like set and hands the old one back as a free trace;
  // nothing (and no change) when name is missing or the length is refused.
  std::optional<Type_Trace> exchange(std::string_view name, Type_Trace t);
  // Removes the trace and hands it back as a free trace.
  std::optional<Type_Trace> erase(std::string_view name);
  // Moves the trace to a new name without copying, replacing a trace of that name.
  bool rename(std::string_view from, std::string_view to);

  // Appends one sample to every trace: value_of(name, trace) gives the sample of each.
  template <typename ValueOf> void append_sample(ValueOf&& value_of) {
    for (auto& [name, t] : *this) t.append(value_of(name, static_cast<const Type_Trace&>(t)));
  }
  // Removes the samples at the given indexes (ascending, unique; beyond the end ignored)
  // from every trace.
  void erase_samples(std::span<const std::size_t> idx);

 private:
  bool accepts_or_warn(std::string_view name, std::size_t n) const;
  void store(std::string_view name, Type_Trace t);
  void hold_all();
};

class Type_Data : public OrderedMap<Type_Group> {};

using Names = std::vector<std::string>;

inline constexpr std::string_view DEFAULT_TIME_TRACE = "Time";

// Temporary groups and traces have names beginning with "_".
inline bool is_temporary_name(std::string_view name) { return !name.empty() && name.front() == '_'; }

}  // namespace mv::data
