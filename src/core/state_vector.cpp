/*
 * Keeps a tree of latest values in which each StateVector level holds a vector of entries, each
 * either a timed leaf value or a nested child level. update first expands dotted keys into
 * nesting, then merge walks down level by level, creating, replacing or recursing into entries.
 * get and getAge resolve a key path one level at a time, holding only that level's mutex.
 * get_state copies the tree and can drop entries older than max_age. Ages are measured against
 * mono_ms, or against a given now in the explicit-time overloads.
 */
#include "core/state_vector.hpp"

#include "core/clock.hpp"

namespace mv {

// In a list, strings are kept, ints become their decimal text, and other items are skipped, e.g.
// ["gps", 0] gives "gps", "0".
std::vector<std::string> split_key_path(const Value& key) {
  std::vector<std::string> parts;
  if (key.is_list()) {
    for (const auto& k : key.as_list())
      if (k.is_string()) parts.push_back(k.as_string());
      else if (k.is_int()) parts.push_back(std::to_string(k.as_int()));
    return parts;
  }
  // Other key types give an empty path, which get treats as missing.
  if (!key.is_string()) return parts;
  const std::string& s = key.as_string();
  std::size_t start = 0;
  while (true) {
    auto dot = s.find('.', start);
    // Empty segments are kept: "a..b" gives "a", "", "b", and "" gives one empty part.
    parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

namespace {
// Two mappings merge key by key; otherwise the later value replaces the slot.
void merge_into(Dict& target, const std::string& key, const Value& v) {
  Value& slot = target[key];
  if (v.is_dict() && slot.is_dict()) {
    for (const auto& [k, e] : v.as_dict()) merge_into(slot.as_dict(), k, e);
  } else {
    slot = v;
  }
}
}  // namespace

Value expand_dotted_keys(const Value& dict) {
  if (!dict.is_dict()) return dict;
  Dict out;
  for (const auto& [k, v] : dict.as_dict()) {
    Value val = expand_dotted_keys(v);
    auto parts = split_key_path(Value(k));
    // Wraps the value from the innermost part outward, e.g. "gps.vel": 3 becomes "gps": {"vel":
    // 3}, and sibling keys such as "gps.alt" merge under the same "gps"; parts is never empty,
    // since a string key yields at least one part.
    for (std::size_t i = parts.size() - 1; i > 0; --i) val = Dict{{parts[i], std::move(val)}};
    merge_into(out, parts[0], val);
  }
  return out;
}

void StateVector::update(const Value& dict) { update(dict, mono_ms()); }

void StateVector::update(const Value& dict, std::int64_t now_ms) {
  if (!dict.is_dict()) return;
  Value expanded = expand_dotted_keys(dict);
  merge(expanded.as_dict(), now_ms);
}

void StateVector::merge(const Dict& d, std::int64_t now) {
  std::lock_guard lk(mu_);
  for (const auto& [k, v] : d) {
    Entry* e = nullptr;
    // Linear scan over insertion-ordered entries; a key is appended only when this scan finds
    // none.
    for (auto& x : entries_)
      if (x.key == k) e = &x;
    if (!e) {
      // Time -1 marks an entry without an update time.
      entries_.push_back(Entry{k, Value(), nullptr, -1});
      e = &entries_.back();
    }
    if (v.is_dict()) {
      // A leaf turning into a mapping loses its value and time.
      if (!e->child) {
        e->child = std::make_unique<StateVector>();
        e->value = Value();
        e->time = -1;
      }
      // The child's mutex is taken while this level's is held, parent before child.
      e->child->merge(v.as_dict(), now);
    } else {
      // A plain value replacing a mapping drops the whole subtree.
      e->child.reset();
      e->value = v;
      e->time = now;
    }
  }
}

const StateVector::Entry* StateVector::find(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.key == key) return &e;
  return nullptr;
}

std::optional<Value> StateVector::get(const Value& key) const {
  auto path = split_key_path(key);
  if (path.empty()) return std::nullopt;
  const StateVector* level = this;
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::lock_guard lk(level->mu_);
    const Entry* e = level->find(path[i]);
    if (!e) return std::nullopt;
    if (i + 1 == path.size()) {
      // A path that ends at a nested level returns a full copy of that level.
      if (e->child) return e->child->get_state(-1);
      return e->value;
    }
    if (!e->child) return std::nullopt;
    level = e->child.get();
  }
  return std::nullopt;
}

Value StateVector::get(const Value& key, const Value& fallback) const {
  auto v = get(key);
  return v ? *v : fallback;
}

bool StateVector::has(const Value& key) const { return get(key).has_value(); }

std::int64_t StateVector::youngest_age(std::int64_t now) const {
  std::lock_guard lk(mu_);
  std::int64_t best = -1;
  for (const auto& e : entries_) {
    // Untimed leaves give -1 and are ignored; e.g. ages 50 and 20 give 20.
    std::int64_t age = e.child ? e.child->youngest_age(now) : (e.time >= 0 ? now - e.time : -1);
    if (age >= 0 && (best < 0 || age < best)) best = age;
  }
  return best;
}

std::int64_t StateVector::getAge() const { return youngest_age(mono_ms()); }
std::int64_t StateVector::getAge(const Value& key) const { return getAge(key, mono_ms()); }

std::int64_t StateVector::getAge(const Value& key, std::int64_t now) const {
  // A null key asks for the youngest age in the whole tree.
  if (key.is_null()) return youngest_age(now);
  auto path = split_key_path(key);
  const StateVector* level = this;
  for (std::size_t i = 0; i < path.size(); ++i) {
    std::unique_lock lk(level->mu_);
    const Entry* e = level->find(path[i]);
    if (!e) return -1;
    if (i + 1 == path.size()) {
      if (e->child) {
        const StateVector* c = e->child.get();
        // This level is released before the subtree is timed.
        lk.unlock();
        return c->youngest_age(now);
      }
      return e->time >= 0 ? now - e->time : -1;
    }
    if (!e->child) return -1;
    level = e->child.get();
  }
  return -1;
}

void StateVector::copy_into(Dict& out, std::int64_t max_age, std::int64_t now) const {
  std::lock_guard lk(mu_);
  for (const auto& e : entries_) {
    if (e.child) {
      // A subtree is copied only if at least one value in it is younger than max_age.
      if (max_age >= 0) {
        std::int64_t age = e.child->youngest_age(now);
        if (age < 0 || age >= max_age) continue;
      }
      Dict sub;
      e.child->copy_into(sub, max_age, now);
      out.set(e.key, std::move(sub));
    } else {
      if (max_age >= 0) {
        if (e.time < 0) continue;
        std::int64_t age = now - e.time;
        // With max_age 100 and time 950, now 1000 gives age 50 and the value is kept; now 1100
        // gives 150 and it is dropped.
        if (age < 0 || age >= max_age) continue;
      }
      out.set(e.key, e.value);
    }
  }
}

Value StateVector::get_state(std::int64_t max_age) const { return get_state(max_age, mono_ms()); }

Value StateVector::get_state(std::int64_t max_age, std::int64_t now) const {
  Dict out;
  copy_into(out, max_age, now);
  return out;
}

}  // namespace mv
