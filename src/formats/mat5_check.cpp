/*
 * Checks a MAT-file's structure with positioned reads of its element tags, without the library.
 * mat5_headers_plausible hands each uncompressed top-level matrix to HeaderWalk, which reads the
 * flags, dimensions and name sub-elements in that order and recurses into child matrices.
 * mat5_file_complete only steps over top-level tags and counts them. Each function opens the file
 * itself and takes its size from fstat, and any failure returns false with a short reason in the
 * caller's string.
 */
#include "formats/mat5_check.hpp"

#include <fcntl.h>
#include <matio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/unique_fd.hpp"

namespace mv::formats {
namespace {

// The fixed file header; top-level elements start right after it.
constexpr std::size_t HEADER_BYTES = 128;

// Fills all n bytes from off, looping on short reads; false on an error or when the file ends
// before n bytes arrive.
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

// Walks one miMATRIX element whose content spans [begin, end).
struct HeaderWalk {
  int fd;
  // The caller's reason string, set by every failing check.
  std::string& why;

  // A sub-element at off: type, byte count and where its data starts; false when out of range.
  bool sub(std::uint64_t off, std::uint64_t end, std::uint32_t& type, std::uint32_t& n, std::uint64_t& data,
           std::uint64_t& next) {
    std::uint32_t tag[2];
    if (off + 8 > end || !read_at(fd, tag, 8, static_cast<off_t>(off))) return false;
    // Example: a first word of 0x00040005 gives type 5 and count 4, with data at off+4 and the
    // next element at off+8.
    if (tag[0] >> 16) {  // small element: type and count in 4 bytes, data in the next 4
      type = tag[0] & 0xFFFF;
      n = tag[0] >> 16;
      data = off + 4;
      next = off + 8;
      return n <= 4;
    }
    type = tag[0];
    n = tag[1];
    data = off + 8;
    // Long elements are padded to a multiple of 8: 13 data bytes put next at data + 16.
    next = data + ((static_cast<std::uint64_t>(n) + 7) & ~std::uint64_t{7});
    return data + n <= end;
  }

