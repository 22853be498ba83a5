// Character matrices of data-set files: texts <-> N x L matrices of characters, stored
// column-major, one row per text, padded with blanks to the longest text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mv::formats {

struct CharMatrix {
  std::size_t rows = 0, cols = 0;  // counted in characters
  std::string utf8;                // rows*cols characters, column-major, valid UTF-8
};

// Builds the matrix of the texts. Invalid UTF-8 bytes become U+FFFD, so the character count
// always matches the bytes. All texts empty (or none) gives a 0 x 0 matrix.
CharMatrix encode_char_matrix(const std::vector<std::string>& texts);

// The characters of a stored matrix as UTF-8, one string per character. Units are UTF-8 bytes
// (unit_size 1) or UTF-16 code units (unit_size 2, surrogate pairs joined).
std::vector<std::string> split_chars_utf8(std::span<const std::uint8_t> bytes);
std::vector<std::string> split_chars_utf16(std::span<const std::uint16_t> units);

// The rows of a column-major matrix of characters, trailing white space removed. Missing
// characters (a short buffer) count as blanks.
std::vector<std::string> char_matrix_rows(const std::vector<std::string>& chars, std::size_t rows, std::size_t cols);

}  // namespace mv::formats
