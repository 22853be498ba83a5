/*
 * Creates and maps a POSIX shared-memory block through which a child process publishes task state,
 * progress and a JSON result to its parent. create, on the parent side, makes a uniquely named
 * object, sizes it and owns its unlinking; open, on the child side, maps the same name. write and
 * read follow a sequence-counter protocol. The writer makes the counter odd, copies the fields,
 * then makes it even again. A reader accepts a copy only if the counter was even and unchanged
 * across it.
 */
#include "core/shared_task_block.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <thread>

#include "core/json.hpp"
#include "core/unique_fd.hpp"

namespace mv {

// A fixed-size layout without pointers, because the two processes map it at different addresses.
struct SharedTaskBlock::Layout {
  std::atomic<std::uint64_t> seq;  // odd while the child writes
  char state[64];
  double progress;
  std::uint32_t result_len;
  char result[1 << 20];  // JSON text of the result mapping
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "shared counter must be lock-free");

std::unique_ptr<SharedTaskBlock> SharedTaskBlock::create() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  // Process id, a per-process counter and a random number keep names apart across processes,
  // repeated calls and leftovers; O_EXCL below fails instead of reusing an existing object.
  std::string name =
      "/mv_task_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd());
  const UniqueFd fd(::shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600));
  if (!fd) throw std::runtime_error("shm_open failed: " + std::string(std::strerror(errno)));
  // On failure the fresh name is unlinked so no object is left behind.
  if (::ftruncate(fd.get(), sizeof(Layout)) != 0) {
    ::shm_unlink(name.c_str());
    throw std::runtime_error("ftruncate failed");
  }
  void* p = ::mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (p == MAP_FAILED) {
    ::shm_unlink(name.c_str());
    throw std::runtime_error("mmap failed");
  }
  auto* mem = new (p) Layout;  // zero-filled by ftruncate; constructs the counter
  mem->seq.store(0);
  return std::unique_ptr<SharedTaskBlock>(new SharedTaskBlock(name, mem, true));
}

std::unique_ptr<SharedTaskBlock> SharedTaskBlock::open(const std::string& name) {
  const UniqueFd fd(::shm_open(name.c_str(), O_RDWR, 0600));
  if (!fd) return nullptr;
  void* p = ::mmap(nullptr, sizeof(Layout), PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  // The descriptor closes when fd leaves scope; the mapping stays valid after that.
  if (p == MAP_FAILED) return nullptr;
  return std::unique_ptr<SharedTaskBlock>(new SharedTaskBlock(name, static_cast<Layout*>(p), false));
}

SharedTaskBlock::~SharedTaskBlock() {
  ::munmap(mem_, sizeof(Layout));
  // Only the creator unlinks, so a child ending does not remove the name the parent holds.
  if (owner_) ::shm_unlink(name_.c_str());
}

void SharedTaskBlock::write(const std::string& state, double progress, const Value& result) {
  std::string json = json_dump(result);
  // An oversized result is replaced by an error mapping, so the copy below never exceeds the
  // result array.
  if (json.size() > sizeof(mem_->result)) json = R"({"error_msg": "task result too large for the shared block"})";
  // The counter turns odd: readers now retry.
  mem_->seq.fetch_add(1, std::memory_order_acq_rel);
  std::atomic_thread_fence(std::memory_order_release);
  // State text is cut to 63 characters plus a terminator, e.g. 80 characters keep the first 63.
  std::size_t n = std::min(state.size(), sizeof(mem_->state) - 1);
  std::memcpy(mem_->state, state.data(), n);
  mem_->state[n] = '\0';
  mem_->progress = progress;
  std::memcpy(mem_->result, json.data(), json.size());
  mem_->result_len = static_cast<std::uint32_t>(json.size());
  // The counter is even again; the release ordering publishes the field writes before it.
  mem_->seq.fetch_add(1, std::memory_order_release);
}

bool SharedTaskBlock::read(std::string& state, double& progress, Value& result) const {
  // A child that died in the middle of a write leaves the counter odd: give up after a while.
  for (int attempt = 0; attempt < 100000; ++attempt) {
    std::uint64_t s1 = mem_->seq.load(std::memory_order_acquire);
    // Odd means a write is in progress; yield and try again.
    if (s1 & 1) {
      std::this_thread::yield();
      continue;
    }
    char st[sizeof(mem_->state)];
    std::memcpy(st, mem_->state, sizeof st);
    double pr = mem_->progress;
    // Clamped so a torn length cannot read past the array.
    std::uint32_t len = std::min<std::uint32_t>(mem_->result_len, sizeof(mem_->result));
    std::string json(mem_->result, len);
    std::atomic_thread_fence(std::memory_order_acquire);
    // A changed counter means a write overlapped the copy, so this copy is discarded.
    if (mem_->seq.load(std::memory_order_relaxed) != s1) continue;
    st[sizeof st - 1] = '\0';
    state = st;
    progress = pr;
    try {
      // An empty result (a block still zero-filled) and unparsable text both give an empty
      // mapping.
      result = json.empty() ? Value(Dict{}) : json_parse(json);
    } catch (const JsonError&) {
      result = Dict{};
    }
    return true;
  }
  return false;
}

}  // namespace mv
