// StateVector: a shared nested mapping of the latest state values with per-value update times.
// Each level has its own mutex, so other threads may read while the owner updates.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace mv {

class StateVector {
 public:
  StateVector() = default;
  StateVector(const StateVector&) = delete;
  StateVector& operator=(const StateVector&) = delete;

  // Merges a mapping; dotted keys ("gps.vel") are expanded into nesting first. Plain values
  // replace what is stored and take the current time; mappings merge recursively.
  void update(const Value& dict);
  void update(const Value& dict, std::int64_t now_ms);  // explicit time (tests)

  // Key: one key, a dotted path or a list of keys.
  std::optional<Value> get(const Value& key) const;
  Value get(const Value& key, const Value& fallback) const;
  bool has(const Value& key) const;
  // Age in ms of a value, or the youngest age in a level; -1 when nothing has a time.
  std::int64_t getAge(const Value& key) const;
  std::int64_t getAge() const;
  std::int64_t getAge(const Value& key, std::int64_t now_ms) const;

  // Plain copy; with max_age >= 0 only values younger than max_age ms are kept.
  Value get_state(std::int64_t max_age = -1) const;
  Value get_state(std::int64_t max_age, std::int64_t now_ms) const;
  Value toDict() const { return get_state(-1); }

 private:
  struct Entry {
    std::string key;
    Value value;                         // plain value (when child is null)
    std::unique_ptr<StateVector> child;  // nested level
    std::int64_t time = -1;
  };

  void merge(const Dict& d, std::int64_t now);
  std::int64_t youngest_age(std::int64_t now) const;
  const Entry* find(std::string_view key) const;
  // Walks the path; returns the final entry's level and entry, or nulls when missing.
  const Entry* walk(const std::vector<std::string>& path, const StateVector** level_out) const;
  void copy_into(Dict& out, std::int64_t max_age, std::int64_t now) const;

  mutable std::mutex mu_;
  std::vector<Entry> entries_;
};

// Expands dotted keys into nested mappings, merging shared prefixes.
Value expand_dotted_keys(const Value& dict);
// Splits a key given as a dotted text or a list of parts.
std::vector<std::string> split_key_path(const Value& key);

}  // namespace mv
