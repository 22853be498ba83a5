// A structural check of a Level 5 MAT-file written by us: header, then top-level elements whose
// byte counts end exactly at the end of the file. Catches a file cut short by a failed write
// (the writing library does not report every failed write).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace mv::formats {

// True when the file has a valid header and exactly `elements` top-level elements that fill it;
// otherwise false with the reason in why.
[[nodiscard]] bool mat5_file_complete(const std::filesystem::path& path, std::size_t elements, std::string& why);

// True when the structures and cells of every uncompressed top-level element declare no more
// children than their bytes can hold (each child takes at least one 8-byte tag), so a damaged
// header cannot make the reader allocate huge child tables. Compressed elements are not
// examined. Files that are neither little-endian Level 5 nor 7.3 are refused (the library's
// guess at other formats trusts sizes from the file). False with the reason in why.
[[nodiscard]] bool mat5_headers_plausible(const std::filesystem::path& path, std::string& why);

}  // namespace mv::formats
