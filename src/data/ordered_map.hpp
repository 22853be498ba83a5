// Name -> value mapping that keeps insertion order, the shape of data sets and groups.
// Writing an existing name keeps its place; a renamed entry goes to the end, or takes the
// place of the entry it replaces. Each entry lives in its own allocation, so references to
// values stay valid while other entries are added, erased or reordered. Lookup is linear:
// groups and data sets hold few names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace mv::data {

template <typename T> class OrderedMap {
  using Node = std::unique_ptr<std::pair<const std::string, T>>;
  using Nodes = std::vector<Node>;

 public:
  using Entry = std::pair<const std::string, T>;

  // Walks the entries in order and yields Entry&, so `for (auto& [name, v] : map)` works.
  template <bool Const> class Iter {
    using Base = std::conditional_t<Const, typename Nodes::const_iterator, typename Nodes::iterator>;

   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using reference = std::conditional_t<Const, const Entry&, Entry&>;
    using pointer = std::conditional_t<Const, const Entry*, Entry*>;

    Iter() = default;
    explicit Iter(Base it) : it_(it) {}
    operator Iter<true>() const requires(!Const) { return Iter<true>(it_); }

    reference operator*() const { return **it_; }
    pointer operator->() const { return it_->get(); }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    Iter operator++(int) {
      Iter old = *this;
      ++it_;
      return old;
    }
    bool operator==(const Iter& o) const { return it_ == o.it_; }

   private:
    Base it_{};
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  OrderedMap() = default;
  OrderedMap(const OrderedMap& o) { copy_from(o); }
  OrderedMap& operator=(const OrderedMap& o) {
    if (this != &o) copy_from(o);
    return *this;
  }
  OrderedMap(OrderedMap&&) noexcept = default;
  OrderedMap& operator=(OrderedMap&&) noexcept = default;
  ~OrderedMap() = default;

  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }
  const Entry& front() const { return *items_.front(); }

  T* find(std::string_view name) {
    for (auto& e : items_)
      if (e->first == name) return &e->second;
    return nullptr;
  }
  const T* find(std::string_view name) const { return const_cast<OrderedMap*>(this)->find(name); }
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  // Replaces the value under name in place, or appends it.
  T& set(std::string_view name, T value) {
    if (T* v = find(name)) return *v = std::move(value);
    return append(name, std::move(value));
  }
  // The value under name, appended default-constructed when missing.
  T& operator[](std::string_view name) {
    if (T* v = find(name)) return *v;
    return append(name, T{});
  }
  std::optional<T> erase(std::string_view name) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Node& e) { return e->first == name; });
    if (it == items_.end()) return std::nullopt;
    std::optional<T> v(std::move((*it)->second));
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
    for (const auto& e : items_) k.push_back(e->first);
    return k;
  }
  // Reorders entries with a strict weak order on names (stable).
  template <typename Less> void sort_by_name(Less less) {
    std::stable_sort(items_.begin(), items_.end(),
                     [&](const Node& a, const Node& b) { return less(a->first, b->first); });
  }
  template <typename Pred> void erase_if(Pred pred) {
    std::erase_if(items_, [&](const Node& e) { return pred(e->first); });
  }

 protected:
  T& append(std::string_view name, T value) {
    items_.push_back(std::make_unique<Entry>(std::string(name), std::move(value)));
    return items_.back()->second;
  }

 private:
  void copy_from(const OrderedMap& o) {
    Nodes copy;
    copy.reserve(o.items_.size());
    for (const auto& e : o.items_) copy.push_back(std::make_unique<Entry>(*e));
    items_ = std::move(copy);
  }

  Nodes items_;
};

}  // namespace mv::data
