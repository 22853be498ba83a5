// Track data: the compact JSON form, name tags, what a track file keeps, refusal of damaged
// files, the SQLite store (round trip, location queries, a failed write keeps the old track)
// and the label helpers.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "core/json.hpp"
#include "tracks/lap_records.hpp"
#include "tracks/sqlite_db.hpp"
#include "tracks/track_files.hpp"
#include "tracks/tracks_manager.hpp"

namespace mv::tracks {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty folder under the system temp directory and removes the folder with
// everything in it when the object goes out of scope.
class TempDir {
 public:
  // The name joins the process id and a per-process counter, so the third TempDir in process 4242
  // gets mv_tracks_4242_2; remove_all first clears anything left under that name by an earlier
  // process with the same id.
  TempDir() : path_(fs::temp_directory_path() / fmt::format("mv_tracks_{}_{}", ::getpid(), counter_++)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  // A plain int shared by all instances and post-incremented in the constructor, starting at 0.
  static inline int counter_ = 0;
  fs::path path_;
};

// A track with everything a track can hold.
qTrack full_track() {
  qTrack t;
  t.setID(1234);
  t.setName("Test Ring");
  t.setCreator(7);
  // The extra digits past the seventh decimal let the compact JSON test show truncation:
  // 48.30000005 × 1e7 = 483000000.5 is written as 483000000.
  qGeoGate a(48.30000005, 11.60000095, 520.0);
  a.head = 0.25;
  a.tolerance_dist = 12.0;
  a.tolerance_head = 0.4;
  a.tolerance_alt = 3.0;
  a.name = "Start";
  t.setGateA(a);
  qGeoGate b(48.301, 11.601);
  b.head = -1.5;
  t.setGateB(b);
  qGeoGate trap(48.3005, 11.6005);
  trap.tolerance_dist = 8.0;
  trap.name = "T1";
  t.addTrap(trap);
  // A tiny negative longitude: -0.00000019 × 1e7 = -1.9, which the compact form writes as -1, not
  // -2.
  t.addTrap(qGeoGate(48.30074005, -0.00000019));
  // Latitudes, longitudes and altitudes come as three parallel lists of equal length, here three
  // points.
  t.setPath({48.3, 48.3005, 48.301}, {11.6, 11.6005, 11.601}, {520, 521, 522});
  return t;
}

TEST(Track, CompactJsonUsesE7IntegersAndRestoresDegrees) {
  qTrack t = full_track();
  // With gate B cleared, the absent gate must be written as JSON null and read back as missing.
  t.setGateB(std::nullopt);
  const std::string text = t.toJSONString();
  const Value v = json_parse(text);
  EXPECT_EQ(v["geo_gate_a"]["latitude_e7"], Value(std::int64_t{483000000}));  // truncated
  // 11.60000095 × 1e7 = 116000009.5, truncated to 116000009.
  EXPECT_EQ(v["geo_gate_a"]["longitude_e7"], Value(std::int64_t{116000009}));
  EXPECT_FALSE(v["geo_gate_a"].has("latitude"));
  EXPECT_EQ(v["traps"].as_list()[1]["latitude_e7"], Value(std::int64_t{483007400}));
  EXPECT_EQ(v["traps"].as_list()[1]["longitude_e7"], Value(std::int64_t{-1}));  // towards zero
  EXPECT_EQ(v["track_path"]["Latitude_E7"].as_list().size(), 3u);
  EXPECT_TRUE(v["geo_gate_b"].is_null());
  EXPECT_EQ(v["track_path"]["Altitude"].as_list().size(), 3u);

  const auto back = qTrack::fromJSONString(text);
  ASSERT_TRUE(back);
  // The E7 value restores 48.3, which is 5e-8 from the source and inside 1e-7; the longitude
  // 116000009 / 1e7 is 11.6000009 almost exactly, hence the tight 1e-12.
  EXPECT_NEAR(back->getGateA()->lat, 48.30000005, 1e-7);
  EXPECT_NEAR(back->getGateA()->lon, 11.6000009, 1e-12);
  EXPECT_EQ(back->getGateA()->tolerance_dist, 12.0);
  EXPECT_EQ(back->getTraps().size(), 2u);
  EXPECT_NEAR(back->getPathLon()[2], 11.601, 1e-9);
  EXPECT_FALSE(back->hasGateB());
  // A top-level array or unparsable text yields an empty result instead of a track.
  EXPECT_FALSE(qTrack::fromJSONString("[1, 2]"));
  EXPECT_FALSE(qTrack::fromJSONString("{broken"));
}

// From the pairs: names are trimmed and lower-cased, spaces and hyphens become underscores,
// umlauts and ß are spelled out (ü as ue, ß as ss), and other punctuation such as / ( ) # © is
// dropped.
TEST(Track, NameTagsAndFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Test Ring ", "test_ring"},
      {"Nürburg-Ring Süd", "nuerburg_ring_sued"},
      {"Große Öse ÄÖÜ", "grosse_oese_aeoeue"},
      {"A/B (test) #2", "ab_test_2"},
      {"Circuit de Nevers Magny-Cours", "circuit_de_nevers_magny_cours"},
      {"Köln ©", "koeln_"},
  };
  for (const auto& [name, tag] : cases) EXPECT_EQ(track_getTag_fromTrackName(name), tag) << name;
  // The file name is track_, the id, an underscore, the name tag and .json.
  EXPECT_EQ(track_getFilename_forTrack(full_track()), "track_1234_test_ring.json");
  // The track_ prefix and a final .json are both needed: tracks.json and a .bak suffix are
  // refused.
  EXPECT_TRUE(is_track_filename("track_5.json"));
  EXPECT_FALSE(is_track_filename("tracks.json"));
  EXPECT_FALSE(is_track_filename("track_5.json.bak"));
}

TEST(Track, TrackFileKeepsNameGatePositionsHeadingsAndPath) {
  TempDir dir;
  const qTrack t = full_track();
  ASSERT_TRUE(track_store(t, dir.path()));
  // Without the overwrite flag an existing file is left alone and false is returned; passing true
  // replaces it.
  EXPECT_FALSE(track_store(t, dir.path()));  // exists, not overwritten
  EXPECT_TRUE(track_store(t, dir.path(), true));

  const TrackLoad r = track_load(dir.path() / "track_1234_test_ring.json");
  ASSERT_TRUE(r.track) << r.error;
  const qTrack& back = *r.track;
  EXPECT_EQ(back.getName(), "Test Ring");
  // The file form drops the id, creator, traps, tolerances, gate names and altitude, keeping only
  // the name, gate positions, headings and path.
  EXPECT_FALSE(back.getID());
  EXPECT_FALSE(back.hasTraps());
  EXPECT_FALSE(back.getCreator());
  const auto a = back.getGateA();
  ASSERT_TRUE(a);
  // Unlike the compact JSON, the file keeps the full double, so 48.30000005 compares exactly.
  EXPECT_EQ(a->lat, 48.30000005);
  EXPECT_EQ(a->head, 0.25);
  EXPECT_FALSE(a->tolerance_dist);
  EXPECT_FALSE(a->name);
  // Gate A had altitude 520 in the source; the file drops it, and reading gives NaN.
  EXPECT_TRUE(std::isnan(a->alt));
  EXPECT_EQ(back.getGateB()->head, -1.5);
  EXPECT_EQ(back.getPathLength(), 3u);
  EXPECT_EQ(back.getPathTrace("Altitude").size(), 3u);
}

TEST(Track, DamagedTrackFilesAreRefusedNamingTheFile) {
  TempDir dir;
  // In order: cut-off JSON, a top-level list, latitude as text, latitude above 90, path lists of
  // unequal length, a trap without longitude, and a numeric name.
  const std::pair<const char*, const char*> bad[] = {
      {"track_1_cut.json", R"({"name": "Cut", "geo_gate_a": {"latitude": 48.3,)"},
      {"track_2_list.json", "[1, 2, 3]"},
      {"track_3_text_lat.json", R"({"geo_gate_a": {"latitude": "48.3", "longitude": 11.6}})"},
      {"track_4_range.json", R"({"geo_gate_a": {"latitude": 148.3, "longitude": 11.6}})"},
      {"track_5_path.json", R"({"track_path": {"Lat": [1, 2], "Lon": [1]}})"},
      {"track_6_traps.json", R"({"traps": [{"latitude": 1}]})"},
      {"track_7_name.json", R"({"name": 42})"},
  };
  for (const auto& [file, text] : bad) {
    std::ofstream(dir.path() / file) << text;
    const TrackLoad r = track_load(dir.path() / file);
    EXPECT_FALSE(r.track) << file;
    EXPECT_NE(r.error.find(file), std::string::npos) << r.error;
  }
  // A file keeping its path under the key track instead of track_path still loads; the padded name
  // is trimmed and the key track is not kept in the data.
  std::ofstream(dir.path() / "track_9_old.json")
      << R"({"name": "  Old Ring ", "geo_gate_a": {"latitude": 48.3, "longitude": 11.6}, "track": {"Lat": [48.3], "Lon": [11.6]}})";
  // load_tracks skips every file that fails to load, so of the eight files only this one comes
  // back.
  const auto loaded = load_tracks(dir.path());
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0].getName(), "Old Ring");
  EXPECT_EQ(loaded[0].getPathLength(), 1u);
  EXPECT_FALSE(loaded[0].data().contains("track"));
}

