#include "convert/logfile_read_v6.hpp"

#include <optional>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/type_data.hpp"
#include "formats/qdl_decode.hpp"
#include "formats/qdl_load.hpp"
#include "formats/qdl_types.hpp"

namespace mv::convert {

namespace fm = mv::formats;

namespace {

// Keeps a string-log, bytes-log or CAN record.
void collect_side_record(const fm::QdlExtract& r, LogfileRaw& out) {
  fm::QdlHead head;
  fm::QdlCells cells;
  const char tag = static_cast<char>(r.record[fm::MASK_INDEX_V6_TAG]);
  if (tag != fm::TAG_STRING_LOG && tag != fm::TAG_BYTES_LOG && tag != fm::TAG_CAN_MSG) return;
  int n = -1;
  try {
    n = fm::qdl_decode_cells(r.record, head, cells);
  } catch (const fm::QdlDecodeError& e) {
    LogW(fmt::format("Error with line: {}", e.what()));
    return;
  }
  const double t = head.t_ms * 0.001;
  if (tag == fm::TAG_CAN_MSG) {
    if (n != 3 || cells[2].kind != fm::QdlCell::Kind::Bytes) return;
    out.can.push_back(
        {t, static_cast<std::uint32_t>(cells[0].i), cells[1].i, {cells[2].raw.begin(), cells[2].raw.end()}});
    return;
  }
  // Text and bytes with an id; a text or bytes record without an id counts as id 0.
  const bool with_id = n == 2 && cells[0].is_number();
  const fm::QdlCell& payload = cells[with_id ? 1 : 0];
  if ((n != 1 && !with_id) || payload.is_number()) return;
  // An id no integer holds (a damaged float cell) drops the record.
  const std::optional<std::int64_t> id = with_id ? checked_int<std::int64_t>(cells[0].as_double()) : 0;
  if (!id) return;
  if (tag == fm::TAG_STRING_LOG) out.strings.push_back({t, *id, fm::qdl_text(payload.raw)});
  else out.bytes.push_back({t, *id, {payload.raw.begin(), payload.raw.end()}});
}

// The conversion reports the loggers' timing values in hundredths; the direct load of a .qdl
// keeps them raw, so the division happens here, on the converted data set only.
void scale_timing_groups(data::Type_Data& data) {
  for (const char* name : {"DEBUG_W0", "DEBUG_W1"}) {
    data::Type_Group* g = data.find(name);
    if (!g) continue;
    for (auto& [tname, trace] : *g) {
      if (tname == "Time" || !trace.is_numeric()) continue;
      std::vector<double> v = trace.to_doubles();
      for (double& x : v) x /= 100.0;
      trace = data::Type_Trace(std::move(v));
    }
  }
}

}  // namespace

LogfileRaw read_logfile_v6(const std::filesystem::path& path, const fm::ProgressFn& callback_progress) {
  fm::ProgressFn read_progress, convert_progress;
  if (callback_progress) {
    read_progress = [&](double f) { callback_progress(0.5 * f); };
    convert_progress = [&](double f) { callback_progress(0.5 + 0.5 * f); };
  }
  const std::vector<std::uint8_t> buf = fm::qdl_read_file(path, read_progress);
  LogfileRaw raw;
  raw.data = fm::qdl_build_data(buf, convert_progress, [&](const fm::QdlExtract& r) { collect_side_record(r, raw); });
  scale_timing_groups(raw.data);
  return raw;
}

}  // namespace mv::convert
