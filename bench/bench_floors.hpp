// The floors benchmarks compare against: the least work a result needs, done the plainest way.
//   floor_write  the same bytes written into a NEW file beside the target in 4 MiB slices, each
//                slice handed to the disk as it is written, one fsync at the end, then the rename
//                (how our stores flush; they also lay out and gather, so they cannot be faster)
//   floor_read   a whole file read into memory that is already mapped (a load must also map
//                the memory it fills)
// and the process's CPU seconds, to time CPU work apart from waiting for the disk.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace mv::bench {

inline void floor_write(const std::filesystem::path& path, const std::vector<char>& bytes) {
  constexpr std::size_t slice = std::size_t{4} << 20;
  const std::filesystem::path tmp = std::filesystem::path(path) += ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + tmp.string());
  std::size_t off = 0;
  while (off < bytes.size()) {
    const std::size_t n = std::min(slice, bytes.size() - off);
    const ssize_t done = ::write(fd, bytes.data() + off, n);
    if (done <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + tmp.string());
    }
    ::sync_file_range(fd, static_cast<off_t>(off), done, SYNC_FILE_RANGE_WRITE);
    off += static_cast<std::size_t>(done);
  }
  const bool flushed = ::fsync(fd) == 0;
  if (::close(fd) != 0 || !flushed || ::rename(tmp.c_str(), path.c_str()) != 0)
    throw std::runtime_error("cannot flush " + path.string());
}

inline void floor_read(const std::filesystem::path& path, char* into, std::size_t capacity) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string());
  const std::size_t size = std::filesystem::file_size(path);
  std::size_t off = 0;
  while (off < size && off < capacity) {
    const ssize_t done = ::pread(fd, into + off, std::min(size, capacity) - off, static_cast<off_t>(off));
    if (done <= 0) break;
    off += static_cast<std::size_t>(done);
  }
  ::close(fd);
  if (off != size) throw std::runtime_error("cannot read " + path.string() + " whole");
}

// The file's bytes (the memory they are read into is mapped by the vector first).
inline std::vector<char> file_bytes(const std::filesystem::path& path) {
  std::vector<char> bytes(std::filesystem::file_size(path));
  floor_read(path, bytes.data(), bytes.size());
  return bytes;
}

// User + system seconds of the whole process (all its threads).
inline double cpu_seconds() {
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

}  // namespace mv::bench
