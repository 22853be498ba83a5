// A parameter that takes one name or a list of names ("name or list"); empty means absent.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::data {

struct NameList {
  Names names;

  NameList() = default;
  NameList(const char* n) : names{std::string(n)} {}
  NameList(std::string_view n) : names{std::string(n)} {}
  NameList(const std::string& n) : names{n} {}
  NameList(Names n) : names(std::move(n)) {}
  NameList(std::initializer_list<std::string_view> l) {
    for (std::string_view n : l) names.emplace_back(n);
  }

  bool empty() const { return names.empty(); }
  std::size_t size() const { return names.size(); }
  const std::string& operator[](std::size_t i) const { return names[i]; }
  auto begin() const { return names.begin(); }
  auto end() const { return names.end(); }
};

// For log lines: one name as it is, a list as ['a', 'b'].
inline std::string name_repr(const NameList& n) {
  if (n.size() == 1) return n[0];
  mv::List l;
  for (const auto& s : n) l.emplace_back(s);
  return mv::repr(mv::Value(std::move(l)));
}

}  // namespace mv::data
