// Operations on nested dictionaries (topic dictionaries, state, settings): the deep filter,
// deep merge and lookup, flattening to dotted keys and zipping of records.
#pragma once

#include <optional>

#include "core/value.hpp"

namespace mv {

// A filter is a Value:
//   null or true   accept everything
//   false          reject
//   list of texts  accept exactly these keys, each with its whole value
//   dict           key -> nested filter; a nested null/true keeps the value whole, false drops
//                  the key, a list or dict filters the value recursively
// With a list or dict filter, keys the filter does not name are dropped; a key whose nested
// filter is a list or dict is kept even when its filtered value comes out empty; a value that
// is not a dict under such a filter is dropped. A nested filter of any other kind (number,
// text, ...) rejects, so a malformed filter never lets data through.
//
// Returns the filtered copy, or nothing when the filter rejects the whole value (false, or a
// list/dict filter applied to a value that is not a dict).
std::optional<Value> dict_deep_filter(const Value& data, const Value& filter);
// Same, moving the accepted parts out of `data` instead of copying them.
std::optional<Value> dict_deep_filter(Value&& data, const Value& filter);

// Merges `update` into `data` in place: a dict value merges into the dict at the same key
// (created when missing or not a dict); any other value replaces what is there. When `data`
// is not a dict it becomes an empty one first; an `update` that is not a dict changes nothing.
void dict_deep_update(Value& data, const Value& update);
void dict_deep_update(Value& data, Value&& update);

// Value under the keys (a list of texts, or one text as a dotted path "a.b.c"), or nullptr
// when a key is missing or a step is not a dict. The pointer refers into `data`.
const Value* dict_deep_get(const Value& data, const Value& keys);

// {"gps": {"vel": 5}} -> {"gps.vel": 5}. An empty nested dict stays as a leaf so that
// dict_deep_from_flat restores it.
Value dict_deep_to_flat(const Value& data);
// {"gps.vel": 5} -> {"gps": {"vel": 5}}. When a key is both a leaf and a prefix, the later
// entry wins.
Value dict_deep_from_flat(const Value& flat);

// [{"a": 1, "b": 2}, {"a": 3, "b": 4}] -> {"a": [1, 3], "b": [2, 4]}. Keys come from the first
// element; an element that lacks a key (or is not a dict) contributes null.
Value dict_zip(const Value& records);
// {"a": [1, 3], "b": [2, 4]} -> [{"a": 1, "b": 2}, {"a": 3, "b": 4}], as many records as the
// shortest column. Columns may be lists or one-dimensional numeric arrays; entries of any
// other kind are left out of the records.
Value dict_unzip(const Value& columns);

// Element i (< a.size()) of a numeric array, read as a flat sequence, as a scalar Value of the
// matching kind: float kinds -> double, integer kinds -> int (uint64 wraps), bool -> bool.
Value numarray_element(const NumArray& a, std::size_t i);

}  // namespace mv
