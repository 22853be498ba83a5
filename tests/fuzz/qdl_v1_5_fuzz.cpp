// Raw logs of the older formats (versions 1 to 5): version detection, the line loop and the
// per-line decoders never crash or hang on any input, and every sample they hand out has a
// known tag and a value count its post-processing accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/syslog.hpp"
#include "formats/qdl_v1_5_read.hpp"
#include "formats/qdl_v1_5_types.hpp"

using namespace mv::formats;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::syslogger().setLevel(mv::LogLevel::Error);  // damage lines would flood the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int version = 1 + data[0] % 5;
  const std::span<const std::uint8_t> buf(data + 1, size - 1);
  (void)legacy_version_from_head(buf.first(std::min<std::size_t>(buf.size(), 1000)));
  QdlCells out{};
  for (const bool first : {true, false}) {
    const int r = process_data(buf, version, first, [&](const LegacyLine& l) {
      if (l.kind != LegacyLine::Kind::Sample || l.n < 1 || l.n > static_cast<int>(QDL_MAX_VALUES)) std::abort();
      if (version <= 2 ? legacy_text_layout(l.tag).empty()
                       : (*LOOKUP_DATA_LEN_LOOKUP(version))[static_cast<unsigned char>(l.tag)].len == 0)
        std::abort();
      (void)legacy_post_process_sample(l.tag, version, {l.cells.data(), static_cast<std::size_t>(l.n)}, out);
    });
    if (r < -1 || r > 1) std::abort();
  }
  return 0;
}