  // Each sub call moves off forward, so flags, dimensions, name and children are read strictly in
  // file order.
  bool matrix(std::uint64_t begin, std::uint64_t end, int depth) {
    if (depth > 32) return why = "nesting too deep", false;
    std::uint32_t type, n;
    std::uint64_t data, off;
    std::uint32_t flags[2];
    if (!sub(begin, end, type, n, data, off) || n < 8 || !read_at(fd, flags, 8, static_cast<off_t>(data)))
      return why = "array flags cut off", false;
    const std::uint32_t cls = flags[0] & 0xFF;
    if (!sub(off, end, type, n, data, off) || n % 4 != 0 || n > 4 * 32) return why = "dimensions damaged", false;
    std::int32_t dims[32];
    if (n > 0 && !read_at(fd, dims, n, static_cast<off_t>(data))) return why = "dimensions cut off", false;
    std::uint64_t numel = 1;
    for (std::uint32_t i = 0; i < n / 4; ++i) {
      if (dims[i] < 0) return why = "negative dimension", false;
      // A zero dimension empties the array. Once the product exceeds the range's byte count it
      // stops growing, so it cannot overflow yet still fails the child check. Example: dimensions
      // 3 and 4 give 12.
      numel = dims[i] == 0 ? 0 : (numel > (end - begin) ? numel : numel * static_cast<std::uint64_t>(dims[i]));
    }
    if (!sub(off, end, type, n, data, off)) return why = "name damaged", false;
    // Classes 1, 2 and 3 are the ones whose data are child matrices.
    if (cls != 1 && cls != 2 && cls != 3) {  // numeric, char, sparse: data parts must fit
      while (off < end)
        if (!sub(off, end, type, n, data, off)) return why = "data cut off", false;
      return true;
    }
    std::uint64_t per_element = 1;
    if (cls == 2 || cls == 3) {
      if (cls == 3 && (!sub(off, end, type, n, data, off))) return why = "class name damaged", false;
      std::int32_t len = 0;
      if (!sub(off, end, type, n, data, off) || n != 4 || !read_at(fd, &len, 4, static_cast<off_t>(data)) || len <= 0)
        return why = "field name length damaged", false;
      if (!sub(off, end, type, n, data, off)) return why = "field names damaged", false;
      // The number of fields: 96 name bytes at 32 each give 3, so a 1x2 array declares 6 children.
      per_element = n / static_cast<std::uint32_t>(len);
    }
    // Each child needs at least an 8-byte tag. With no fields no children are walked, so the check
    // is skipped.
    if (per_element != 0 && numel > (end - off) / 8 / per_element)
      return why = "more children declared than bytes", false;
    for (std::uint64_t i = 0; i < numel * per_element; ++i) {
      if (!sub(off, end, type, n, data, off)) return why = "child cut off", false;
      // Empty child matrices are allowed and are not descended into.
      if (type == MAT_T_MATRIX && n > 0 && !matrix(data, data + n, depth + 1)) return false;
    }
    return true;
  }
};

}  // namespace

bool mat5_headers_plausible(const std::filesystem::path& path, std::string& why) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return why = "cannot open", false;
  const int fd = file.get();
  struct stat st {};
  // A failed fstat gives size 0, which the header check then refuses.
  const std::uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  unsigned char hdr[HEADER_BYTES];
  if (size < HEADER_BYTES || !read_at(fd, hdr, HEADER_BYTES, 0) || hdr[126] != 'I' || hdr[127] != 'M' ||
      !(hdr[125] == 0x01 || hdr[125] == 0x02) || hdr[124] != 0x00) {
    return why = "not a little-endian Level 5 or 7.3 MAT-file", false;
  }
  if (hdr[125] == 0x02) {  // 7.3: an HDF5 container, read by the library itself
    return true;
  }
  HeaderWalk walk{fd, why};
  bool ok = true;
  for (std::uint64_t off = HEADER_BYTES; ok && off + 8 <= size;) {
    std::uint32_t tag[2];
    // A tag that cannot be read ends the walk without failing it.
    if (!read_at(fd, tag, 8, static_cast<off_t>(off))) break;
    // Clamped to the file size, so an element declared past the end has its parts checked against
    // the real end.
    const std::uint64_t end = std::min(size, off + 8 + tag[1]);
    // Compressed and other top-level elements are stepped over unexamined.
    if (tag[0] == MAT_T_MATRIX) ok = walk.matrix(off + 8, end, 0);
    off = off + 8 + tag[1];
  }
  return ok;
}

bool mat5_file_complete(const std::filesystem::path& path, std::size_t elements, std::string& why) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return why = "cannot open", false;
  const int fd = file.get();
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  std::uint64_t size = ok ? static_cast<std::uint64_t>(st.st_size) : 0;
  unsigned char hdr[HEADER_BYTES];
  if (!ok || size < HEADER_BYTES || !read_at(fd, hdr, HEADER_BYTES, 0)) {
    return why = "header missing", false;
  }
  // Only byte 0x01 at 125 is accepted here; mat5_headers_plausible also passes 0x02.
  if (hdr[124] != 0x00 || hdr[125] != 0x01 || hdr[126] != 'I' || hdr[127] != 'M') {
    return why = "not a little-endian Level 5 header", false;
  }
  std::uint64_t off = HEADER_BYTES;
  std::size_t count = 0;
  while (off < size) {
    std::uint32_t tag[2];
    if (off + 8 > size || !read_at(fd, tag, 8, static_cast<off_t>(off))) {
      return why = "element tag cut off", false;
    }
    if (tag[0] != MAT_T_MATRIX && tag[0] != MAT_T_COMPRESSED) {
      return why = "unexpected element type " + std::to_string(tag[0]), false;
    }
    // Top-level byte counts are used without padding; off is 64-bit, so adding a 32-bit count
    // cannot wrap.
    off += 8 + static_cast<std::uint64_t>(tag[1]);
    ++count;
  }
  // off beyond size means the last element runs past the file. Example: one 100-byte element in a
  // 236-byte file ends exactly at 236.
  if (off != size) return why = "last element cut off", false;
  if (count != elements)
    return why = "expected " + std::to_string(elements) + " elements, found " + std::to_string(count), false;
  return true;
}

}  // namespace mv::formats
