// Interactive set-up of paths.json: folder and file pickers, and the change of the logfiles
// folder from a running program (through a child process that shows the picker).
#pragma once

#include <string>

namespace mv {

// Shows a folder picker (zenity when a display is there); "" when cancelled or unavailable.
std::string pick_folder(const std::string& title, const std::string& start_dir);
// Shows a file picker for files ending in `suffix`; "" when cancelled or unavailable.
std::string pick_file(const std::string& title, const std::string& start_dir, const std::string& suffix);

// --setup: asks for DIR_LOGFILES and PATH_DIADEM and writes a new paths.json with only these.
void Setup_User();
// --setup_post_install: asks for DIR_LOGFILES only when paths.json has none.
void Setup_PostInstall();
// --setup_dir_logfiles: asks for DIR_LOGFILES; a cancelled picker leaves it unchanged.
void Setup_ChangeLogfilesPath();
// Runs the program file with --setup_dir_logfiles, waits for it, then reloads the paths.
void Setup_ChangeLogfilesPath_FromBackend();

}  // namespace mv
