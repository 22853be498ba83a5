/*
 * Closes descriptors for UniqueFd and, for FileMapping, opens, fstats and mmaps a file in that
 * order, leaving the view empty at the first failing step.
 */
#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

void UniqueFd::reset(int fd) noexcept {
  // The fd_ != fd check keeps reset(get()) from closing the descriptor it is about to keep.
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

bool UniqueFd::close() noexcept {
  if (fd_ < 0) return true;
  return ::close(std::exchange(fd_, -1)) == 0;
}

FileMapping::FileMapping(const char* path) noexcept : fd_(::open(path, O_RDONLY | O_CLOEXEC)) {
  struct stat st {};
  if (!fd_ || ::fstat(fd_.get(), &st) != 0 || st.st_size <= 0) return;
  size_ = static_cast<std::size_t>(st.st_size);
  void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_.get(), 0);
  if (p != MAP_FAILED) data_ = static_cast<const char*>(p);
}

FileMapping::~FileMapping() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
}

}  // namespace mv
