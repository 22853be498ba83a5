// libFuzzer target: data-set files from outside go through the MAT reader (via a temporary
// file, as the reader works on paths), and the file image through the direct reader. When the
// direct reader accepts an image that libmatio also reads, both must give the same data set.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "formats/mat5_reader.hpp"
#include "formats/mat_dataset.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/mv_mat_fuzz_" + std::to_string(::getpid()) + ".mat";
  const std::optional<mv::data::Type_Data> direct = mv::formats::mat5_read_direct({data, size});
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  try {
    mv::data::Type_Data d = mv::formats::mat_read_dataset(path);
    (void)d;
  } catch (const std::exception&) {
  }
  if (direct) {
    try {
      const mv::data::Type_Data lib = mv::formats::mat_read_dataset_library(path);
      if (lib.keys() != direct->keys()) __builtin_trap();
      for (const auto& g : lib.keys()) {
        if (lib.find(g)->keys() != direct->find(g)->keys()) __builtin_trap();
        for (const auto& t : lib.find(g)->keys())
          if (lib.find(g)->find(t)->size() != direct->find(g)->find(t)->size() ||
              lib.find(g)->find(t)->form() != direct->find(g)->find(t)->form())
            __builtin_trap();
      }
    } catch (const std::exception&) {
    }
  }
  return 0;
}
