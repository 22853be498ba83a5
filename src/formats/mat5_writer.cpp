#include "formats/mat5_writer.hpp"

#include <fcntl.h>
#include <limits.h>
#include <matio.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "data/type_data.hpp"

namespace mv::formats {
namespace {

using data::Type_Group;
using data::Type_Trace;

constexpr std::size_t pad8(std::size_t n) { return (n + 7) & ~std::size_t{7}; }

// A numeric trace as the format sees it.
struct NumericRow {
  const void* data = nullptr;
  std::size_t count = 0;
  std::uint32_t flags = 0;  // class and the logical flag
  std::uint32_t type = 0;   // element type of the data
  std::size_t width = 0;    // bytes per sample
};

// False for texts and mixed traces.
bool numeric_row(const Type_Trace& t, NumericRow& row) {
  return std::visit(
      [&](const auto& v) -> bool {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::vector<double>>) row = {v.data(), v.size(), MAT_C_DOUBLE, MAT_T_DOUBLE, 8};
        else if constexpr (std::is_same_v<V, std::vector<std::int64_t>>)
          row = {v.data(), v.size(), MAT_C_INT64, MAT_T_INT64, 8};
        else if constexpr (std::is_same_v<V, std::vector<float>>)
          row = {v.data(), v.size(), MAT_C_SINGLE, MAT_T_SINGLE, 4};
        else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>)
          row = {v.data(), v.size(), std::uint32_t{MAT_C_UINT8} | std::uint32_t{MAT_F_LOGICAL}, MAT_T_UINT8, 1};
        else return false;
        return true;
      },
      t.storage());
}

// Bytes of a name element: names of up to four characters share the tag's eight bytes.
std::size_t name_bytes(std::size_t len) { return len <= 4 ? 8 : 8 + pad8(len); }

// Width of each field name's slot: the longest name plus its terminating zero, widened until all
// slots together fill whole eight-byte words.
std::size_t field_slot(std::size_t longest, std::size_t fields) {
  std::size_t slot = longest + 1;
  while (fields * slot % 8 != 0) ++slot;
  return slot;
}

// Bytes of a field's matrix element after its tag.
std::size_t field_body(const NumericRow& r) { return 16 + 16 + 8 + 8 + pad8(r.count * r.width); }

// Bytes of a group's matrix element after its tag; 0 when the direct writer cannot write it.
std::size_t group_body(const std::string& name, const Type_Group& group) {
  std::size_t fields = 0, longest = 0, data = 0;
  for (const auto& [tname, trace] : group) {
    if (!mat_trace_kept(tname)) continue;
    NumericRow r;
    if (tname.size() > MAT_MAX_FIELD_NAME || !numeric_row(trace, r)) return 0;
    if (r.count > std::size_t{INT32_MAX} / r.width) return 0;
    ++fields;
    longest = std::max(longest, tname.size());
    data += 8 + field_body(r);
  }
  if (fields == 0) return 0;
  return 16 + 16 + name_bytes(name.size()) + 8 + 8 + fields * field_slot(longest, fields) + data;
}

// The bytes around the trace arrays, collected in one buffer; pieces refers to ranges of it
// and to the arrays, in file order.
class Layout {
 public:
  void u32(std::uint32_t v) { raw(&v, 4); }
  void raw(const void* p, std::size_t n) { meta_.append(static_cast<const char*>(p), n); }
  void zeros(std::size_t n) { meta_.append(n, '\0'); }
  void array(const void* p, std::size_t n) {
    cut();
    if (n) pieces_.push_back({p, n, false});
  }
  // The gathered pieces, valid while the layout lives and is not changed.
  std::vector<iovec> iovecs() {
    cut();
    std::vector<iovec> v;
    v.reserve(pieces_.size());
    for (const auto& p : pieces_) {
      const void* base = p.meta ? meta_.data() + reinterpret_cast<std::uintptr_t>(p.p) : p.p;
      v.push_back({const_cast<void*>(base), p.n});
    }
    return v;
  }

 private:
  struct Piece {
    const void* p;  // offset into meta_ when meta
    std::size_t n;
    bool meta;
  };
  void cut() {
    if (meta_.size() > cut_)
      // NOLINTNEXTLINE(performance-no-int-to-ptr): an offset kept in the pointer slot, never dereferenced
      pieces_.push_back({reinterpret_cast<const void*>(static_cast<std::uintptr_t>(cut_)), meta_.size() - cut_, true});
    cut_ = meta_.size();
  }
  std::string meta_;
  std::size_t cut_ = 0;
  std::vector<Piece> pieces_;
};

void matrix_head(Layout& out, std::size_t body, std::uint32_t flags, std::uint32_t rows, std::uint32_t cols) {
  out.u32(MAT_T_MATRIX);
  out.u32(static_cast<std::uint32_t>(body));
  out.u32(MAT_T_UINT32);
  out.u32(8);
  out.u32(flags);
  out.u32(0);
  out.u32(MAT_T_INT32);
  out.u32(8);
  out.u32(rows);
  out.u32(cols);
}

