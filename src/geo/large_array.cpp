#include "geo/large_array.hpp"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mv::geo {

std::vector<double> make_double_array(std::size_t n) {
  std::vector<double> v;
#if defined(__linux__)
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  const std::size_t bytes = n * sizeof(double);
  if (bytes >= 4 * kHugePage) {
    v.reserve(n);  // fresh, untouched memory from the allocator
    const auto begin = reinterpret_cast<std::uintptr_t>(v.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the page-aligned address inside the vector's block
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // a hint only
  }
#endif
  v.resize(n);
  return v;
}

}  // namespace mv::geo