TEST(TracksStore, RoundTripKeepsIdGatesTrapsTolerancesAndPath) {
  TempDir dir;
  const fs::path db = dir.path() / "tracks.db";
  {
    TracksManager tm(db);
    EXPECT_TRUE(tm.addTrack(full_track()));
    EXPECT_FALSE(tm.addTrack(full_track()));  // the id is taken
    qTrack no_id = full_track();
    no_id.setID(std::nullopt);
    EXPECT_FALSE(tm.addTrack(no_id));
    qTrack other = full_track();
    other.setID(99);
    other.setName("Other");
    other.setGateA(qGeoGate(50.0, 8.0));
    EXPECT_TRUE(tm.addTrack(other));
  }
  TracksManager tm(db);  // reopened
  EXPECT_EQ(tm.count(), 2u);
  // IDs come back in ascending order, 99 before 1234.
  EXPECT_EQ(tm.getAllTrackIDs(), (std::vector<std::int64_t>{99, 1234}));
  EXPECT_EQ(tm.getTrackName_byID(99), "Other");
  const auto t = tm.getTrack_byID(1234);
  ASSERT_TRUE(t);
  // Compares the whole data, including the traps and tolerances that the file form drops.
  EXPECT_EQ(t->getData(), full_track().getData());
  EXPECT_FALSE(tm.getTrack_byID(5));

  // 48.3001 is 0.0001° of latitude, about 11 m, north of gate A, inside the 50 m radius.
  EXPECT_EQ(tm.get_closest_track({48.3001, 11.6}, 50)->getID(), 1234);
  EXPECT_FALSE(tm.get_closest_track({48.31, 11.6}, 50));  // about 1.1 km away
  // From (49.0, 9.0), gate A at (48.3, 11.6) is roughly 205 km away and (50.0, 8.0) roughly 132
  // km, both inside 300 km.
  EXPECT_EQ(tm.get_tracks_by_location({49.0, 9.0}, 300000).size(), 2u);
  // Only tracks actually deleted are counted: id 5 is unknown, so the result is 1.
  EXPECT_EQ(tm.deleteTrack(std::vector<std::int64_t>{99, 5}), 1u);
  EXPECT_EQ(tm.count(), 1u);
}

