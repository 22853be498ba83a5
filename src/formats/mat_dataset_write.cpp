// Writing data-set files to a temporary file that replaces the target only once it is complete
// and flushed. Groups of numeric traces go through the direct writer (mat5_writer); otherwise
// each trace becomes a matio variable that points at the trace's own contiguous array (no copy).
#include <fcntl.h>
#include <matio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <type_traits>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/unique_fd.hpp"
#include "formats/mat5_check.hpp"
#include "formats/mat5_writer.hpp"
#include "formats/mat_dataset.hpp"
#include "formats/mat_handles.hpp"
#include "formats/mat_text.hpp"

namespace mv::formats {
namespace {

using data::Type_Group;
using data::Type_Trace;

// Buffers that must outlive the write when a trace is not stored in its final form.
struct Scratch {
  std::deque<std::string> texts;
  std::deque<std::vector<double>> doubles;
};

matvar_t* numeric_var(matio_classes cls, matio_types type, std::size_t n, const void* p, int flags = 0) {
  std::size_t dims[2] = {1, n};
  if (n == 0) dims[0] = 0;
  return matio().Mat_VarCreate(nullptr, cls, type, 2, dims, const_cast<void*>(p), flags | MAT_F_DONT_COPY_DATA);
}

matvar_t* text_var(const std::vector<std::string>& texts, Scratch& scratch) {
  CharMatrix m = encode_char_matrix(texts);
  std::size_t dims[2] = {m.rows, m.cols};
  if (m.rows == 0) return matio().Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, dims, nullptr, 0);
  scratch.texts.push_back(std::move(m.utf8));
  return matio().Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UTF8, 2, dims, scratch.texts.back().data(),
                               MAT_F_DONT_COPY_DATA);
}

// A mixed trace (event-log values, null) is written as numbers when every sample is a number,
// truth value or null (null -> NaN), else as texts (null -> empty text, other values as JSON).
matvar_t* mixed_var(const mv::List& values, Scratch& scratch) {
  bool numeric = true;
  for (const auto& v : values)
    if (!(v.is_null() || v.is_number() || v.is_bool())) numeric = false;
  if (numeric) {
    std::vector<double> d(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) d[i] = values[i].is_null() ? std::nan("") : values[i].as_double();
    scratch.doubles.push_back(std::move(d));
    return numeric_var(MAT_C_DOUBLE, MAT_T_DOUBLE, values.size(), scratch.doubles.back().data());
  }
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const auto& v : values) texts.push_back(v.is_string() ? v.as_string() : v.is_null() ? "" : json_dump(v));
  return text_var(texts, scratch);
}

matvar_t* trace_var(const Type_Trace& t, Scratch& scratch) {
  return std::visit(
      [&](const auto& v) -> matvar_t* {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::vector<double>>)
          return numeric_var(MAT_C_DOUBLE, MAT_T_DOUBLE, v.size(), v.data());
        else if constexpr (std::is_same_v<V, std::vector<std::int64_t>>)
          return numeric_var(MAT_C_INT64, MAT_T_INT64, v.size(), v.data());
        else if constexpr (std::is_same_v<V, std::vector<float>>)
          return numeric_var(MAT_C_SINGLE, MAT_T_SINGLE, v.size(), v.data());
        else if constexpr (std::is_same_v<V, std::vector<std::uint8_t>>)
          return numeric_var(MAT_C_UINT8, MAT_T_UINT8, v.size(), v.data(), MAT_F_LOGICAL);
        else if constexpr (std::is_same_v<V, std::vector<std::string>>) return text_var(v, scratch);
        else return mixed_var(v, scratch);
      },
      t.storage());
}

MatVarPtr group_var(const std::string& name, const Type_Group& group, Scratch& scratch) {
  std::vector<const char*> fields;
  for (const auto& [tname, trace] : group) {
    if (!mat_trace_kept(tname)) continue;
    if (tname.size() > MAT_MAX_FIELD_NAME)
      throw MatError(fmt::format("trace name longer than {} characters: {}/{}", MAT_MAX_FIELD_NAME, name, tname));
    fields.push_back(tname.c_str());
  }
  fields.push_back(nullptr);
  std::size_t dims[2] = {1, 1};
  MatVarPtr st(matio().Mat_VarCreateStruct2(name.c_str(), 2, dims, fields.data()));
  if (!st) throw MatError("cannot create the structure of group " + name);
  std::size_t index = 0;
  for (const auto& [tname, trace] : group) {
    if (!mat_trace_kept(tname)) continue;
    matvar_t* f = trace_var(trace, scratch);
    if (!f) throw MatError(fmt::format("cannot convert trace {}/{}", name, tname));
    matio().Mat_VarSetStructFieldByIndex(st.get(), index++, 0, f);  // the structure owns the field now
  }
  return st;
}

