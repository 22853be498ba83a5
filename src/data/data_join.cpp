/*
 * Combines two data sets into a new one, or merges one into another. The join lists Data1's
 * groups, then Data2's, and a name found in both gets the suffix _1 or _2. The updates set each
 * group of Data2 into Data1 by name. The const forms copy each group, and the rvalue forms hand
 * each group to set as an rvalue.
 */
#include "data/data_join.hpp"

#include <string>

namespace mv::data {

namespace {

template <typename D1, typename D2> Type_Data join(D1&& Data1, D2&& Data2) {
  Type_Data out;
  for (auto& [name, g] : Data1) {
    const std::string key = Data2.contains(name) ? name + "_1" : name;
    out.set(key, std::forward<decltype(g)>(g));
  }
  for (auto& [name, g] : Data2) {
    const std::string key = Data1.contains(name) ? name + "_2" : name;
    out.set(key, std::forward<decltype(g)>(g));
  }
  return out;
}

}  // namespace

Type_Data Data_Join(const Type_Data& Data1, const Type_Data& Data2, bool /*deep_copy*/) { return join(Data1, Data2); }

Type_Data Data_Join(Type_Data&& Data1, Type_Data&& Data2) {
  Type_Data out;
  for (auto& [name, g] : Data1) out.set(Data2.contains(name) ? name + "_1" : name, std::move(g));
  for (auto& [name, g] : Data2) out.set(Data1.contains(name) ? name + "_2" : name, std::move(g));
  return out;
}

Type_Data& Data_Update(Type_Data& Data1, const Type_Data& Data2) {
  // Self-update returns early instead of iterating Data1 while setting into it.
  if (&Data1 == &Data2) return Data1;
  for (const auto& [name, g] : Data2) Data1.set(name, g);
  return Data1;
}

Type_Data& Data_Update(Type_Data& Data1, Type_Data&& Data2) {
  for (auto& [name, g] : Data2) Data1.set(name, std::move(g));
  return Data1;
}

Type_Data Data_Update(const Type_Data& Data1, const Type_Data& Data2, bool /*deep_copy*/) {
  Type_Data out = Data1;
  for (const auto& [name, g] : Data2) out.set(name, g);
  return out;
}

}  // namespace mv::data
