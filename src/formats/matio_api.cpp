/*
 * Loads the library named by MV_MATIO_SONAME on the first call, fills each function named in
 * MV_MATIO_FUNCTIONS, then returns the same table.
 */
#include "formats/matio_api.hpp"

#include "core/shared_library.hpp"

namespace mv::formats {

const MatioApi& matio() {
  static const MatioApi api = [] {
    static const core::SharedLibrary lib(MV_MATIO_SONAME);
    MatioApi a{};
#define MV_MATIO_RESOLVE(name) a.name = lib.get<decltype(&::name)>(#name);
    MV_MATIO_FUNCTIONS(MV_MATIO_RESOLVE)
#undef MV_MATIO_RESOLVE
    return a;
  }();
  return api;
}

}  // namespace mv::formats
