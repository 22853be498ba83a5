#include "services/logdata_export.hpp"

#include <optional>

#include "core/file_io.hpp"
#include "core/topic_vocabulary.hpp"
#include "exports/csv_export.hpp"
#include "services/download_area.hpp"
#include "services/service_params.hpp"

namespace mv::svc {

Value export_csv(const data::Type_Data& Data, const std::string& data_name, const Value& params, bool* ok) {
  exports::CsvOptions opt;
  const Value* traces = param(params, KEY_TRACES);
  if (!traces || !traces->is_list() || traces->as_list().empty()) throw BadParam(KEY_TRACES);
  for (const Value& t : traces->as_list()) {
    // Names are data: they select traces and never reach a path.
    auto ref = t.is_string() ? exports::CSV_Parse_TraceRef(t.as_string()) : std::nullopt;
    if (!ref) throw BadParam(KEY_TRACES);
    opt.traces.push_back(std::move(*ref));
  }
  opt.dt = opt_number(params, KEY_DT);
  opt.time_group = opt_text(params, KEY_TIME_GROUP).value_or(std::string{});
  opt.t_start = opt_number(params, KEY_T_START);
  opt.t_end = opt_number(params, KEY_T_END);

  // The text goes straight into the file; its folder is made with the first piece, so a
  // refused export leaves nothing behind.
  const std::string name = download_file_stem(data_name, "logdata") + ".csv";
  std::optional<DownloadTarget> target;
  std::optional<AtomicFileWriter> file;
  auto write = [&](std::string_view piece) {
    if (!file) file.emplace((target = new_download_target(name))->path);
    file->append(piece);
  };
  std::string error;
  const auto rows = exports::CSV_Write_FromData(Data, opt, write, &error);
  *ok = rows.has_value();
  if (!rows) return Value(Dict{{KEY_ERROR_MSG, error}});
  file->commit();
  return Value(Dict{{KEY_FILE_PATH, target->relative}, {KEY_ROWS, static_cast<std::int64_t>(*rows)}});
}

}  // namespace mv::svc
