/*
 * Resolves every libzip function named in MV_LIBZIP_FUNCTIONS once, from the library named by
 * MV_LIBZIP_SONAME, and hands all callers the same table.
 */
#include "store/libzip_api.hpp"

#include "core/shared_library.hpp"

namespace mv::store {

const LibzipApi& libzip() {
  static const LibzipApi api = [] {
    static const core::SharedLibrary lib(MV_LIBZIP_SONAME);
    LibzipApi a{};
#define MV_LIBZIP_RESOLVE(name) a.name = lib.get<decltype(&::name)>(#name);
    MV_LIBZIP_FUNCTIONS(MV_LIBZIP_RESOLVE)
#undef MV_LIBZIP_RESOLVE
    return a;
  }();
  return api;
}

}  // namespace mv::store
