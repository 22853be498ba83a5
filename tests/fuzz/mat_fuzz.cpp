// libFuzzer target: data-set files from outside go through the MAT reader (via a temporary
// file, as the reader works on paths).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "formats/mat_dataset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/mv_mat_fuzz_" + std::to_string(::getpid()) + ".mat";
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    mv::data::Type_Data d = mv::formats::mat_read_dataset(path);
    (void)d;
  } catch (const std::exception&) {
  }
  return 0;
}
