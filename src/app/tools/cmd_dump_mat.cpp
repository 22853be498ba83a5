// The .mat part of "morvane-tool dump": loads a data-set file for the dump command's statistics.
// The dump command (cmd_dump.cpp) calls it for files ending in ".mat":
//   mv::data::Type_Data dump_load_mat(const std::filesystem::path& file);
// The reader writes no console lines, so the JSON form stays clean; a file that is not a
// MAT-file throws, which the tool prints as its one-line error.
#include <filesystem>

#include "data/type_data.hpp"
#include "formats/mat_dataset.hpp"

namespace mv::tool {

mv::data::Type_Data dump_load_mat(const std::filesystem::path& file) { return mv::formats::mat_read_dataset(file); }

}  // namespace mv::tool
