// Direct reader for the common case of data-set files: uncompressed little-endian Level 5
// files whose variables are 1x1 structures of double, single, int64 and logical rows (what
// mat5_writer produces). Headers are read with small positioned reads and numeric rows in cached
// chunks appended to the trace arrays; the file is never mapped, so a file that shrinks or fails
// while it is read makes the reader decline rather than fault. Anything else (compressed elements, text, other classes
// or shapes, anything inconsistent) makes it decline, and the file is read through libmatio instead, so both paths give
// the same data set.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/type_data.hpp"

namespace mv::formats {

// The data set held by the file image, or nullopt when the direct reader declines it. Every tag
// and size is checked against the image; nothing outside it is read. Both overloads share one
// parser.
std::optional<data::Type_Data> mat5_read_direct(std::span<const std::uint8_t> file);
// The same for a file on disk; nullopt also when it cannot be opened, or when it comes out
// shorter than its headers claim or a read fails while it is read.
std::optional<data::Type_Data> mat5_read_direct(const std::filesystem::path& path);

// A group to read, and the traces to take from it (empty: all of them).
struct MatGroupSelect {
  std::string group;
  std::vector<std::string> traces;
};
// Only the selected groups and traces, in file order: every other variable and field is stepped
// over without reading its content (so it may hold anything this reader would decline). nullopt
// when the file, or a selected group, is declined.
std::optional<data::Type_Data> mat5_read_direct(const std::filesystem::path& path,
                                                const std::vector<MatGroupSelect>& groups);

// A structure variable of a data-set file (a group) and the bytes it takes in the file.
struct MatVariableInfo {
  std::string name;
  std::uint64_t bytes = 0;
};
// The groups of an uncompressed little-endian file in file order, from the variable headers only
// (no trace is read), leaving out what the readers leave out (names with "__", non-structures).
// nullopt when the file cannot be opened or its headers are not of that layout.
std::optional<std::vector<MatVariableInfo>> mat5_list_groups(const std::filesystem::path& path);

// The data set read through libmatio only (the general path; tests compare both paths).
data::Type_Data mat_read_dataset_library(const std::filesystem::path& path);

}  // namespace mv::formats
