#include "app/tools/batch_heap.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace mv::tool {

void use_large_page_heap() {
#ifdef MADV_HUGEPAGE
  constexpr std::size_t RESERVE = 1024u << 20;  // address space only; pages come on first use
  constexpr std::uintptr_t HUGE_PAGE = 2u << 20;
  // Arrays up to 32 MiB come from the main heap (not one mapping each, unmapped on free), the
  // heap grows by the reserve at once and is never trimmed, so the advice below keeps covering it.
  if (!mallopt(M_MMAP_THRESHOLD, 32 << 20) || !mallopt(M_TOP_PAD, static_cast<int>(RESERVE)) ||
      !mallopt(M_TRIM_THRESHOLD, 1 << 30))
    return;
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // A block larger than the heap's free top makes it grow (volatile: the pair must not be elided).
  void* volatile block = std::malloc(1u << 20);
  const auto free_from = reinterpret_cast<std::uintptr_t>(block);
  std::free(block);
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t begin = (before + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1);
  if (before == static_cast<std::uintptr_t>(-1) || !free_from || after <= begin) return;
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the address is the heap's own
  ::madvise(reinterpret_cast<void*>(begin), after - begin, MADV_HUGEPAGE);
  // The heap's free space starts below the first huge-page boundary; a block that is never used
  // or freed fills that gap (address space only), so the data that follows lands on huge pages.
  if (begin > free_from + 64) {
    void* volatile gap = std::malloc(begin - free_from);
    (void)gap;
  }
#endif
}

}  // namespace mv::tool
