#include "processing/libcurl_api.hpp"

#include <stdexcept>

#include "core/shared_library.hpp"

namespace mv::processing {

const LibcurlApi& libcurl() {
  static const LibcurlApi api = [] {
    static const core::SharedLibrary lib(MV_LIBCURL_SONAME);
    LibcurlApi a{};
#define MV_LIBCURL_RESOLVE(name) a.name = lib.get<decltype(&::name)>(#name);
    MV_LIBCURL_FUNCTIONS(MV_LIBCURL_RESOLVE)
#undef MV_LIBCURL_RESOLVE
    // Global set-up is not thread-safe in older libcurl; the static initialiser runs it once.
    if (a.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl initialisation failed");
    return a;
  }();
  return api;
}

}  // namespace mv::processing
