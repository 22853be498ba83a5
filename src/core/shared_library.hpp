// A shared library opened on first use (dlopen), for dependencies that only a few commands need:
// the program then starts without loading them and everything they pull in.
#pragma once

#include <string>

namespace mv::core {

class SharedLibrary {
 public:
  // Opens the library by its file name (a SONAME such as "libzip.so.4"); throws
  // std::runtime_error naming it when it cannot be loaded. The library stays loaded for the
  // process's lifetime: handles taken from it may live in static objects.
  explicit SharedLibrary(std::string soname);

  // The address of `name`; throws std::runtime_error naming the symbol when it is missing.
  void* symbol(const char* name) const;

  // Typed form: `lib.get<decltype(&::zip_open)>("zip_open")`.
  template <class Fn> Fn get(const char* name) const { return reinterpret_cast<Fn>(symbol(name)); }

 private:
  std::string soname_;
  void* handle_ = nullptr;
};

}  // namespace mv::core
