#include "formats/mat5_reader.hpp"

#include <fcntl.h>
#include <matio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/unique_fd.hpp"

namespace mv::formats {
namespace {

using data::Type_Group;
using data::Type_Trace;

std::uint32_t u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Positioned reads from a file image. Every read says whether all its bytes were there: a file
// that shrank or failed while being read gives a short read, and the parse declines.
class Source {
 public:
  virtual ~Source() = default;
  // The image's size when reading began.
  std::uint64_t size() const { return size_; }
  // Copies exactly n bytes at off into dst; false when they are not all there.
  virtual bool read(std::uint64_t off, void* dst, std::size_t n) = 0;

 protected:
  std::uint64_t size_ = 0;
};

class SpanSource final : public Source {
 public:
  explicit SpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) { size_ = bytes.size(); }
  bool read(std::uint64_t off, void* dst, std::size_t n) override {
    if (off > size_ || n > size_ - off) return false;
    if (n) std::memcpy(dst, bytes_.data() + off, n);
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Up to n bytes at off, looping on short reads and interrupted calls; fewer only at the end of
// the file or on an I/O error.
std::size_t pread_upto(int fd, void* dst, std::size_t n, std::uint64_t off) {
  auto* p = static_cast<char*>(dst);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::pread(fd, p + got, n - got, static_cast<off_t>(off + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// An open file. Small reads (tags, headers, names) are served from a window read ahead, so a
// variable's headers cost about one system call; large reads go straight to their destination.
class FileSource final : public Source {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd) { size_ = size; }
  bool read(std::uint64_t off, void* dst, std::size_t n) override {
    if (off > size_ || n > size_ - off) return false;
    if (n >= WINDOW) return pread_upto(fd_, dst, n, off) == n;
    if (off < window_off_ || off + n > window_off_ + window_.size()) {
      window_.resize(WINDOW);
      const std::size_t got = pread_upto(fd_, window_.data(), std::min<std::uint64_t>(WINDOW, size_ - off), off);
      window_.resize(got);
      window_off_ = off;
      if (got < n) return false;
    }
    if (n) std::memcpy(dst, window_.data() + (off - window_off_), n);
    return true;
  }

 private:
  // Large enough for a variable's headers, small enough that stepping over a variable copies little.
  static constexpr std::size_t WINDOW = std::size_t{4} * 1024;
  int fd_;
  std::vector<std::uint8_t> window_;
  std::uint64_t window_off_ = 0;
};

// One data element: its type and where its bytes lie in the image.
struct Element {
  std::uint32_t type = 0;
  std::uint64_t off = 0, size = 0;
};

// Walks the data elements of a byte range of the image; next() fails on any element that does
// not fit the range.
class Elements {
 public:
  Elements(Source& src, std::uint64_t off, std::uint64_t size) : src_(src), pos_(off), end_(off + size) {}
  bool next(Element& e) {
    std::uint8_t tag_bytes[8];
    if (end_ - pos_ < 8 || !src_.read(pos_, tag_bytes, 8)) return false;
    const std::uint32_t tag = u32(tag_bytes);
    if (tag >> 16) {  // small element: type and size in the first 4 bytes, up to 4 bytes of data
      e.type = tag & 0xFFFF;
      e.size = tag >> 16;
      if (e.size > 4) return false;
      e.off = pos_ + 4;
      pos_ += 8;
      return true;
    }
    e.type = tag;
    const std::uint64_t n = u32(tag_bytes + 4), padded = (n + 7) & ~std::uint64_t{7};
    if (padded > end_ - pos_ - 8) return false;
    e.off = pos_ + 8;
    e.size = n;
    pos_ += 8 + padded;
    return true;
  }
  bool next(Element& e, std::uint32_t type) { return next(e) && e.type == type; }
  // The bytes of an element (only for header-sized ones: numeric rows are read in place).
  bool load(const Element& e, std::vector<std::uint8_t>& out) {
    out.resize(e.size);
    return src_.read(e.off, out.data(), out.size());
  }

 private:
  Source& src_;
  std::uint64_t pos_, end_;
};

// Flags, dimensions and name of a matrix element.
struct MatrixHead {
  std::uint32_t cls = 0, flags = 0;
  std::uint64_t rows = 0, cols = 0, numel = 0;
  std::string name;
};

// A C string of at most bytes.size() characters (the format pads names with NUL).
std::string c_string(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};  // no pointer to hand to strnlen
  const auto* p = reinterpret_cast<const char*>(bytes.data());
  return std::string(p, ::strnlen(p, bytes.size()));
}

bool read_head(Elements& in, MatrixHead& h) {
  Element flags, dims, name;
  std::vector<std::uint8_t> buf;
  if (!in.next(flags, MAT_T_UINT32) || flags.size != 8 || !in.load(flags, buf)) return false;
  h.flags = u32(buf.data());
  h.cls = h.flags & 0xFF;
  if (!in.next(dims, MAT_T_INT32) || dims.size < 8 || dims.size % 4 != 0 || !in.load(dims, buf)) return false;
  // Rows are the first dimension, further dimensions count as columns.
  h.rows = 1;
  h.cols = 1;
  for (std::size_t d = 0; d < buf.size() / 4; ++d) {
    const auto v = static_cast<std::int32_t>(u32(buf.data() + 4 * d));
    if (v < 0) return false;
    const std::uint64_t dim = static_cast<std::uint64_t>(v);
    if (d == 0) {
      h.rows = dim;
    } else {
      if (dim != 0 && h.cols > (std::uint64_t{1} << 40) / dim) return false;
      h.cols *= dim;
    }
  }
  if (h.rows != 0 && h.cols > UINT64_MAX / h.rows) return false;
  h.numel = h.rows * h.cols;
  if (!in.next(name, MAT_T_INT8) || !in.load(name, buf)) return false;
  h.name = c_string(buf);
  return true;
}

// Maps the pages of a fresh buffer in one call: most of the cost of filling new memory is one
// page fault per 4 KiB, which this replaces (a hint only; older kernels refuse it).
void prefault(void* p, std::size_t bytes) {
  constexpr std::uintptr_t PAGE = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(p) + PAGE - 1) & ~(PAGE - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(PAGE - 1);
#ifdef MADV_POPULATE_WRITE
  if (end > begin + 16 * PAGE) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)begin, (void)end;
#endif
}

// The first row of a stored rows x cols matrix of T (column-major) as a trace array. A row is
// read in chunks through a small buffer that stays in cache and appended to the reserved
// array, so the array's memory is written once (resizing first would zero it all, a second
// pass over fresh pages).
template <typename T> bool first_row(Source& src, const Element& real, const MatrixHead& h, std::vector<T>& out) {
  if (h.numel > real.size / sizeof(T)) return false;  // the data must hold every element
  out.reserve(h.cols);
  prefault(out.data(), h.cols * sizeof(T));
  if (h.rows == 1) {
    constexpr std::size_t CHUNK = std::size_t{16} * 1024 / sizeof(T);
    T chunk[CHUNK];
    for (std::uint64_t c = 0; c < h.cols; c += CHUNK) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, h.cols - c));
      if (!src.read(real.off + c * sizeof(T), chunk, n * sizeof(T))) return false;
      out.insert(out.end(), chunk, chunk + n);
    }
    return true;
  }
  for (std::uint64_t c = 0; c < h.cols; ++c) {
    T v;
    if (!src.read(real.off + c * h.rows * sizeof(T), &v, sizeof(T))) return false;
    out.push_back(v);
  }
  return true;
}

