// Handing files to outside desktop programs: the DIAdem data viewer and the file manager.
// Programs are started with an argument vector, never through a shell.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/type_data.hpp"
#include "store/logfile_layout.hpp"

namespace mv::store {

// Starts the configured PATH_DIADEM with the file (and the layout file) as absolute paths; with
// wait it returns when the program ends. False when it cannot be started.
bool OpenDiadem(const std::string& file, const std::optional<std::string>& layout = {}, bool wait = true);
// Stores the data set alphabetically as diadem_<name>.mat in DIR_TMP and opens it.
bool OpenDiadem_Data(data::Type_Data& Data, const std::optional<std::string>& layout = {}, bool wait = true,
                     const std::string& name = "tmp");
// Opens the processed (or converted) data set of a log.
bool OpenDiadem_DateNum(std::string_view datestring, const LogNum& lognum, bool open_converted = false,
                        const std::optional<std::string>& layout = {}, bool wait = true,
                        const std::string& path_logfiles = {});
// Shows the path in the desktop's file manager (xdg-open on Linux, open on macOS).
bool OpenPath_inFileExplorer(const std::string& path);

}  // namespace mv::store
