// CSV export of the logdata service ("export_csv", a command of ours): chosen traces of the held
// data set over a window, on one time base, written into a new folder of the download area.
#pragma once

#include <string>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::svc {

// Parameters: "traces" (list of "Group/Trace" texts), optional "dt" (s; without it the rows are
// the samples of "time_group", default the first trace's group), "t_start", "t_end". The file is
// named after data_name. Returns the answer content {"file_path": "FOLDER/NAME.csv", "rows": n}
// or {"error_msg": reason}; *ok tells which. Ill-typed parameters throw BadParam.
Value export_csv(const data::Type_Data& Data, const std::string& data_name, const Value& params, bool* ok);

}  // namespace mv::svc
