// libmatio's functions, resolved when a MAT file first needs them. libmatio is only the general
// reader and writer behind our direct MAT code, and it pulls in HDF5 and its network libraries;
// opening it on first use keeps it out of every command that never reaches it.
#pragma once

#include <matio.h>

namespace mv::formats {

// One list of names, wrapped by hand.
// clang-format off
#define MV_MATIO_FUNCTIONS(X)                                                                   \
  X(Mat_Open) X(Mat_Close) X(Mat_CreateVer) X(Mat_SetVerbose) X(Mat_SizeOfClass)                \
  X(Mat_VarFree) X(Mat_VarCreate) X(Mat_VarCreateStruct2) X(Mat_VarWrite) X(Mat_VarReadNext)     \
  X(Mat_VarReadNextInfo) X(Mat_VarReadDataLinear) X(Mat_VarGetNumberOfFields)                   \
  X(Mat_VarGetStructFieldnames) X(Mat_VarGetStructFieldByIndex) X(Mat_VarSetStructFieldByIndex) \
  X(Mat_VarGetCell)
// clang-format on

struct MatioApi {
#define MV_MATIO_MEMBER(name) decltype(&::name) name;  // NOLINT(bugprone-macro-parentheses): a declarator
  MV_MATIO_FUNCTIONS(MV_MATIO_MEMBER)
#undef MV_MATIO_MEMBER
};

// Loads libmatio on the first call; throws std::runtime_error when it cannot be loaded.
const MatioApi& matio();

}  // namespace mv::formats
