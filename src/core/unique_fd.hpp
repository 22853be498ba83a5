#pragma once
// Owning wrappers for POSIX file descriptors and read-only file mappings: every way out of a
// scope closes what was opened, so no code path writes its own close.

#include <cstddef>
#include <string_view>
#include <utility>

namespace mv {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  [[nodiscard]] int get() const noexcept { return fd_; }
  [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the held descriptor (errors ignored) and takes fd.
  void reset(int fd = -1) noexcept;
  // Closes now and reports whether close succeeded: for writers, where a failed close can mean
  // lost data. Returns true when nothing was held.
  [[nodiscard]] bool close() noexcept;

 private:
  int fd_ = -1;
};

// A whole file mapped read-only; empty view when the file is missing, empty or cannot be mapped.
class FileMapping {
 public:
  explicit FileMapping(const char* path) noexcept;
  FileMapping(const FileMapping&) = delete;
  FileMapping& operator=(const FileMapping&) = delete;
  ~FileMapping();

  [[nodiscard]] bool opened() const noexcept { return fd_.valid(); }
  [[nodiscard]] std::string_view view() const noexcept { return {data_, data_ ? size_ : 0}; }

 private:
  UniqueFd fd_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace mv
