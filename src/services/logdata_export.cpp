#include "services/logdata_export.hpp"

#include <algorithm>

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

  std::string error;
  const auto text = exports::CSV_Create_FromData(Data, opt, &error);
  *ok = text.has_value();
  if (!text) return Value(Dict{{KEY_ERROR_MSG, error}});
  const std::int64_t rows = std::max<std::int64_t>(0, std::count(text->begin(), text->end(), '\n') - 1);
  const std::string name = download_file_stem(data_name, "logdata") + ".csv";
  return Value(Dict{{KEY_FILE_PATH, write_download(name, *text)}, {KEY_ROWS, rows}});
}

}  // namespace mv::svc
