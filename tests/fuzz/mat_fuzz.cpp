// libFuzzer target: data-set files from outside go through the MAT reader (via a temporary
// file, as the reader works on paths), and the file image through the direct reader, both from
// memory and from the file. The two direct reads must agree, and when the direct reader accepts
// an image that libmatio also reads, both must give the same data set.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "formats/mat5_reader.hpp"
#include "formats/mat_dataset.hpp"

namespace {

// Same groups, traces, sizes and forms.
bool same_shape(const mv::data::Type_Data& a, const mv::data::Type_Data& b) {
  if (a.keys() != b.keys()) return false;
  for (const auto& g : a.keys()) {
    if (a.find(g)->keys() != b.find(g)->keys()) return false;
    for (const auto& t : a.find(g)->keys())
      if (a.find(g)->find(t)->size() != b.find(g)->find(t)->size() ||
          a.find(g)->find(t)->form() != b.find(g)->find(t)->form())
        return false;
  }
  return true;
}

// The same, sample bits included (NaN equals the same NaN).
bool same_bits(const mv::data::Type_Data& a, const mv::data::Type_Data& b) {
  if (!same_shape(a, b)) return false;
  for (const auto& g : a.keys())
    for (const auto& t : a.find(g)->keys()) {
      const auto& sb = b.find(g)->find(t)->storage();
      const bool same = std::visit(
          [&](const auto& va) {
            using V = std::decay_t<decltype(va)>;
            const V* vb = std::get_if<V>(&sb);
            if constexpr (std::is_arithmetic_v<typename V::value_type>)
              return vb && std::memcmp(va.data(), vb->data(), va.size() * sizeof(va[0])) == 0;
            else return vb && va == *vb;
          },
          a.find(g)->find(t)->storage());
      if (!same) return false;
    }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/mv_mat_fuzz_" + std::to_string(::getpid()) + ".mat";
  const std::optional<mv::data::Type_Data> direct = mv::formats::mat5_read_direct({data, size});
  bool written = false;
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    written = std::fwrite(data, 1, size, f) == size;
    written = std::fclose(f) == 0 && written;
  }
  if (written) {
    const std::optional<mv::data::Type_Data> from_file = mv::formats::mat5_read_direct(path);
    if (from_file.has_value() != direct.has_value() || (direct && !same_bits(*direct, *from_file))) __builtin_trap();
  }
  try {
    mv::data::Type_Data d = mv::formats::mat_read_dataset(path);
    (void)d;
  } catch (const std::exception&) {
  }
  if (direct) {
    try {
      if (!same_shape(mv::formats::mat_read_dataset_library(path), *direct)) __builtin_trap();
    } catch (const std::exception&) {
    }
  }
  return 0;
}
