// qTrack: a named course of geographic gates kept as one track-data mapping ("id", "name",
// "creator_id", "geo_gate_a", "geo_gate_b", "traps", "track_path"), with typed access, the
// compact JSON form (coordinates as integers x 1e7), the checks applied to track data from
// outside, and the track id classes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "tracks/geo_gate.hpp"

namespace mv::tracks {

inline constexpr std::string_view KEY_GATE_A = "geo_gate_a";
inline constexpr std::string_view KEY_GATE_B = "geo_gate_b";
inline constexpr std::string_view KEY_TRAPS = "traps";
inline constexpr std::string_view KEY_TRACK_PATH = "track_path";

// Track id classes. 0 (TRACK_ID_ALL) is no valid track id; the classes overlap.
inline constexpr std::int64_t TRACK_ID_ALL = 0;
bool track_id_is_local(std::int64_t id);     // 0 < id < 65535
bool track_id_is_official(std::int64_t id);  // 4096 <= id <= 2147483647
bool track_id_is_public(std::int64_t id);    // 2147483648 <= id < 4294967295, or negative
bool track_id_is_valid(std::int64_t id);     // any class

// Gate <-> gate mapping. Writing keeps latitude, longitude, the name when present and every
// other field only when it is a valid number; reading needs latitude and longitude.
Dict geogate_to_data(const qGeoGate& gate);
std::optional<qGeoGate> geogate_from_data(const Value& data);

// Why track data from outside cannot be used (the first fault found), or nullopt when it can:
// a mapping whose known keys have the right kinds, gates with latitude and longitude in
// range, numeric fields that are numbers, a path of equally long numeric lists.
std::optional<std::string> track_data_problem(const Value& data);

class qTrack {
 public:
  qTrack() = default;
  explicit qTrack(Dict data) : data_(std::move(data)) {}  // a Dict is a value: always a copy

  bool hasData() const { return !data_.empty(); }
  bool isValid(bool require_ab = false) const;
  bool isValidFull(bool require_ab = false) const;
  // A copy with "id" set (null when unknown).
  Dict getData() const;
  const Dict& data() const { return data_; }
  List getCategory() const { return {}; }

  void setID(std::optional<std::int64_t> id);
  std::optional<std::int64_t> getID() const;
  void setName(std::string_view name) { data_.set("name", std::string(name)); }
  std::string getName() const;
  bool hasName() const { return !getName().empty(); }
  void setCreator(std::int64_t id) { data_.set("creator_id", id); }
  std::optional<std::int64_t> getCreator() const;

  bool hasGate(std::string_view key) const;
  std::optional<qGeoGate> getGate(std::string_view key) const;
  std::optional<qGeoGate> getGateA() const { return getGate(KEY_GATE_A); }
  std::optional<qGeoGate> getGateB() const { return getGate(KEY_GATE_B); }
  bool hasGateA() const { return hasGate(KEY_GATE_A); }
  bool hasGateB() const { return hasGate(KEY_GATE_B); }
  void setGate(std::string_view key, const std::optional<qGeoGate>& gate);
  void setGateA(const std::optional<qGeoGate>& gate) { setGate(KEY_GATE_A, gate); }
  void setGateB(const std::optional<qGeoGate>& gate) { setGate(KEY_GATE_B, gate); }

  bool hasTraps() const;
  std::vector<qGeoGate> getTraps() const;
  void setTraps(const std::vector<qGeoGate>& traps);
  void addTrap(const qGeoGate& trap);

  bool hasPath() const { return getPathLength() > 0; }
  // Path of equally long "Lat", "Lon" (and optional "Altitude") lists.
  void setPath(const std::vector<double>& lat, const std::vector<double>& lon, const std::vector<double>& alt = {});
  Dict getPath() const;
  std::size_t getPathLength() const;
  std::vector<double> getPathTrace(std::string_view name) const;
  std::vector<double> getPathLat() const { return getPathTrace("Lat"); }
  std::vector<double> getPathLon() const { return getPathTrace("Lon"); }

  // Compact form: gate coordinates as "latitude_e7"/"longitude_e7", the path as
  // "Latitude_E7"/"Longitude_E7" (degrees x 1e7, truncated).
  std::string toJSONString() const;
  // nullopt for text that is no JSON mapping.
  static std::optional<qTrack> fromJSONString(std::string_view text);

 private:
  Dict data_;
};

}  // namespace mv::tracks
