// Name -> value mapping that keeps insertion order, the shape of data sets and groups.
// Writing an existing name keeps its place; a renamed entry goes to the end, or takes the
// place of the entry it replaces. Lookup is linear: groups and data sets hold few names.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv::data {

template <typename T>
class OrderedMap {
 public:
  using Entry = std::pair<std::string, T>;
  using iterator = typename std::vector<Entry>::iterator;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  const Entry& front() const { return items_.front(); }

  T* find(std::string_view name) {
    for (auto& e : items_)
      if (e.first == name) return &e.second;
    return nullptr;
  }
  const T* find(std::string_view name) const { return const_cast<OrderedMap*>(this)->find(name); }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Replaces the value under name in place, or appends it.
  T& set(std::string_view name, T value) {
    if (T* v = find(name)) return *v = std::move(value);
    items_.emplace_back(std::string(name), std::move(value));
    return items_.back().second;
  }
  // The value under name, appended default-constructed when missing.
  T& operator[](std::string_view name) {
    if (T* v = find(name)) return *v;
    items_.emplace_back(std::string(name), T{});
    return items_.back().second;
  }
  std::optional<T> erase(std::string_view name) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Entry& e) { return e.first == name; });
    if (it == items_.end()) return std::nullopt;
    T v = std::move(it->second);
    items_.erase(it);
    return v;
  }
  // Moves the entry to a new name without copying it. False when from is missing.
  bool rename(std::string_view from, std::string_view to) {
    if (from == to) return contains(from);
    std::optional<T> v = erase(from);
    if (!v) return false;
    set(to, std::move(*v));
    return true;
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> k;
    k.reserve(items_.size());
    for (const auto& e : items_) k.push_back(e.first);
    return k;
  }
  // Reorders entries with a strict weak order on names (stable).
  template <typename Less>
  void sort_by_name(Less less) {
    std::stable_sort(items_.begin(), items_.end(), [&](const Entry& a, const Entry& b) { return less(a.first, b.first); });
  }
  template <typename Pred>
  void erase_if(Pred pred) {
    std::erase_if(items_, [&](const Entry& e) { return pred(e.first); });
  }

 private:
  std::vector<Entry> items_;
};

}  // namespace mv::data
