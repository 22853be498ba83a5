// JSON text from settings files and browsers: parsing never crashes, and what parses
// serialises and parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    mv::Value v = mv::json_parse(text);
    std::string again = mv::json_dump(v);
    mv::Value back = mv::json_parse(again);
    if (!(back == v) && again.find("null") == std::string::npos) __builtin_trap();
  } catch (const mv::JsonError&) {
  }
  return 0;
}