enum class Field { Trace, Absent, Decline };

// One structure field: a trace, a field left out (empty), or a kind the direct path declines.
Field read_field(Source& src, const Element& matrix, std::optional<Type_Trace>& out) {
  if (matrix.size == 0) return Field::Absent;  // a field holding no element
  Elements in(src, matrix.off, matrix.size);
  MatrixHead h;
  if (!read_head(in, h)) return Field::Decline;
  if (h.flags & MAT_F_COMPLEX) return Field::Decline;
  const bool logical = (h.flags & MAT_F_LOGICAL) != 0;
  std::uint32_t want;
  if (logical && h.cls == MAT_C_UINT8) want = MAT_T_UINT8;
  else if (logical) return Field::Decline;  // NOLINT(bugprone-branch-clone): declined for another reason
  else if (h.cls == MAT_C_DOUBLE) want = MAT_T_DOUBLE;
  else if (h.cls == MAT_C_SINGLE) want = MAT_T_SINGLE;
  else if (h.cls == MAT_C_INT64) want = MAT_T_INT64;
  else return Field::Decline;
  Element real;
  if (!in.next(real, want)) return Field::Decline;
  if (h.numel == 0) return Field::Absent;
  bool ok;
  if (want == MAT_T_UINT8) {
    std::vector<std::uint8_t> v;
    ok = first_row(src, real, h, v);
    if (ok) out = Type_Trace::logical(std::move(v));
  } else if (want == MAT_T_DOUBLE) {
    std::vector<double> v;
    ok = first_row(src, real, h, v);
    if (ok) out = Type_Trace(std::move(v));
  } else if (want == MAT_T_SINGLE) {
    std::vector<float> v;
    ok = first_row(src, real, h, v);
    if (ok) out = Type_Trace(std::move(v));
  } else {
    std::vector<std::int64_t> v;
    ok = first_row(src, real, h, v);
    if (ok) out = Type_Trace(std::move(v));
  }
  return ok ? Field::Trace : Field::Decline;
}

