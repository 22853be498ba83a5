// multipart/form-data bodies, without I/O: finds the parts of a body held in memory (or mapped
// from a file) and reports where each part's content lies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::web {

struct MultipartPart {
  std::string name;                     // form field name
  std::optional<std::string> filename;  // present for file fields (may be empty)
  std::size_t offset = 0;               // content position in the body
  std::size_t size = 0;
};

// The boundary of a Content-Type "multipart/form-data; boundary=..."; empty when there is none.
std::string multipart_boundary(std::string_view content_type);
// Splits a body into its parts; nothing when the body is not well-formed.
std::optional<std::vector<MultipartPart>> multipart_parse(std::string_view body, std::string_view boundary);

}  // namespace mv::web
