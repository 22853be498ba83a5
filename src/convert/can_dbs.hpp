// Loading the CAN databases of the DBC folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/dbc_model.hpp"

namespace mv::convert {

// The database of folder/name (".dbc" appended when missing); nullopt with
// "failed to load dbc file: '{name}'" when it cannot be read or parsed.
std::optional<formats::DbcDatabase> can_load_db(std::string dbc_name, const std::string& folder);
// The databases of every ".dbc" file of the folder that loads, in name order. A missing folder
// gives none ("get_files_in_Folder: Error with access to '{folder}'").
std::vector<formats::DbcDatabase> can_load_dbs(const std::string& folder);

}  // namespace mv::convert