TEST(TracksStore, FailedWriteLeavesThePreviousTrack) {
  TempDir dir;
  const fs::path db = dir.path() / "tracks.db";
  TracksManager tm(db);
  ASSERT_TRUE(tm.addTrack(full_track()));
  {
    // Stand-in for a full disk: writing path points fails half-way through the update.
    SqliteDb raw(db);
    // The trigger aborts every insert into gates whose type is 3, so updateTrack fails part-way
    // and must throw.
    raw.exec(
        "CREATE TRIGGER fail BEFORE INSERT ON gates WHEN NEW.type = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  qTrack changed = full_track();
  changed.setName("Renamed");
  // The rename and the cleared traps would show in the read-back data if part of the update had
  // been kept.
  changed.setTraps({});
  EXPECT_THROW(tm.updateTrack(changed), SqliteError);
  EXPECT_EQ(tm.getTrack_byID(1234)->getData(), full_track().getData());
}

// The folder holds one good file and one broken file; only the good one is counted, and it gets id
// 1234 from its name track_1234_test_ring.json because the file itself stores no id.
TEST(TracksStore, TrackFilesOfAFolderAreAddedWithTheIdOfTheirName) {
  TempDir dir;
  ASSERT_TRUE(track_store(full_track(), dir.path() / "files"));
  std::ofstream(dir.path() / "files" / "track_77_bad.json") << "{";
  TracksManager tm(dir.path() / "tracks.db");
  EXPECT_EQ(tm.addTracks_fromDirectory(dir.path() / "files"), 1u);
  EXPECT_EQ(tm.getTrackName_byID(1234), "Test Ring");
  EXPECT_EQ(tm.getTrack_byID(1234)->getGateA()->head, 0.25);
}

// Per the cases, 4096 counts as both local and official, 65535 and 2147483647 are official only,
// 2147483648 and -5 are public, and 0 and 4294967295 fall in no class.
TEST(TrackIds, ClassesOverlapBetweenLocalAndOfficial) {
  struct Case {
    std::int64_t id;
    bool local, official, pub;
  };
  const Case cases[] = {{0, false, false, false},
                        {1, true, false, false},
                        {4096, true, true, false},
                        {65535, false, true, false},
                        {2147483647, false, true, false},
                        {2147483648LL, false, false, true},
                        {4294967295LL, false, false, false},
                        {-5, false, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(track_id_is_local(c.id), c.local) << c.id;
    EXPECT_EQ(track_id_is_official(c.id), c.official) << c.id;
    EXPECT_EQ(track_id_is_public(c.id), c.pub) << c.id;
  }
}

TEST(Labels, CaseInsensitiveDuplicatesAndEmptyPartsAreDropped) {
  // Parts are split at commas; blank parts are dropped, and a part equal to an earlier one
  // ignoring case is dropped too, so the first spelling Wet is kept.
  EXPECT_EQ(extract_labels("Wet, , wet ,dry,"), (std::vector<std::string>{"Wet", "dry"}));
  // The same labels, joined with a comma and a space.
  EXPECT_EQ(clean_label_string("Wet, , wet ,dry,"), "Wet, dry");
  EXPECT_TRUE(extract_labels("").empty());
}

}  // namespace
}  // namespace mv::tracks
