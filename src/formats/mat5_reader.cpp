#include "formats/mat5_reader.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace mv::formats {
namespace {

using data::Type_Group;
using data::Type_Trace;

// Data types and array classes of the Level 5 format.
constexpr std::uint32_t MI_INT8 = 1, MI_UINT8 = 2, MI_INT32 = 5, MI_UINT32 = 6, MI_SINGLE = 7, MI_DOUBLE = 9,
                        MI_INT64 = 12, MI_MATRIX = 14;
constexpr std::uint32_t MX_STRUCT = 2, MX_CHAR = 4, MX_DOUBLE = 6, MX_SINGLE = 7, MX_UINT8 = 9, MX_INT64 = 14,
                        MX_UINT64 = 15;
constexpr std::uint32_t FLAG_COMPLEX = 0x800, FLAG_LOGICAL = 0x200;

std::uint32_t u32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One data element: its type and its bytes.
struct Element {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> bytes;
};

// Walks the data elements of a byte range; next() fails on any element that does not fit.
class Elements {
 public:
  explicit Elements(std::span<const std::uint8_t> range) : rest_(range) {}
  bool next(Element& e) {
    if (rest_.size() < 8) return false;
    const std::uint32_t tag = u32(rest_.data());
    if (tag >> 16) {  // small element: type and size in the first 4 bytes, up to 4 bytes of data
      e.type = tag & 0xFFFF;
      const std::uint32_t n = tag >> 16;
      if (n > 4) return false;
      e.bytes = rest_.subspan(4, n);
      rest_ = rest_.subspan(8);
      return true;
    }
    e.type = tag;
    const std::uint64_t n = u32(rest_.data() + 4), padded = (n + 7) & ~std::uint64_t{7};
    if (padded > rest_.size() - 8) return false;
    e.bytes = rest_.subspan(8, n);
    rest_ = rest_.subspan(8 + padded);
    return true;
  }
  bool next(Element& e, std::uint32_t type) { return next(e) && e.type == type; }

