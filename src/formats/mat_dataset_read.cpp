// Reading data-set files. Files the direct reader (mat5_reader) declines go through libmatio:
// two handles walk the file in step: the first reads only variable and field headers, the
// second reads a whole variable only when a field cannot be read directly (text, compressed
// elements). A third handle copies numeric rows straight from the file into the trace arrays
// (its seeks must not move the walking handles).
#include <matio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "formats/mat5_check.hpp"
#include "formats/mat5_reader.hpp"
#include "formats/mat_dataset.hpp"
#include "formats/mat_handles.hpp"
#include "formats/mat_text.hpp"

namespace mv::formats {
namespace {

using data::Type_Group;
using data::Type_Trace;

// Rows and columns of a stored matrix; further dimensions count as columns.
struct Shape {
  std::size_t rows = 0, cols = 0;
};

Shape shape_of(const matvar_t* v) {
  if (v->rank < 1 || !v->dims) return {};
  Shape s{v->dims[0], v->rank >= 2 ? 1u : 0u};
  for (int d = 1; d < v->rank; ++d) s.cols *= v->dims[d];
  return s;
}

bool is_numeric_class(matio_classes c) {
  switch (c) {
    case MAT_C_DOUBLE:
    case MAT_C_SINGLE:
    case MAT_C_INT8:
    case MAT_C_UINT8:
    case MAT_C_INT16:
    case MAT_C_UINT16:
    case MAT_C_INT32:
    case MAT_C_UINT32:
    case MAT_C_INT64:
    case MAT_C_UINT64: return true;
    default: return false;
  }
}

// v as T; floating values going to an integer type are clamped (NaN becomes 0).
template <typename T, typename S> T convert(S v) {
  if constexpr (std::is_integral_v<T> && std::is_floating_point_v<S>) {
    if (!(v == v)) return T{0};
    if (v <= static_cast<S>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<S>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  }
  return static_cast<T>(v);
}

// Element i of loaded numeric data of class c, converted to T.
template <typename T> T loaded_at(const void* data, matio_classes c, std::size_t i) {
  switch (c) {
    case MAT_C_DOUBLE: return convert<T>(static_cast<const double*>(data)[i]);
    case MAT_C_SINGLE: return convert<T>(static_cast<const float*>(data)[i]);
    case MAT_C_INT8: return convert<T>(static_cast<const std::int8_t*>(data)[i]);
    case MAT_C_UINT8: return convert<T>(static_cast<const std::uint8_t*>(data)[i]);
    case MAT_C_INT16: return convert<T>(static_cast<const std::int16_t*>(data)[i]);
    case MAT_C_UINT16: return convert<T>(static_cast<const std::uint16_t*>(data)[i]);
    case MAT_C_INT32: return convert<T>(static_cast<const std::int32_t*>(data)[i]);
    case MAT_C_UINT32: return convert<T>(static_cast<const std::uint32_t*>(data)[i]);
    case MAT_C_INT64: return convert<T>(static_cast<const std::int64_t*>(data)[i]);
    case MAT_C_UINT64: return convert<T>(static_cast<const std::uint64_t*>(data)[i]);
    default: return T{};
  }
}

template <typename T> constexpr matio_classes class_of() {
  if constexpr (std::is_same_v<T, double>) return MAT_C_DOUBLE;
  else if constexpr (std::is_same_v<T, float>) return MAT_C_SINGLE;
  else if constexpr (std::is_same_v<T, std::int64_t>) return MAT_C_INT64;
  else return MAT_C_UINT8;
}

// The first row of loaded numeric data as a vector of T.
template <typename T> std::vector<T> loaded_row(const matvar_t* f, Shape s) {
  std::vector<T> out(s.cols);
  const std::size_t elem = matio().Mat_SizeOfClass(f->class_type);
  if (elem == 0 || !f->data || f->nbytes < s.rows * s.cols * elem) return {};
  if (s.rows == 1 && f->class_type == class_of<T>()) {
    std::memcpy(out.data(), f->data, s.cols * sizeof(T));
    return out;
  }
  for (std::size_t c = 0; c < s.cols; ++c) out[c] = loaded_at<T>(f->data, f->class_type, c * s.rows);
  return out;
}

// The trace of a field whose data is in memory; nullopt for kinds a trace cannot hold.
std::optional<Type_Trace> trace_from_loaded(const matvar_t* f) {
  if (f->isComplex) return std::nullopt;
  Shape s = shape_of(f);
  if (s.rows == 0 || s.cols == 0) return std::nullopt;
  if (f->class_type == MAT_C_CHAR) {
    if (!f->data) return std::nullopt;
    std::vector<std::string> chars;
    if (f->data_type == MAT_T_UTF16 || f->data_type == MAT_T_UINT16 || f->data_type == MAT_T_INT16)
      chars = split_chars_utf16({static_cast<const std::uint16_t*>(f->data), f->nbytes / 2});
    else if (f->data_type == MAT_T_UTF8 || f->data_type == MAT_T_UINT8 || f->data_type == MAT_T_INT8)
      chars = split_chars_utf8({static_cast<const std::uint8_t*>(f->data), f->nbytes});
    else return std::nullopt;
    return Type_Trace(char_matrix_rows(chars, s.rows, s.cols));
  }
  if (!is_numeric_class(f->class_type)) return std::nullopt;
  if (f->isLogical) return Type_Trace::logical(loaded_row<std::uint8_t>(f, s));
  if (f->class_type == MAT_C_DOUBLE) return Type_Trace(loaded_row<double>(f, s));
  if (f->class_type == MAT_C_SINGLE) return Type_Trace(loaded_row<float>(f, s));
  return Type_Trace(loaded_row<std::int64_t>(f, s));
}

// Reads the first row of a numeric field straight from the file into T (matio converts the
// stored element type to the field's class, which is set to the target class for the read).
template <typename T> bool read_direct(mat_t* mat, matvar_t* f, Shape s, matio_classes as, std::vector<T>& out) {
  if (s.cols > static_cast<std::size_t>(INT32_MAX) || s.rows > static_cast<std::size_t>(INT32_MAX)) return false;
  out.resize(s.cols);
  matio_classes keep = f->class_type;
  f->class_type = as;
  int rc = matio().Mat_VarReadDataLinear(mat, f, out.data(), 0, static_cast<int>(s.rows), static_cast<int>(s.cols));
  f->class_type = keep;
  return rc == 0;
}

// 0: field left out (empty or foreign kind), 1: trace read, -1: needs the whole variable.
int trace_direct(mat_t* mat, matvar_t* f, std::optional<Type_Trace>& out) {
  if (!f) return 0;
  Shape s = shape_of(f);
  if (s.rows == 0 || s.cols == 0) return 0;
  if (f->class_type == MAT_C_CHAR) return -1;
  if (f->isComplex || !is_numeric_class(f->class_type)) return 0;
  if (f->compression != MAT_COMPRESSION_NONE) return -1;
  bool ok;
  if (f->isLogical) {
    std::vector<std::uint8_t> v;
    ok = read_direct(mat, f, s, MAT_C_UINT8, v);
    if (ok) out = Type_Trace::logical(std::move(v));
  } else if (f->class_type == MAT_C_DOUBLE) {
    std::vector<double> v;
    ok = read_direct(mat, f, s, MAT_C_DOUBLE, v);
    if (ok) out = Type_Trace(std::move(v));
  } else if (f->class_type == MAT_C_SINGLE) {
    std::vector<float> v;
    ok = read_direct(mat, f, s, MAT_C_SINGLE, v);
    if (ok) out = Type_Trace(std::move(v));
  } else {
    std::vector<std::int64_t> v;
    ok = read_direct(mat, f, s, MAT_C_INT64, v);
    if (ok) out = Type_Trace(std::move(v));
  }
  return ok ? 1 : -1;
}

// The group of a structure variable whose data is in memory.
Type_Group group_from_loaded(matvar_t* st) {
  Type_Group g;
  unsigned nf = matio().Mat_VarGetNumberOfFields(st);
  char* const* names = matio().Mat_VarGetStructFieldnames(st);
  for (unsigned i = 0; i < nf && names; ++i) {
    matvar_t* f = matio().Mat_VarGetStructFieldByIndex(st, i, 0);
    if (!f || !names[i]) continue;
    if (auto t = trace_from_loaded(f); t && !t->empty()) g.set_from_file(names[i], std::move(*t));
  }
  return g;
}

// The group of a structure read by headers only; nullopt when a field needs the whole variable.
std::optional<Type_Group> group_direct(mat_t* mat, matvar_t* st) {
  Type_Group g;
  unsigned nf = matio().Mat_VarGetNumberOfFields(st);
  char* const* names = matio().Mat_VarGetStructFieldnames(st);
  for (unsigned i = 0; i < nf && names; ++i) {
    if (!names[i]) continue;
    std::optional<Type_Trace> t;
    int rc = trace_direct(mat, matio().Mat_VarGetStructFieldByIndex(st, i, 0), t);
    if (rc < 0) return std::nullopt;
    if (rc == 1 && !t->empty()) g.set_from_file(names[i], std::move(*t));
  }
  return g;
}

// Deflate expands at most about 1032-fold; a header claiming more data than that is damaged.
constexpr std::uint64_t MAX_INFLATE = 1032;

std::uint64_t numel(const matvar_t* v) {
  if (v->rank < 1 || !v->dims) return 0;
  std::uint64_t n = 1;
  for (int d = 0; d < v->rank; ++d) {
    if (v->dims[d] != 0 && n > UINT64_MAX / v->dims[d]) return UINT64_MAX;
    n *= v->dims[d];
  }
  return n;
}

// True when no element (nested fields and cells included) claims more data than the file can
// hold, so that no read allocates memory for data that is not there.
bool sizes_plausible(matvar_t* v, std::uint64_t limit, int depth = 0) {
  if (!v || depth > 16) return depth <= 16;
  const std::uint64_t n = numel(v);
  if (v->class_type == MAT_C_STRUCT || v->class_type == MAT_C_CELL) {
    const unsigned nf = v->class_type == MAT_C_STRUCT ? matio().Mat_VarGetNumberOfFields(v) : 1;
    if (n > limit || (nf > 0 && n > limit / nf)) return false;
    if (v->class_type == MAT_C_STRUCT) {
      for (std::uint64_t i = 0; i < n && nf > 0; ++i)
        for (unsigned f = 0; f < nf; ++f)
          if (!sizes_plausible(matio().Mat_VarGetStructFieldByIndex(v, f, i), limit, depth + 1)) return false;
    } else {
      for (std::uint64_t i = 0; i < n; ++i)
        if (!sizes_plausible(matio().Mat_VarGetCell(v, static_cast<int>(i)), limit, depth + 1)) return false;
    }
    return true;
  }
  return n <= limit;  // every element takes at least one byte in the file
}

bool struct_with_element(const matvar_t* v) {
  if (v->class_type != MAT_C_STRUCT || v->rank < 1 || !v->dims) return false;
  std::size_t n = 1;
  for (int d = 0; d < v->rank; ++d) n *= v->dims[d];
  return n >= 1;
}

void check_headers(const std::filesystem::path& path) {
  std::string why;
  if (!mat5_headers_plausible(path, why)) throw MatError(fmt::format("damaged file {}: {}", path.string(), why));
}

// With `only`, the groups of those names alone (the others are stepped over by their headers).
data::Type_Data read_with_library(const std::filesystem::path& path, const std::vector<std::string>* only = nullptr) {
  matio().Mat_SetVerbose(0, 1);
  MatFilePtr info(matio().Mat_Open(path.c_str(), MAT_ACC_RDONLY));
  MatFilePtr full(info ? matio().Mat_Open(path.c_str(), MAT_ACC_RDONLY) : nullptr);
  MatFilePtr direct(full ? matio().Mat_Open(path.c_str(), MAT_ACC_RDONLY) : nullptr);
  if (!info || !full || !direct) throw MatError("not a MAT-file or unreadable: " + path.string());
  std::error_code ec;
  const std::uint64_t file_size = std::filesystem::file_size(path, ec);
  data::Type_Data out;
  while (MatVarPtr v{matio().Mat_VarReadNextInfo(info.get())}) {
    bool wanted = v->name && std::strstr(v->name, "__") == nullptr && struct_with_element(v.get()) &&
                  (!only || std::find(only->begin(), only->end(), v->name) != only->end());
    const std::uint64_t limit = v->compression == MAT_COMPRESSION_NONE ? file_size : file_size * MAX_INFLATE;
    if (wanted && !sizes_plausible(v.get(), limit))
      throw MatError(
          fmt::format("damaged file {}: variable {} claims more data than the file holds", path.string(), v->name));
    std::optional<Type_Group> g;
    if (wanted) g = group_direct(direct.get(), v.get());
    if (wanted && !g) {
      MatVarPtr whole{matio().Mat_VarReadNext(full.get())};
      if (!whole || !whole->name || std::strcmp(whole->name, v->name) != 0)
        throw MatError(fmt::format("cannot read variable {} of {}", v->name, path.string()));
      if (whole->class_type == MAT_C_STRUCT) g = group_from_loaded(whole.get());
    } else {
      MatVarPtr skip{matio().Mat_VarReadNextInfo(full.get())};  // keep the second handle in step
    }
    if (g && !g->empty()) out.set(v->name, std::move(*g));
  }
  return out;
}

}  // namespace

data::Type_Data mat_read_dataset_library(const std::filesystem::path& path) {
  check_headers(path);
  return read_with_library(path);
}

data::Type_Data mat_read_groups_library(const std::filesystem::path& path, const std::vector<std::string>& groups) {
  check_headers(path);
  return read_with_library(path, &groups);
}

// The direct reader takes the common files; whatever it declines goes through libmatio.
data::Type_Data mat_read_dataset(const std::filesystem::path& path) {
  check_headers(path);
  if (auto d = mat5_read_direct(path)) return std::move(*d);
  return read_with_library(path);
}

}  // namespace mv::formats
