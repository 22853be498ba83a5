// PATH: every folder and file path of the program, and the start-up that fixes the working
// directory, reads paths.json / version.json, creates the folders, loads the settings and opens
// the system log file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/value.hpp"

namespace mv {

struct Paths {
  std::string APP_NAME = "Morvane";
  Value APP_VERSION = -1;
  std::string FILE_MAIN;
  std::string DIR_WORKING;
  bool IS_BUNDLED = false;
  std::string PATH_CONFIG_JSON = "data/config.json";
  std::string DIR_LOGFILES = "./logfiles";
  std::string DIR_TMP = "./tmp";
  std::string DIR_TMP_LOCAL = "./tmp";
  std::string DIR_TMP_EXTERN = "C:/TMP";
  std::string DIR_RES = "./res";
  std::string DIR_DATA = "./data";
  std::string DIR_LOG = "./log/";
  std::string DIR_LOG_SYS = "./log_sys/";
  std::string DIR_DBC_FILES = "./dbc/";
  std::string DIR_DEFINITIONS = "./definitions";
  std::string DIR_OUTPUT = "./output";
  std::string DIR_FIRMWARE = "./tmp/firmware";
  std::string DIR_TRACKS = "./res/tracks";
  std::string DIR_DIADEM_DOCUMENTS = "./diadem_files";
  std::vector<std::string> DIRS_LOGFILES;
  std::string PATH_DATABASE_STATUS = "./data/status.db";
  std::string PATH_DATABASE_DATA = "./data/data.db";
  std::string PATH_DIADEM;
  std::string PATH_PLATFORMIO_CORE;
  std::string PATH_NODE_BIN;
  std::string DIR_WEBSERVER_UPLOAD = "./tmp/uploads";
  std::string DIR_WEBSERVER_DOWNLOAD = "./tmp/downloads";

  // Overlays paths.json and version.json of the working directory (missing files are skipped).
  // Throws JsonError naming the file when one is malformed.
  void load();
  // Recomputes the paths that always follow DIR_DATA, DIR_RES and DIR_TMP.
  void recompute_derived();
  // Sets a field by name from a JSON value; false for unknown names. Throws on a wrong kind.
  bool set_field(const std::string& name, const Value& v);
  // All fields as a mapping (for logs and the settings view).
  Value to_dict() const;
};

// The process's paths object.
Paths& PATH();

// Joins paths and turns every slash or backslash of the given parts into the separator.
std::string path_join(std::initializer_list<std::string_view> parts);
// Turns slashes and backslashes into the platform separator.
std::string path_normalize(std::string_view p);

// Start-up of the paths object: chooses and enters the working directory of the program file
// `file_main`, loads paths.json/version.json, recomputes derived paths, checks config.json,
// creates the standard folders, loads CONFIG and sets the system log file.
// Throws std::runtime_error (naming the file) on a malformed settings file or a folder that
// cannot be created; nothing is created in the working directory before the files were read.
void init_paths(const std::filesystem::path& file_main);

// Local date and time as YYYY-MM-DD_HH-MM-SS, the form of all timestamped file names.
std::string timestamp_for_filename();

}  // namespace mv