 private:
  std::span<const std::uint8_t> rest_;
};

// Flags, dimensions and name of a matrix element.
struct MatrixHead {
  std::uint32_t cls = 0, flags = 0;
  std::uint64_t rows = 0, cols = 0, numel = 0;
  std::string name;
};

// A C string of at most bytes.size() characters (the format pads names with NUL).
std::string c_string(std::span<const std::uint8_t> bytes) {
  const auto* p = reinterpret_cast<const char*>(bytes.data());
  return std::string(p, ::strnlen(p, bytes.size()));
}

bool read_head(Elements& in, MatrixHead& h) {
  Element flags, dims, name;
  if (!in.next(flags, MI_UINT32) || flags.bytes.size() != 8) return false;
  if (!in.next(dims, MI_INT32) || dims.bytes.size() < 8 || dims.bytes.size() % 4 != 0) return false;
  if (!in.next(name, MI_INT8)) return false;
  h.flags = u32(flags.bytes.data());
  h.cls = h.flags & 0xFF;
  // Rows are the first dimension, further dimensions count as columns.
  h.rows = 1;
  h.cols = 1;
  for (std::size_t d = 0; d < dims.bytes.size() / 4; ++d) {
    const auto v = static_cast<std::int32_t>(u32(dims.bytes.data() + 4 * d));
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
  h.name = c_string(name.bytes);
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

// The first row of a stored rows x cols matrix of T (column-major) as a trace array.
template <typename T>
bool first_row(std::span<const std::uint8_t> real, const MatrixHead& h, std::vector<T>& out) {
  if (h.numel > real.size() / sizeof(T)) return false;  // the data must hold every element
  const std::uint8_t* p = real.data();
  if (h.rows == 1 && reinterpret_cast<std::uintptr_t>(p) % alignof(T) == 0) {
    const T* first = reinterpret_cast<const T*>(p);
    out.reserve(h.cols);
    prefault(out.data(), h.cols * sizeof(T));
    out.assign(first, first + h.cols);  // one copy, no zero-filling first
    return true;
  }
  out.resize(h.cols);
  for (std::uint64_t c = 0; c < h.cols; ++c) std::memcpy(&out[c], p + c * h.rows * sizeof(T), sizeof(T));
  return true;
}

enum class Field { Trace, Absent, Decline };

// One structure field: a trace, a field left out (empty), or a kind the direct path declines.
Field read_field(std::span<const std::uint8_t> matrix, std::optional<Type_Trace>& out) {
  if (matrix.empty()) return Field::Absent;  // a field holding no element
  Elements in(matrix);
  MatrixHead h;
  if (!read_head(in, h)) return Field::Decline;
  if (h.flags & FLAG_COMPLEX) return Field::Decline;
  const bool logical = (h.flags & FLAG_LOGICAL) != 0;
  std::uint32_t want;
  if (logical && h.cls == MX_UINT8) want = MI_UINT8;
  else if (logical) return Field::Decline;
  else if (h.cls == MX_DOUBLE) want = MI_DOUBLE;
  else if (h.cls == MX_SINGLE) want = MI_SINGLE;
  else if (h.cls == MX_INT64) want = MI_INT64;
  else return Field::Decline;
  Element real;
  if (!in.next(real, want)) return Field::Decline;
  if (h.numel == 0) return Field::Absent;
  bool ok;
  if (want == MI_UINT8) {
    std::vector<std::uint8_t> v;
    ok = first_row(real.bytes, h, v);
    if (ok) out = Type_Trace::logical(std::move(v));
  } else if (want == MI_DOUBLE) {
    std::vector<double> v;
    ok = first_row(real.bytes, h, v);
    if (ok) out = Type_Trace(std::move(v));
  } else if (want == MI_SINGLE) {
    std::vector<float> v;
    ok = first_row(real.bytes, h, v);
    if (ok) out = Type_Trace(std::move(v));
  } else {
    std::vector<std::int64_t> v;
    ok = first_row(real.bytes, h, v);
    if (ok) out = Type_Trace(std::move(v));
  }
  return ok ? Field::Trace : Field::Decline;
}

// One top-level variable: adds its group to out; false to decline the file.
bool read_variable(std::span<const std::uint8_t> matrix, data::Type_Data& out) {
  Elements in(matrix);
  MatrixHead h;
  if (!read_head(in, h) || h.name.empty()) return false;
  // Only classes the library path is sure to step over are skipped here (a variable it cannot
  // read would end its walk).
  const bool plain = h.cls == MX_STRUCT || h.cls == MX_CHAR || (h.cls >= MX_DOUBLE && h.cls <= MX_UINT64);
  if (!plain) return false;
  if (h.name.find("__") != std::string::npos || h.cls != MX_STRUCT) return true;  // left out
  if (h.numel != 1) return false;
  Element len_el, names;
  if (!in.next(len_el, MI_INT32) || len_el.bytes.size() != 4) return false;
  const auto len = static_cast<std::int32_t>(u32(len_el.bytes.data()));
  if (len <= 0 || !in.next(names, MI_INT8) || names.bytes.size() % static_cast<std::size_t>(len) != 0) return false;
  const std::size_t slot = static_cast<std::size_t>(len), nfields = names.bytes.size() / slot;
  Type_Group g;
  for (std::size_t f = 0; f < nfields; ++f) {
    const auto name_bytes = names.bytes.subspan(f * slot, slot);
    if (std::memchr(name_bytes.data(), 0, slot) == nullptr) return false;  // unterminated name
    Element child;
    if (!in.next(child, MI_MATRIX)) return false;
    std::optional<Type_Trace> t;
    const Field r = read_field(child.bytes, t);
    if (r == Field::Decline) return false;
    if (r == Field::Trace && !t->empty()) g.set(c_string(name_bytes), std::move(*t));
  }
  if (!g.empty()) out.set(h.name, std::move(g));
  return true;
}

// A read-only mapping of a whole file.
class Mapping {
 public:
  explicit Mapping(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
      size_ = static_cast<std::size_t>(st.st_size);
      void* p = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      if (p != MAP_FAILED) base_ = static_cast<const std::uint8_t*>(p);
    }
    ::close(fd);
  }
  ~Mapping() {
    if (base_) ::munmap(const_cast<std::uint8_t*>(base_), size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  std::optional<std::span<const std::uint8_t>> bytes() const {
    if (!base_) return std::nullopt;
    return std::span<const std::uint8_t>(base_, size_);
  }

 private:
  const std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

std::optional<data::Type_Data> mat5_read_direct(std::span<const std::uint8_t> file) {
  constexpr std::size_t HEADER = 128;
  // Version 0x0100 and the endian indicator "IM" as written by a little-endian machine.
  if (file.size() < HEADER || file[124] != 0x00 || file[125] != 0x01 || file[126] != 'I' || file[127] != 'M')
    return std::nullopt;
  data::Type_Data out;
  auto rest = file.subspan(HEADER);
  while (!rest.empty()) {
    if (rest.size() < 8 || u32(rest.data()) != MI_MATRIX) return std::nullopt;  // also compressed ones
    const std::uint64_t n = u32(rest.data() + 4);
    if (n > rest.size() - 8 || !read_variable(rest.subspan(8, n), out)) return std::nullopt;
    rest = rest.subspan(8 + n);
  }
  return out;
}

std::optional<data::Type_Data> mat5_read_direct(const std::filesystem::path& path) {
  const Mapping map(path);
  const auto bytes = map.bytes();
  if (!bytes) return std::nullopt;
  return mat5_read_direct(*bytes);
}

}  // namespace mv::formats
