/*
 * Wraps dlopen and dlsym so that loading a library or finding one of its symbols either succeeds
 * or throws std::runtime_error naming the library or symbol.
 */
#include "core/shared_library.hpp"

#include <dlfcn.h>

#include <stdexcept>

namespace mv::core {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
  // RTLD_NOW resolves every symbol at load time, so unresolved dependencies fail here instead of
  // at the first call.
  handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = dlerror();
    throw std::runtime_error("cannot load " + soname_ + ": " + (why ? why : "unknown error"));
  }
}

void* SharedLibrary::symbol(const char* name) const {
  // Clears any earlier error state before the lookup.
  dlerror();
  void* p = dlsym(handle_, name);
  if (!p) throw std::runtime_error(std::string("symbol ") + name + " missing in " + soname_);
  return p;
}

}  // namespace mv::core