void name_element(Layout& out, const std::string& name) {
  if (name.size() <= 4) {
    out.u32(static_cast<std::uint32_t>(name.size() << 16 | MAT_T_INT8));
    out.raw(name.data(), name.size());
    out.zeros(4 - name.size());
  } else {
    out.u32(MAT_T_INT8);
    out.u32(static_cast<std::uint32_t>(name.size()));
    out.raw(name.data(), name.size());
    out.zeros(pad8(name.size()) - name.size());
  }
}

void group_element(Layout& out, const std::string& name, const Type_Group& group, std::size_t body) {
  matrix_head(out, body, MAT_C_STRUCT, 1, 1);
  name_element(out, name);
  std::vector<const std::string*> names;
  std::size_t longest = 0;
  for (const auto& [tname, trace] : group)
    if (mat_trace_kept(tname)) {
      names.push_back(&tname);
      longest = std::max(longest, tname.size());
    }
  const std::size_t slot = field_slot(longest, names.size());
  out.u32(4u << 16 | MAT_T_INT32);
  out.u32(static_cast<std::uint32_t>(slot));
  out.u32(MAT_T_INT8);
  out.u32(static_cast<std::uint32_t>(names.size() * slot));
  for (const auto* n : names) {
    out.raw(n->data(), n->size());
    out.zeros(slot - n->size());
  }
  for (const auto& [tname, trace] : group) {
    if (!mat_trace_kept(tname)) continue;
    NumericRow r;
    numeric_row(trace, r);
    const std::size_t bytes = r.count * r.width;
    matrix_head(out, field_body(r), r.flags, r.count ? 1 : 0, static_cast<std::uint32_t>(r.count));
    out.u32(MAT_T_INT8);
    out.u32(0);
    out.u32(r.type);
    out.u32(static_cast<std::uint32_t>(bytes));
    out.array(r.data, bytes);
    out.zeros(pad8(bytes) - bytes);
  }
}

// Writes the pieces in slices of a few MiB and starts the flush of each slice to disk right away,
// so the disk works while the next slices are copied; the final fsync then waits only for the
// tail. The start of the flush is a hint: its errors surface at the fsync.
void write_all(int fd, const std::filesystem::path& path, std::vector<iovec> v) {
  constexpr std::size_t slice = std::size_t{4} << 20;
  std::vector<iovec> batch;
  batch.reserve(IOV_MAX);
  std::size_t i = 0;
  off_t offset = 0, flushed = 0;
  while (i < v.size()) {
    batch.clear();
    std::size_t total = 0;
    for (std::size_t j = i; j < v.size() && batch.size() < IOV_MAX && total < slice; ++j) {
      const std::size_t take = std::min(v[j].iov_len, slice - total);
      batch.push_back({v[j].iov_base, take});
      total += take;
    }
    const ssize_t done = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
    if (done < 0) {
      if (errno == EINTR) continue;
      throw MatError(fmt::format("cannot write {}: {}", path.string(), std::strerror(errno)));
    }
    if (done == 0) throw MatError(fmt::format("cannot write {}: no progress", path.string()));
    auto left = static_cast<std::size_t>(done);
    while (i < v.size() && left >= v[i].iov_len) left -= v[i++].iov_len;
    if (left) {
      v[i].iov_base = static_cast<char*>(v[i].iov_base) + left;
      v[i].iov_len -= left;
    }
    offset += done;
    if (static_cast<std::size_t>(offset - flushed) >= slice) {
      ::sync_file_range(fd, flushed, offset - flushed, SYNC_FILE_RANGE_WRITE);
      flushed = offset;
    }
  }
}

}  // namespace

bool mat5_direct_writable(const std::vector<MatGroupRef>& groups) {
  for (const auto& [gname, group] : groups) {
    if (data::is_temporary_name(gname)) continue;
    const std::size_t body = group_body(gname, *group);
    if (body == 0 || body > std::size_t{INT32_MAX}) return false;
  }
  return true;
}

std::size_t mat5_write_direct(int fd, const std::filesystem::path& path, const std::string& header_text,
                              const std::vector<MatGroupRef>& groups) {
  Layout out;
  char header[116];
  std::memset(header, ' ', sizeof header);
  const std::size_t text = std::min(header_text.size(), sizeof header - 1);
  std::memcpy(header, header_text.data(), text);
  header[text] = '\0';
  out.raw(header, sizeof header);
  out.raw("        ", 8);  // no subsystem data
  const std::uint16_t version = 0x0100, endian = 'M' << 8 | 'I';
  out.raw(&version, 2);
  out.raw(&endian, 2);
  std::size_t written = 0;
  for (const auto& [gname, group] : groups) {
    if (data::is_temporary_name(gname)) continue;
    group_element(out, gname, *group, group_body(gname, *group));
    ++written;
  }
  write_all(fd, path, out.iovecs());
  return written;
}

}  // namespace mv::formats