// One top-level variable (the matrix element's bytes at off): adds its group to out; false to
// decline the file. With `only`, other variables, and fields not selected, are stepped over unread.
bool read_variable(Source& src, std::uint64_t off, std::uint64_t size, data::Type_Data& out,
                   const std::vector<MatGroupSelect>* only) {
  Elements in(src, off, size);
  MatrixHead h;
  if (!read_head(in, h) || h.name.empty()) return false;
  const MatGroupSelect* sel = nullptr;
  if (only) {
    const auto it =
        std::find_if(only->begin(), only->end(), [&](const MatGroupSelect& g) { return g.group == h.name; });
    if (it == only->end()) return true;
    sel = &*it;
  }
  // Only classes the library path is sure to step over are skipped here (a variable it cannot
  // read would end its walk).
  const bool plain = h.cls == MAT_C_STRUCT || h.cls == MAT_C_CHAR || (h.cls >= MAT_C_DOUBLE && h.cls <= MAT_C_UINT64);
  if (!plain) return false;
  if (h.name.find("__") != std::string::npos || h.cls != MAT_C_STRUCT) return true;  // left out
  if (h.numel != 1) return false;
  Element len_el, names_el;
  std::vector<std::uint8_t> len_bytes, names;
  if (!in.next(len_el, MAT_T_INT32) || len_el.size != 4 || !in.load(len_el, len_bytes)) return false;
  const auto len = static_cast<std::int32_t>(u32(len_bytes.data()));
  if (len <= 0 || !in.next(names_el, MAT_T_INT8) || names_el.size % static_cast<std::uint64_t>(len) != 0 ||
      !in.load(names_el, names))
    return false;
  const std::size_t slot = static_cast<std::size_t>(len), nfields = names.size() / slot;
  Type_Group g;
  for (std::size_t f = 0; f < nfields; ++f) {
    const auto name_bytes = std::span<const std::uint8_t>(names).subspan(f * slot, slot);
    if (std::memchr(name_bytes.data(), 0, slot) == nullptr) return false;  // unterminated name
    Element child;
    if (!in.next(child, MAT_T_MATRIX)) return false;
    if (sel && !sel->traces.empty() &&
        std::find(sel->traces.begin(), sel->traces.end(), c_string(name_bytes)) == sel->traces.end())
      continue;
    std::optional<Type_Trace> t;
    const Field r = read_field(src, child, t);
    if (r == Field::Decline) return false;
    if (r == Field::Trace && !t->empty()) g.set_from_file(c_string(name_bytes), std::move(*t));
  }
  if (!g.empty()) out.set(h.name, std::move(g));
  return true;
}

std::optional<data::Type_Data> read_file(Source& src, const std::vector<MatGroupSelect>* only = nullptr) {
  constexpr std::size_t HEADER = 128;
  std::uint8_t head[HEADER];
  // Version 0x0100 and the endian indicator "IM" as written by a little-endian machine.
  if (!src.read(0, head, HEADER) || head[124] != 0x00 || head[125] != 0x01 || head[126] != 'I' || head[127] != 'M')
    return std::nullopt;
  data::Type_Data out;
  for (std::uint64_t pos = HEADER; pos < src.size();) {
    std::uint8_t tag[8];
    if (src.size() - pos < 8 || !src.read(pos, tag, 8) || u32(tag) != MAT_T_MATRIX)
      return std::nullopt;  // also compressed ones
    const std::uint64_t n = u32(tag + 4);
    if (n > src.size() - pos - 8 || !read_variable(src, pos + 8, n, out, only)) return std::nullopt;
    pos += 8 + n;
  }
  return out;
}

}  // namespace

std::optional<data::Type_Data> mat5_read_direct(std::span<const std::uint8_t> file) {
  SpanSource src(file);
  return read_file(src);
}

namespace {

std::optional<data::Type_Data> read_path(const std::filesystem::path& path, const std::vector<MatGroupSelect>* only) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  const int fd = file.get();
  std::optional<data::Type_Data> out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    FileSource src(fd, static_cast<std::uint64_t>(st.st_size));
    out = read_file(src, only);
  }
  return out;
}

}  // namespace

std::optional<data::Type_Data> mat5_read_direct(const std::filesystem::path& path) { return read_path(path, nullptr); }

std::optional<std::vector<MatVariableInfo>> mat5_list_groups(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  const int fd = file.get();
  std::optional<std::vector<MatVariableInfo>> out;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    FileSource src(fd, static_cast<std::uint64_t>(st.st_size));
    constexpr std::size_t HEADER = 128;
    std::uint8_t head[HEADER];
    if (src.read(0, head, HEADER) && head[124] == 0x00 && head[125] == 0x01 && head[126] == 'I' && head[127] == 'M') {
      out.emplace();
      for (std::uint64_t pos = HEADER; pos < src.size();) {
        std::uint8_t tag[8];
        MatrixHead h;
        if (src.size() - pos < 8 || !src.read(pos, tag, 8) || u32(tag) != MAT_T_MATRIX) {
          out.reset();
          break;
        }
        const std::uint64_t n = u32(tag + 4);
        Elements in(src, pos + 8, n);
        if (n > src.size() - pos - 8 || !read_head(in, h)) {
          out.reset();
          break;
        }
        if (h.cls == MAT_C_STRUCT && !h.name.empty() && h.name.find("__") == std::string::npos)
          out->push_back({h.name, 8 + n});
        pos += 8 + n;
      }
    }
  }
  return out;
}

std::optional<data::Type_Data> mat5_read_direct(const std::filesystem::path& path,
                                                const std::vector<MatGroupSelect>& groups) {
  return read_path(path, &groups);
}

}  // namespace mv::formats
