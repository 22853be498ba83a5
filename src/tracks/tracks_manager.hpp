// TracksManager: the user's tracks in an SQLite file of the program's data folder. A track is
// stored whole (id, name, creator, gates A and B, traps, tolerances, path); every change runs
// in one transaction, so a failed write leaves the previous tracks as they were.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geo/geodesy.hpp"
#include "tracks/track.hpp"

namespace mv::tracks {

class SqliteDb;

class TracksManager {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr std::string_view kFileName = "tracks.db";

  // Opens (or creates) the store; throws SqliteError when it cannot, or when the file holds
  // a newer schema.
  explicit TracksManager(const std::filesystem::path& db_file);
  ~TracksManager();

  std::size_t count();
  // Loads the track files of the folder and adds each (a file without an id takes the id of
  // its file name); the number added.
  std::size_t addTracks_fromDirectory(const std::filesystem::path& folder, bool subfolders = false);
  std::vector<std::int64_t> getAllTrackIDs();
  std::map<std::int64_t, std::string> getTrackID_2_Name_Lookup();
  std::optional<qTrack> getTrack_byID(std::int64_t id);
  std::optional<std::string> getTrackName_byID(std::int64_t id);
  // Repairs the track and adds it when it has a valid id not stored yet.
  bool addTrack(qTrack track);
  bool addTrack(const Dict& data) { return addTrack(qTrack(data)); }
  // Replaces the stored track of the same id, or adds it; false without a valid id.
  bool updateTrack(qTrack track);
  std::size_t deleteTrack(std::int64_t id);
  std::size_t deleteTrack(const std::vector<std::int64_t>& ids);

  // Distance in metres to the track's gate A; nullopt without gate A.
  static std::optional<double> track_get_dist_to(const qTrack& track, geo::LatLon posi);
  // Tracks whose gate A lies within limit metres of the position, nearest first.
  std::vector<qTrack> get_tracks_by_location(geo::LatLon posi, double limit);
  std::optional<qTrack> get_closest_track(geo::LatLon posi, double limit);

 private:
  void create_schema();
  void write_track(const qTrack& track);
  bool exists(std::int64_t id);
  std::unique_ptr<SqliteDb> db_;
};

}  // namespace mv::tracks
