// Data-set files in the MATLAB Level 5 MAT-file layout (uncompressed, little-endian). One 1x1
// struct per group, one field per trace: 1xN double/single/int64/logical rows, N x L UTF-8
// character matrices padded with blanks, 0x0 for empty traces. Reading goes through libmatio,
// except for uncompressed files of numeric traces only (mat5_reader, same result); writing too,
// except for data sets of numeric traces only (mat5_writer, byte-identical output).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/type_data.hpp"

namespace mv::formats {

// A file that cannot be written or is not a MAT-file.
class MatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Longest field name the format holds.
inline constexpr std::size_t MAT_MAX_FIELD_NAME = 31;

// Writes the data set to path, replacing an existing file atomically: the file is written to a
// temporary file in the same folder, checked for completeness, flushed and renamed over the
// target. Groups beginning with "_" and traces beginning with "_" or a digit are left out.
// Throws MatError (the previous file stays untouched) on a field name over 31 characters or any
// write failure.
void mat_write_dataset(const std::filesystem::path& path, const data::Type_Data& data);
// The same for groups given by reference, in the given order (no copy of the data).
using MatGroupRef = std::pair<std::string, const data::Type_Group*>;
void mat_write_dataset(const std::filesystem::path& path, const std::vector<MatGroupRef>& groups);

// Reads a data-set file: groups in file order, traces in field order, the first row of each
// numeric matrix, text rows without trailing white space. Variables whose name holds "__",
// non-structures, fields of other kinds (cells, complex, sparse) and empty groups are left out.
// Throws MatError when the file cannot be opened or is not a MAT-file.
data::Type_Data mat_read_dataset(const std::filesystem::path& path);
// Only the named groups, read through libmatio (what the direct reader declines: text traces and
// other element kinds); the other variables are stepped over by their headers.
data::Type_Data mat_read_groups_library(const std::filesystem::path& path, const std::vector<std::string>& groups);

}  // namespace mv::formats
