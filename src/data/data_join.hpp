// Joining and updating data sets. Data sets hold their groups by value, so the forms
// without deep copy take their inputs by rvalue and move the groups instead of sharing them.
#pragma once

#include "data/type_data.hpp"

namespace mv::data {

// Groups of Data1 in order, then those of Data2; a name present in both becomes NAME_1
// (from Data1) and NAME_2 (from Data2). deep_copy is accepted for the call shape: the
// const form always copies.
Type_Data Data_Join(const Type_Data& Data1, const Type_Data& Data2, bool deep_copy = false);
Type_Data Data_Join(Type_Data&& Data1, Type_Data&& Data2);

// Puts every group of Data2 into Data1 under its name (replacing in place) and returns Data1.
Type_Data& Data_Update(Type_Data& Data1, const Type_Data& Data2);
Type_Data& Data_Update(Type_Data& Data1, Type_Data&& Data2);
// deep_copy form: an updated copy of Data1; Data1 stays unchanged.
Type_Data Data_Update(const Type_Data& Data1, const Type_Data& Data2, bool deep_copy);

}  // namespace mv::data
