/*
 * Stores tracks in an SQLite database: one tracks row per track, and one gates row per main gate,
 * trap and path point, told apart by type and ordered by seq. write_track flattens a qTrack into
 * these rows and getTrack_byID rebuilds the track mapping from them; addTrack and updateTrack run
 * write_track inside a transaction. Location search takes candidates from the gate A coordinates
 * in a bounding box and then keeps those within the exact distance.
 */
#include "tracks/tracks_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/help_math.hpp"
#include "tracks/sqlite_db.hpp"
#include "tracks/track_files.hpp"

namespace mv::tracks {

namespace {

// Rows of the gates table: type 1 = main gate (seq 0 = A, 1 = B), 2 = trap, 3 = path point.
constexpr std::int64_t kMainGate = 1, kTrap = 2, kPathPoint = 3;

// The gates_position index serves the bounding-box query on type 1, seq 0 and the coordinates.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tracks (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  creator_id INTEGER
);
CREATE TABLE IF NOT EXISTS gates (
  track_id INTEGER NOT NULL REFERENCES tracks(id) ON DELETE CASCADE,
  type INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  latitude REAL,
  longitude REAL,
  altitude REAL,
  heading REAL,
  tolerance_distance REAL,
  tolerance_heading REAL,
  tolerance_altitude REAL,
  name TEXT,
  PRIMARY KEY (track_id, type, seq)
);
CREATE INDEX IF NOT EXISTS gates_position ON gates (type, seq, latitude, longitude);
)sql";

// Non-finite values, such as NaN, become absent.
std::optional<double> opt(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

// The id in a file name "track_{id}..." or nullopt.
std::optional<std::int64_t> id_from_filename(const std::string& f) {
  if (!f.starts_with("track_")) return std::nullopt;
  std::int64_t id = 0;
  // Skips the six characters of "track_"; the number must end the name or be followed by "_" or
  // ".".
  const char* b = f.data() + 6;
  const char* e = f.data() + f.size();
  auto [p, ec] = std::from_chars(b, e, id);
  // Examples: "track_12_big_loop.json" gives 12, "track_None.json" gives nullopt, and
  // "track_-5.json" gives -5, since from_chars reads a minus sign.
  if (ec != std::errc() || p == b || (p != e && *p != '_' && *p != '.')) return std::nullopt;
  return id;
}

}  // namespace

TracksManager::TracksManager(const std::filesystem::path& db_file) : db_(std::make_unique<SqliteDb>(db_file)) {
  // The schema must exist before count queries the tracks table.
  create_schema();
  Log(fmt::format("Track Count: {}", count()));
}

TracksManager::~TracksManager() = default;

void TracksManager::create_schema() {
  SqliteStmt v(*db_, "PRAGMA user_version");
  const std::int64_t version = v.step() ? v.int64(0) : 0;
  // A newer store is refused; an equal version needs nothing, and an older or fresh one (0) gets
  // the schema, which IF NOT EXISTS makes harmless on existing tables.
  if (version > kSchemaVersion)
    throw SqliteError(fmt::format("tracks store has schema {}, this program knows {}", version, kSchemaVersion));
  if (version == kSchemaVersion) return;
  SqliteTransaction tx(*db_);
  db_->exec(kSchema);
  db_->exec(fmt::format("PRAGMA user_version = {}", kSchemaVersion).c_str());
  tx.commit();
}

std::size_t TracksManager::count() {
  SqliteStmt s(*db_, "SELECT COUNT(*) FROM tracks");
  return s.step() ? static_cast<std::size_t>(s.int64(0)) : 0;
}

bool TracksManager::exists(std::int64_t id) {
  SqliteStmt s(*db_, "SELECT 1 FROM tracks WHERE id = ?");
  s.bind(1, id);
  return s.step();
}

std::size_t TracksManager::addTracks_fromDirectory(const std::filesystem::path& folder, bool subfolders) {
  std::size_t added = 0;
  for (const auto& f : track_files(folder, subfolders)) {
    auto track = track_load_logged(f);
    if (!track) continue;
    // Track files keep no id, so the id comes from the file name; addTrack refuses tracks whose id
    // is still missing, invalid or taken.
    if (!track->getID()) track->setID(id_from_filename(f.filename().string()));
    if (addTrack(std::move(*track))) ++added;
  }
  return added;
}

