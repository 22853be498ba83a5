// The direct writer of data-set files: for groups of numeric traces it lays out the whole file
// up front (every element's size is known before the first byte goes out) and hands it to the
// kernel in a few gathered writes that point straight into the trace arrays. The bytes are those
// libmatio writes for the same data; texts and mixed traces still go through libmatio.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/mat_dataset.hpp"

namespace mv::formats {

// Traces beginning with "_" or a digit are not written.
inline bool mat_trace_kept(const std::string& name) {
  return !name.empty() && name.front() != '_' && !(name.front() >= '0' && name.front() <= '9');
}

// True when the direct writer handles every group that is written (groups beginning with "_"
// are left out): each has at least one kept trace, every kept trace is double, single, int64 or
// logical, its name is at most MAT_MAX_FIELD_NAME characters and each group's element stays
// below 2 GiB.
bool mat5_direct_writable(const std::vector<MatGroupRef>& groups);

// Writes the 128-byte header (header_text cut to 115 characters) and one structure per written
// group to fd; returns the number of structures. Requires mat5_direct_writable(groups).
// Throws MatError naming path when a write fails.
std::size_t mat5_write_direct(int fd, const std::filesystem::path& path, const std::string& header_text,
                              const std::vector<MatGroupRef>& groups);

// Which writer mat_write_dataset uses: the direct one whenever it can, or always libmatio.
enum class MatWriteRoute { Automatic, Library };
void mat_write_dataset(const std::filesystem::path& path, const std::vector<MatGroupRef>& groups, MatWriteRoute route);

}  // namespace mv::formats
