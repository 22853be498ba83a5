#include "formats/mat5_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace mv::formats {
namespace {

constexpr std::size_t HEADER_BYTES = 128;
constexpr std::uint32_t MI_MATRIX = 14, MI_COMPRESSED = 15;

bool read_at(int fd, void* buf, std::size_t n, off_t off) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, off);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    off += r;
  }
  return true;
}

}  // namespace

bool mat5_file_complete(const std::filesystem::path& path, std::size_t elements, std::string& why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return why = "cannot open", false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  std::uint64_t size = ok ? static_cast<std::uint64_t>(st.st_size) : 0;
  unsigned char hdr[HEADER_BYTES];
  if (!ok || size < HEADER_BYTES || !read_at(fd, hdr, HEADER_BYTES, 0)) {
    ::close(fd);
    return why = "header missing", false;
  }
  if (hdr[124] != 0x00 || hdr[125] != 0x01 || hdr[126] != 'I' || hdr[127] != 'M') {
    ::close(fd);
    return why = "not a little-endian Level 5 header", false;
  }
  std::uint64_t off = HEADER_BYTES;
  std::size_t count = 0;
  while (off < size) {
    std::uint32_t tag[2];
    if (off + 8 > size || !read_at(fd, tag, 8, static_cast<off_t>(off))) {
      ::close(fd);
      return why = "element tag cut off", false;
    }
    if (tag[0] != MI_MATRIX && tag[0] != MI_COMPRESSED) {
      ::close(fd);
      return why = "unexpected element type " + std::to_string(tag[0]), false;
    }
    off += 8 + static_cast<std::uint64_t>(tag[1]);
    ++count;
  }
  ::close(fd);
  if (off != size) return why = "last element cut off", false;
  if (count != elements) return why = "expected " + std::to_string(elements) + " elements, found " + std::to_string(count), false;
  return true;
}

}  // namespace mv::formats
