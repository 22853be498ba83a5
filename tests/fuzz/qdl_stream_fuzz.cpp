// The incremental QDL v6 reader against the whole-buffer reader: for any bytes and any way of
// cutting them into chunks, both hand on the same records. The first two input bytes choose
// the chunk sizes, the rest is the data; it is also fed one byte at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/syslog.hpp"
#include "formats/qdl_scan.hpp"
#include "formats/qdl_stream.hpp"

using namespace mv::formats;

namespace {

using Records = std::vector<std::vector<std::uint8_t>>;

Records chunked(ByteSpan buf, std::uint32_t seed, bool one_byte) {
  Records out;
  auto keep = [&](const QdlExtract& r) { out.emplace_back(r.record.begin(), r.record.end()); };
  QdlRecordReader reader;
  std::size_t at = 0;
  while (at < buf.size()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t n = one_byte ? 1 : 1 + (seed >> 16) % 64;
    const std::size_t take = n < buf.size() - at ? n : buf.size() - at;
    reader.feed(buf.subspan(at, take), keep);
    at += take;
  }
  reader.finish(keep);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::syslogger().setLevel(mv::LogLevel::Error);  // damage lines would flood the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t seed = data[0] | (data[1] << 8);
  const ByteSpan buf(data + 2, size - 2);

  Records whole;
  qdl_scan<true>(buf, {}, [&](const QdlExtract& r) { whole.emplace_back(r.record.begin(), r.record.end()); });
  if (chunked(buf, seed, false) != whole) __builtin_trap();
  if (chunked(buf, seed, true) != whole) __builtin_trap();
  return 0;
}