std::vector<std::int64_t> TracksManager::getAllTrackIDs() {
  std::vector<std::int64_t> out;
  SqliteStmt s(*db_, "SELECT id FROM tracks ORDER BY id");
  while (s.step()) out.push_back(s.int64(0));
  return out;
}

std::map<std::int64_t, std::string> TracksManager::getTrackID_2_Name_Lookup() {
  std::map<std::int64_t, std::string> out;
  SqliteStmt s(*db_, "SELECT id, name FROM tracks");
  while (s.step()) out[s.int64(0)] = s.text(1);
  return out;
}

std::optional<std::string> TracksManager::getTrackName_byID(std::int64_t id) {
  SqliteStmt s(*db_, "SELECT name FROM tracks WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

std::optional<qTrack> TracksManager::getTrack_byID(std::int64_t id) {
  SqliteStmt t(*db_, "SELECT name, creator_id FROM tracks WHERE id = ?");
  t.bind(1, id);
  if (!t.step()) return std::nullopt;
  Dict d{{"id", id}, {"name", t.text(0)}};
  if (!t.is_null(1)) d.set("creator_id", t.int64(1));

  // Rows come ordered by type, then seq: gates A and B, traps in stored order, path points in
  // order.
  SqliteStmt g(*db_,
               "SELECT type, seq, latitude, longitude, altitude, heading, tolerance_distance, tolerance_heading, "
               "tolerance_altitude, name FROM gates WHERE track_id = ? ORDER BY type, seq");
  g.bind(1, id);
  List traps, lat, lon, alt;
  bool any_alt = false;
  while (g.step()) {
    const std::int64_t type = g.int64(0);
    if (type == kPathPoint) {
      lat.emplace_back(g.real(2));
      lon.emplace_back(g.real(3));
      alt.emplace_back(g.real(4));
      // The Altitude list is kept only when any point has a non-null altitude.
      any_alt = any_alt || !g.is_null(4);
      continue;
    }
    qGeoGate gate(g.real(2), g.real(3), g.real(4));
    gate.head = opt(g.real(5));
    gate.tolerance_dist = opt(g.real(6));
    gate.tolerance_head = opt(g.real(7));
    gate.tolerance_alt = opt(g.real(8));
    if (!g.is_null(9)) gate.name = g.text(9);
    Dict gd = geogate_to_data(gate);
    // Main gate rows with seq 0 become gate A, any other seq gate B.
    if (type == kTrap) traps.emplace_back(std::move(gd));
    else d.set(g.int64(1) == 0 ? KEY_GATE_A : KEY_GATE_B, Value(std::move(gd)));
  }
  if (!traps.empty()) d.set(KEY_TRAPS, Value(std::move(traps)));
  if (!lat.empty()) {
    Dict path{{"Lat", Value(std::move(lat))}, {"Lon", Value(std::move(lon))}};
    if (any_alt) path.set("Altitude", Value(std::move(alt)));
    d.set(KEY_TRACK_PATH, Value(std::move(path)));
  }
  return qTrack(std::move(d));
}

void TracksManager::write_track(const qTrack& track) {
  // Callers check that the id is present before calling.
  const std::int64_t id = *track.getID();
  {
    // Replaces any earlier row with this id; the old gate rows rely on the ON DELETE CASCADE of
    // the schema to go with it.
    SqliteStmt del(*db_, "DELETE FROM tracks WHERE id = ?");
    del.bind(1, id).run();
  }
  SqliteStmt ins(*db_, "INSERT INTO tracks (id, name, creator_id) VALUES (?, ?, ?)");
  ins.bind(1, id).bind(2, track.getName());
  if (auto c = track.getCreator()) ins.bind(3, *c);
  else ins.bind_null(3);
  ins.run();

  SqliteStmt gate(*db_,
                  "INSERT INTO gates (track_id, type, seq, latitude, longitude, altitude, heading, tolerance_distance, "
                  "tolerance_heading, tolerance_altitude, name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto put = [&](std::int64_t type, std::int64_t seq, const qGeoGate& g) {
    gate.bind(1, id).bind(2, type).bind(3, seq).bind(4, g.lat).bind(5, g.lon).bind(6, g.alt).bind(7, g.head);
    gate.bind(8, g.tolerance_dist).bind(9, g.tolerance_head).bind(10, g.tolerance_alt);
    if (g.name) gate.bind(11, *g.name);
    else gate.bind_null(11);
    gate.run();
  };
  if (auto a = track.getGateA()) put(kMainGate, 0, *a);
  if (auto b = track.getGateB()) put(kMainGate, 1, *b);
  const auto traps = track.getTraps();
  // Traps take their index as seq, so reading back keeps their order.
  for (std::size_t k = 0; k < traps.size(); ++k) put(kTrap, static_cast<std::int64_t>(k), traps[k]);
  const auto lat = track.getPathLat(), lon = track.getPathLon(), alt = track.getPathTrace("Altitude");
  // getPathLength is the shorter of Lat and Lon, so both indexings stay in range; a shorter
  // Altitude list gives NaN for the rest.
  for (std::size_t k = 0; k < track.getPathLength(); ++k) {
    qGeoGate p(lat[k], lon[k], k < alt.size() ? alt[k] : geo::NaN);
    put(kPathPoint, static_cast<std::int64_t>(k), p);
  }
}

bool TracksManager::addTrack(qTrack track) {
  track_fix_data(track);
  const auto id = track.getID();
  // Unlike updateTrack, an id already stored is refused.
  if (!id || !track_id_is_valid(*id) || exists(*id)) return false;
  SqliteTransaction tx(*db_);
  write_track(track);
  tx.commit();
  return true;
}

bool TracksManager::updateTrack(qTrack track) {
  // Same path as addTrack without the exists check, so an unknown id is inserted.
  track_fix_data(track);
  const auto id = track.getID();
  if (!id || !track_id_is_valid(*id)) return false;
  SqliteTransaction tx(*db_);
  write_track(track);
  tx.commit();
  return true;
}

std::size_t TracksManager::deleteTrack(std::int64_t id) { return deleteTrack(std::vector<std::int64_t>{id}); }

std::size_t TracksManager::deleteTrack(const std::vector<std::int64_t>& ids) {
  std::size_t n = 0;
  // All deletes share one transaction; n adds the change count of each delete, so an id that is
  // not stored adds nothing.
  SqliteTransaction tx(*db_);
  SqliteStmt del(*db_, "DELETE FROM tracks WHERE id = ?");
  for (std::int64_t id : ids) {
    del.bind(1, id).run();
    n += static_cast<std::size_t>(db_->changes());
  }
  tx.commit();
  return n;
}

std::optional<double> TracksManager::track_get_dist_to(const qTrack& track, geo::LatLon posi) {
  const auto a = track.getGateA();
  if (!a) return std::nullopt;
  return geo::geo_distance(a->latlon(), posi);
}

std::vector<qTrack> TracksManager::get_tracks_by_location(geo::LatLon posi, double limit) {
  // Candidates from a bounding box around the position, then the exact distance.
  const auto [m_lat, m_lon] = geo::geo_latlon_dist_per_deg(posi);
  // Degrees per limit for each axis; the floor of 1 per degree keeps the division finite where the
  // longitude scale shrinks to zero near the poles. Example: with 111000 per degree and limit
  // 1000, dlat is about 0.009.
  const double dlat = limit / std::max(m_lat, 1.0), dlon = limit / std::max(m_lon, 1.0);
  SqliteStmt s(*db_,
               "SELECT track_id FROM gates WHERE type = 1 AND seq = 0 AND latitude BETWEEN ? AND ? "
               "AND longitude BETWEEN ? AND ?");
  s.bind(1, posi.lat - dlat).bind(2, posi.lat + dlat).bind(3, posi.lon - dlon).bind(4, posi.lon + dlon);
  std::vector<std::int64_t> ids;
  while (s.step()) ids.push_back(s.int64(0));
  std::vector<std::pair<double, qTrack>> found;
  for (std::int64_t id : ids) {
    auto t = getTrack_byID(id);
    if (!t) continue;
    const auto d = track_get_dist_to(*t, posi);
    // The box can hold tracks beyond limit at its corners; the exact distance to gate A removes
    // them.
    if (d && *d <= limit) found.emplace_back(*d, std::move(*t));
  }
  // Nearest first; stable_sort keeps the query order among equal distances.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<qTrack> out;
  out.reserve(found.size());
  for (auto& f : found) out.push_back(std::move(f.second));
  return out;
}

std::optional<qTrack> TracksManager::get_closest_track(geo::LatLon posi, double limit) {
  auto tracks = get_tracks_by_location(posi, limit);
  if (tracks.empty()) return std::nullopt;
  // The first entry is the nearest.
  return tracks.front();
}

}  // namespace mv::tracks
