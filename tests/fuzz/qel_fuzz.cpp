// Event-log bytes from loggers: line reading and loading never crash or hang, and every
// group of the loaded data set has matching "Time" and value lengths.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string_view>

#include "core/syslog.hpp"
#include "formats/qel_line.hpp"
#include "formats/qel_load.hpp"

using namespace mv::formats;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::syslogger().setLevel(mv::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> buf(data, size);
  const auto d = qel_build_data(buf);
  for (const auto& [name, group] : d) {
    if (group.size() != 2) std::abort();
    if (group.begin()->second.size() != std::next(group.begin())->second.size()) std::abort();
  }
  // The single-line entry points on the whole input as one line.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const QelLine l = qel_dataline_process(text, size % 2 == 0, 0);
  (void)qel_flatten(l.data);
  (void)split_at_seperator(text, ",");
  (void)qel_extract_value(text);
  return 0;
}
