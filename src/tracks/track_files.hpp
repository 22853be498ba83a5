// Track files "track_{id}[_{tag}].json": what a file keeps of a track (name, the positions
// and headings of gates A and B, the path), loading with repair of older forms, and loading
// every track file of a folder. A file that is not a well-formed track is refused, naming it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/track.hpp"

namespace mv::tracks {

// Trimmed, lower-case; blank and "-" become "_", umlauts and sharp s are spelled out, other
// characters outside a-z, 0-9 and "_" are dropped.
std::string track_getTag_fromTrackName(std::string_view name);
std::string track_getFilename_forTrack(const qTrack& track);
bool is_track_filename(std::string_view filename);

// The data a track file keeps.
Dict track_file_data(const qTrack& track);
// Trims the name and moves a legacy "track" path to "track_path"; true when anything changed.
bool track_fix_data(qTrack& track);

// Writes the track file into the folder; false (with a warning) when the file exists and
// overwrite is off.
bool track_store(const qTrack& track, const std::filesystem::path& folder, bool overwrite = false);

struct TrackLoad {
  std::optional<qTrack> track;
  std::string error;  // names the file when the track was refused
  bool fixed = false;
};
TrackLoad track_load(const std::filesystem::path& file);
// Every track file of the folder (and its subfolders on request); refused files are logged.
std::vector<qTrack> load_tracks(const std::filesystem::path& folder, bool subfolders = false);

}  // namespace mv::tracks
