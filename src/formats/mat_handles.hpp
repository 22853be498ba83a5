// Owning handles for libmatio's file and variable objects.
#pragma once

#include "formats/matio_api.hpp"

#include <memory>

namespace mv::formats {

struct MatFileCloser {
  void operator()(mat_t* m) const { matio().Mat_Close(m); }
};
using MatFilePtr = std::unique_ptr<mat_t, MatFileCloser>;

struct MatVarFreer {
  void operator()(matvar_t* v) const { matio().Mat_VarFree(v); }
};
using MatVarPtr = std::unique_ptr<matvar_t, MatVarFreer>;

}  // namespace mv::formats
