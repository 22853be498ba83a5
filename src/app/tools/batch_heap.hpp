// Heap set-up for the batch commands.
#pragma once

namespace mv::tool {

// Lets the main heap grow in one large step backed by transparent huge pages: a command that
// loads a log touches megabytes of fresh memory once, and a huge page costs one page fault per
// 2 MiB instead of one per 4 KiB (on virtual machines each of those faults is expensive).
// Freed memory stays in the heap for reuse. Only a hint: without huge pages nothing changes.
void use_large_page_heap();

}  // namespace mv::tool
