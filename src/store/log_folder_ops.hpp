// Renaming date folders and moving a log's files to another number or day, with the checks
// that keep the tree consistent: a date folder only ever gets a valid date-string name, and a
// log is never moved onto the files of another log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv::store {

// The names in the date folder that belong to log lognum: "LOG" + its number (any padding) +
// a rest that does not begin with a digit (LOGnn.qdl, LOGnn_out.mat, LOGnnbytes_1.bin, LOGnn).
std::vector<std::string> Logfile_getFileNames(std::string_view datestring, std::int64_t lognum,
                                              const std::string& path_logfiles = {});

// Renames a date folder. False (with a log line) when the new name is not a valid date string,
// already exists, or the old folder is missing.
bool Logfiles_RenameDatefolder(std::string_view datestring, std::string_view new_datestring,
                               const std::string& path_logfiles = {});

// Moves every file of a log to another log number and/or date folder, renaming LOGnn in each
// name. False (nothing moved) when the target log already has files or the source has none.
bool Logfiles_MoveLog(std::string_view datestring, std::int64_t lognum, std::string_view new_datestring,
                      std::int64_t new_lognum, const std::string& path_logfiles = {});

}  // namespace mv::store