std::string header_text() {
  std::time_t now = std::time(nullptr);
  char when[64];
  std::strftime(when, sizeof when, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
  return fmt::format("MATLAB 5.0 MAT-file, Platform: GLNXA64, Created by: Morvane LogData on: {}", when);
}

std::filesystem::path temp_path_beside(const std::filesystem::path& path) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  auto tmp = path;
  tmp += fmt::format(".tmp{:09}", rng() % 1000000000ULL);
  return tmp;
}

void fsync_file(const std::filesystem::path& p) {
  const UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd || ::fsync(fd.get()) != 0)
    throw MatError(fmt::format("cannot flush {}: {}", p.string(), std::strerror(errno)));
}

// Writes the groups to tmp through matio; returns the number of structures written.
std::size_t write_with_library(const std::filesystem::path& tmp, const std::filesystem::path& path,
                               const std::vector<MatGroupRef>& groups) {
  MatFilePtr mat(matio().Mat_CreateVer(tmp.c_str(), header_text().c_str(), MAT_FT_MAT5));
  if (!mat) throw MatError(fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
  std::size_t written = 0;
  for (const auto& [gname, group] : groups) {
    if (data::is_temporary_name(gname)) continue;
    Scratch scratch;
    MatVarPtr st = group_var(gname, *group, scratch);
    if (matio().Mat_VarWrite(mat.get(), st.get(), MAT_COMPRESSION_NONE) != 0)
      throw MatError(fmt::format("cannot write group {} to {}", gname, path.string()));
    ++written;
  }
  if (matio().Mat_Close(mat.release()) != 0) throw MatError("cannot close " + path.string());
  return written;
}

// Closes fd on a helper thread; closes it here when no thread can be started.
void release_in_background(UniqueFd fd) {
  try {
    std::thread([held = std::move(fd)] {}).detach();
  } catch (...) {  // the moved-in descriptor closed with the unstarted thread's function
  }
}

}  // namespace

void mat_write_dataset(const std::filesystem::path& path, const data::Type_Data& data) {
  std::vector<MatGroupRef> groups;
  groups.reserve(data.size());
  for (const auto& [name, group] : data) groups.emplace_back(name, &group);
  mat_write_dataset(path, groups);
}

void mat_write_dataset(const std::filesystem::path& path, const std::vector<MatGroupRef>& groups) {
  mat_write_dataset(path, groups, MatWriteRoute::Automatic);
}

void mat_write_dataset(const std::filesystem::path& path, const std::vector<MatGroupRef>& groups, MatWriteRoute route) {
  const auto tmp = temp_path_beside(path);
  try {
    std::size_t written = 0;
    if (route == MatWriteRoute::Automatic && mat5_direct_writable(groups)) {
      UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
      if (!fd) throw MatError(fmt::format("cannot create {}: {}", path.string(), std::strerror(errno)));
      written = mat5_write_direct(fd.get(), path, header_text(), groups);
      if (!fd.close()) throw MatError("cannot close " + path.string());
    } else {
      written = write_with_library(tmp, path, groups);
    }
    std::string why;
    if (!mat5_file_complete(tmp, written, why))
      throw MatError(fmt::format("incomplete write of {}: {}", path.string(), why));
    fsync_file(tmp);
    // Dropping the last reference to a replaced large file frees its cached pages and blocks,
    // which takes tens of milliseconds; a reference held across the rename lets a helper thread
    // do that instead of the caller. O_PATH opens nothing (no side effects on special files).
    UniqueFd replaced(::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (::rename(tmp.c_str(), path.c_str()) != 0)
      throw MatError(fmt::format("cannot replace {}: {}", path.string(), std::strerror(errno)));
    if (replaced) release_in_background(std::move(replaced));
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
}

}  // namespace mv::formats
