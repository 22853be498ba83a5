/*
 * Keeps every trace of a group at one length by pairing the in_group_ flag with the length checks.
 * A held trace throws on any length change. The group therefore clears the flag around each
 * replacement it has already checked and sets it again afterwards. Copies mark all their traces as
 * held.
 */
#include "data/type_data.hpp"

#include <fmt/format.h>

#include "core/syslog.hpp"

namespace mv::data {

Type_Group& Type_Group::operator=(const Type_Group& o) {
  if (this != &o) {
    Base::operator=(o);
    hold_all();
  }
  return *this;
}

void Type_Group::hold_all() {
  for (auto& [name, t] : *this) t.in_group_ = true;
}

std::optional<std::size_t> Type_Group::length() const {
  if (empty()) return std::nullopt;
  return front().second.size();
}

bool Type_Group::accepts(std::string_view name, std::size_t n) const {
  // Only the first other trace is compared, since all of them share one length. A group whose only
  // trace is name accepts any length, so that trace can be replaced freely.
  for (const auto& [other, t] : *this)
    if (other != name) return t.size() == n;
  return true;
}

bool Type_Group::accepts_or_warn(std::string_view name, std::size_t n) const {
  if (accepts(name, n)) return true;
  // length() has a value here, because a refusal needs another trace.
  LogW(fmt::format("Warning: Trace {} of length {} not stored, its group has length {}", name, n, *length()));
  return false;
}

bool Type_Group::set(std::string_view name, Type_Trace t) {
  if (!accepts_or_warn(name, t.size())) return false;
  store(name, std::move(t));
  return true;
}

void Type_Group::set_from_file(std::string_view name, Type_Trace t) { store(name, std::move(t)); }

void Type_Group::store(std::string_view name, Type_Trace t) {
  if (Type_Trace* old = find(name)) {
    old->in_group_ = false;  // the group's length may change with its only trace
    *old = std::move(t);
    old->in_group_ = true;
  } else {
    append(name, std::move(t)).in_group_ = true;
  }
}

std::optional<Type_Trace> Type_Group::exchange(std::string_view name, Type_Trace t) {
  Type_Trace* old = find(name);
  if (!old || !accepts_or_warn(name, t.size())) return std::nullopt;
  // The flag is cleared so the old value can be moved out and the already checked new one
  // assigned.
  old->in_group_ = false;
  std::optional<Type_Trace> out(std::move(*old));
  *old = std::move(t);
  old->in_group_ = true;
  return out;
}

std::optional<Type_Trace> Type_Group::erase(std::string_view name) {
  Type_Trace* t = find(name);
  if (!t) return std::nullopt;
  t->in_group_ = false;  // released: the value moves out instead of being copied
  return Base::erase(name);
}

bool Type_Group::rename(std::string_view from, std::string_view to) {
  if (from == to) return contains(from);
  std::optional<Type_Trace> t = erase(from);
  if (!t) return false;
  store(to, std::move(*t));  // already held by this group (also a ragged one from a file)
  return true;
}

void Type_Group::erase_samples(std::span<const std::size_t> idx) {
  for (auto& [name, t] : *this) {
    std::size_t n = idx.size();
    while (n > 0 && idx[n - 1] >= t.size()) --n;
    t.erase_at(idx.first(n));
  }
}

}  // namespace mv::data
