/*
 * Keeps a track as one mapping and reads and writes its fields through typed accessors; gates go
 * through geogate_to_data and geogate_from_data, the path through parallel Lat/Lon/Altitude lists.
 * track_data_problem checks data from outside kind by kind and returns the first fault as text.
 * toJSONString and fromJSONString convert the coordinates of both gates, every trap and the path
 * between degrees and the e7 integer form on a copy, so data_ holds degrees.
 */
#include "tracks/track.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/num_cast.hpp"
#include "geo/help_math.hpp"

namespace mv::tracks {

namespace {

constexpr double kE7 = 10000000.0;

// Degrees as whole 1e-7 degrees; null for a coordinate no integer holds (NaN, infinite, huge).
Value e7_value(double deg) {
  if (auto v = checked_int<std::int64_t>(deg * kE7)) return Value(*v);
  return Value();
}

// Upper bounds that track_data_problem puts on the path lists and on the trap list.
constexpr std::size_t kMaxPathPoints = 1000000;
constexpr std::size_t kMaxTraps = 1000;

std::optional<double> number_at(const Value& d, std::string_view key) {
  const Value* v = d.get(key);
  // A bool is refused even where the value kind counts it as a number.
  if (!v || !v->is_number() || v->is_bool()) return std::nullopt;
  return v->as_double();
}

std::optional<double> valid_number_at(const Value& d, std::string_view key) {
  auto v = number_at(d, key);
  return v && geo::isValidNum(*v) ? v : std::nullopt;
}

std::optional<std::string> gate_problem(const Value& g, std::string_view what) {
  // A null gate is allowed and means no gate; every other check returns the first fault found,
  // e.g. latitude 91 gives the range message.
  if (g.is_null()) return std::nullopt;
  if (!g.is_dict()) return fmt::format("{} is not a mapping", what);
  const auto lat = valid_number_at(g, "latitude");
  const auto lon = valid_number_at(g, "longitude");
  if (!lat || !lon) return fmt::format("{} needs a numeric latitude and longitude", what);
  if (std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0)
    return fmt::format("{} lies outside -90..90 / -180..180", what);
  // Optional fields may be missing or null, but not text or bool.
  for (std::string_view key :
       {"altitude", "heading", "tolerance_distance", "tolerance_heading", "tolerance_altitude"}) {
    const Value* v = g.get(key);
    if (v && !v->is_null() && !(v->is_number() && !v->is_bool()))
      return fmt::format("{}: '{}' is not a number", what, key);
  }
  if (const Value* n = g.get("name"); n && !n->is_null() && !n->is_string())
    return fmt::format("{}: 'name' is not a text", what);
  return std::nullopt;
}

bool numeric_list(const Value& v) {
  // An empty list passes, and null entries are allowed among the numbers.
  if (!v.is_list()) return false;
  return std::all_of(v.as_list().begin(), v.as_list().end(),
                     [](const Value& e) { return e.is_null() || (e.is_number() && !e.is_bool()); });
}

// Converts the coordinates of one gate mapping between degrees and the e7 form.
void gate_e7(Value& g, bool to_e7) {
  if (!g.is_dict()) return;
  Dict& d = g.as_dict();
  // Example: latitude 47.5 becomes latitude_e7 475000000 and back; the old key is erased so only
  // one form remains, and a non-numeric value leaves the key untouched.
  for (auto [plain, e7] : {std::pair{"latitude", "latitude_e7"}, std::pair{"longitude", "longitude_e7"}}) {
    const char* from = to_e7 ? plain : e7;
    const char* to = to_e7 ? e7 : plain;
    const Value* v = d.find(from);
    if (!v || !v->is_number()) continue;
    const Value conv = to_e7 ? e7_value(v->as_double()) : Value(v->as_double() * 1e-07);
    d.erase(from);
    d.set(to, conv);
  }
}

void path_e7(Value& p, bool to_e7) {
  if (!p.is_dict()) return;
  Dict& d = p.as_dict();
  // Only Lat and Lon are converted; Altitude keeps its form.
  for (auto [plain, e7] : {std::pair{"Lat", "Latitude_E7"}, std::pair{"Lon", "Longitude_E7"}}) {
    const char* from = to_e7 ? plain : e7;
    const char* to = to_e7 ? e7 : plain;
    const Value* v = d.find(from);
    if (!v || !v->is_list()) continue;
    List out;
    out.reserve(v->as_list().size());
    for (const Value& e : v->as_list()) {
      // Non-numbers become null so each list keeps its length and stays aligned with the other
      // lists.
      if (!e.is_number()) {
        out.emplace_back();
        continue;
      }
      if (to_e7) out.push_back(e7_value(e.as_double()));
      else out.emplace_back(e.as_double() * 1e-07);
    }
    d.erase(from);
    d.set(to, Value(std::move(out)));
  }
}

void convert_e7(Dict& data, bool to_e7) {
  for (std::string_view key : {KEY_GATE_A, KEY_GATE_B})
    if (Value* g = data.find(key)) gate_e7(*g, to_e7);
  if (Value* traps = data.find(KEY_TRAPS); traps && traps->is_list())
    for (Value& t : traps->as_list()) gate_e7(t, to_e7);
  if (Value* p = data.find(KEY_TRACK_PATH)) path_e7(*p, to_e7);
}

}  // namespace

// Example: 5000 is local and official, -3 is public, 0 and 4294967295 are in no class.
bool track_id_is_local(std::int64_t id) { return id > 0 && id < 65535; }
bool track_id_is_official(std::int64_t id) { return id >= 4096 && id <= 2147483647LL; }
bool track_id_is_public(std::int64_t id) { return (id >= 2147483648LL && id < 4294967295LL) || id < 0; }
bool track_id_is_valid(std::int64_t id) {
  return track_id_is_local(id) || track_id_is_official(id) || track_id_is_public(id);
}

Dict geogate_to_data(const qGeoGate& gate) {
  // Latitude and longitude are written as they are, without the validity check the other fields
  // get.
  Dict d{{"latitude", gate.lat}, {"longitude", gate.lon}};
  if (gate.name) d.set("name", *gate.name);
  auto put = [&](std::string_view key, std::optional<double> v) {
    if (v && geo::isValidNum(*v)) d.set(key, *v);
  };
  put("altitude", gate.alt);
  put("heading", gate.head);
  put("tolerance_distance", gate.tolerance_dist);
  put("tolerance_heading", gate.tolerance_head);
  put("tolerance_altitude", gate.tolerance_alt);
  return d;
}

std::optional<qGeoGate> geogate_from_data(const Value& data) {
  if (!data.is_dict()) return std::nullopt;
  const auto lat = number_at(data, "latitude");
  const auto lon = number_at(data, "longitude");
  if (!lat || !lon) return std::nullopt;
  // Neither range nor validity is checked here; a missing altitude becomes NaN, a non-text name is
  // ignored.
  qGeoGate g(*lat, *lon, number_at(data, "altitude").value_or(geo::NaN));
  g.head = number_at(data, "heading");
  g.tolerance_dist = number_at(data, "tolerance_distance");
  g.tolerance_head = number_at(data, "tolerance_heading");
  g.tolerance_alt = number_at(data, "tolerance_altitude");
  if (const Value* n = data.get("name"); n && n->is_string()) g.name = n->as_string();
  return g;
}

std::optional<std::string> track_data_problem(const Value& data) {
  if (!data.is_dict()) return std::string("track data is not a mapping");
  // A null id or creator passes, so a track without id is still accepted.
  if (const Value* id = data.get("id"); id && !id->is_null() && !id->is_int())
    return std::string("'id' is not a whole number");
  if (const Value* c = data.get("creator_id"); c && !c->is_null() && !c->is_int())
    return std::string("'creator_id' is not a whole number");
  if (const Value* n = data.get("name"); n && !n->is_null() && !n->is_string())
    return std::string("'name' is not a text");
  for (std::string_view key : {KEY_GATE_A, KEY_GATE_B})
    if (const Value* g = data.get(key))
      if (auto p = gate_problem(*g, key)) return p;
  if (const Value* traps = data.get(KEY_TRAPS); traps && !traps->is_null()) {
    if (!traps->is_list()) return std::string("'traps' is not a list");
    if (traps->as_list().size() > kMaxTraps) return fmt::format("more than {} traps", kMaxTraps);
    for (std::size_t k = 0; k < traps->as_list().size(); ++k) {
      const Value& t = traps->as_list()[k];
      // Unlike gates A and B, a null trap is refused; traps are counted from 1 in messages.
      if (t.is_null()) return fmt::format("trap {} is null", k + 1);
      if (auto p = gate_problem(t, fmt::format("trap {}", k + 1))) return p;
    }
  }
  // Both the current key and the legacy "track" are checked, since track_fix_data later moves the
  // latter.
  for (std::string_view key : {KEY_TRACK_PATH, std::string_view("track")}) {
    const Value* p = data.get(key);
    if (!p || p->is_null()) continue;
    if (!p->is_dict()) return fmt::format("'{}' is not a mapping", key);
    std::optional<std::size_t> len;
    for (std::string_view t : {"Lat", "Lon", "Altitude"}) {
      const Value* v = p->get(t);
      if (!v) continue;
      if (!numeric_list(*v)) return fmt::format("'{}.{}' is not a list of numbers", key, t);
      const std::size_t n = v->as_list().size();
      if (n > kMaxPathPoints) return fmt::format("'{}' has more than {} points", key, kMaxPathPoints);
      // len holds the length of the first list found; example: Lat of 3 and Lon of 2 entries give
      // the length message.
      if (len && *len != n) return fmt::format("the lists of '{}' differ in length", key);
      len = n;
    }
  }
  return std::nullopt;
}

bool qTrack::isValid(bool require_ab) const { return hasData() && hasGateA() && (!require_ab || hasGateB()); }

bool qTrack::isValidFull(bool require_ab) const {
  if (!isValid(require_ab) || !hasName()) return false;
  // Altitude is not checked; the path needs non-empty Lat and Lon of equal length.
  const Dict p = getPath();
  const Value* la = p.find("Lat");
  const Value* lo = p.find("Lon");
  return la && lo && la->is_list() && lo->is_list() && !la->as_list().empty() &&
         la->as_list().size() == lo->as_list().size();
}

Dict qTrack::getData() const {
  Dict d = data_;
  const auto id = getID();
  // A non-integer id such as the text "7" comes out as null.
  d.set("id", id ? Value(*id) : Value());
  return d;
}

void qTrack::setID(std::optional<std::int64_t> id) { data_.set("id", id ? Value(*id) : Value()); }

std::optional<std::int64_t> qTrack::getID() const {
  const Value* v = data_.find("id");
  if (!v || !v->is_int()) return std::nullopt;
  return v->as_int();
}

std::string qTrack::getName() const {
  const Value* v = data_.find("name");
  return v && v->is_string() ? v->as_string() : std::string();
}

std::optional<std::int64_t> qTrack::getCreator() const {
  const Value* v = data_.find("creator_id");
  if (!v || !v->is_int()) return std::nullopt;
  return v->as_int();
}

bool qTrack::hasGate(std::string_view key) const {
  const Value* v = data_.find(key);
  // Only the two keys are looked at, so getGate can still give nullopt when they are not numbers.
  return v && v->is_dict() && v->has("latitude") && v->has("longitude");
}

std::optional<qGeoGate> qTrack::getGate(std::string_view key) const {
  const Value* v = data_.find(key);
  return v ? geogate_from_data(*v) : std::nullopt;
}

void qTrack::setGate(std::string_view key, const std::optional<qGeoGate>& gate) {
  // Clearing writes null instead of erasing the key; hasGate then reports false.
  data_.set(key, gate ? Value(geogate_to_data(*gate)) : Value());
}

bool qTrack::hasTraps() const {
  const Value* v = data_.find(KEY_TRAPS);
  return v && v->is_list();
}

std::vector<qGeoGate> qTrack::getTraps() const {
  std::vector<qGeoGate> out;
  if (!hasTraps()) return out;
  for (const Value& t : data_.find(KEY_TRAPS)->as_list())
    if (auto g = geogate_from_data(t)) out.push_back(*g);
  return out;
}

void qTrack::setTraps(const std::vector<qGeoGate>& traps) {
  List l;
  for (const auto& t : traps) l.emplace_back(geogate_to_data(t));
  data_.set(KEY_TRAPS, Value(std::move(l)));
}

void qTrack::addTrap(const qGeoGate& trap) {
  // A missing or non-list traps value is replaced by an empty list first.
  if (!hasTraps()) data_.set(KEY_TRAPS, Value(List{}));
  data_.find(KEY_TRAPS)->as_list().emplace_back(geogate_to_data(trap));
}

void qTrack::setPath(const std::vector<double>& lat, const std::vector<double>& lon, const std::vector<double>& alt) {
  auto list = [](const std::vector<double>& v) {
    List l;
    for (double x : v) l.emplace_back(x);
    return Value(std::move(l));
  };
  Dict p{{"Lat", list(lat)}, {"Lon", list(lon)}};
  // No length check: the lists are stored as given, Altitude only when not empty.
  if (!alt.empty()) p.set("Altitude", list(alt));
  data_.set(KEY_TRACK_PATH, Value(std::move(p)));
}

Dict qTrack::getPath() const {
  const Value* v = data_.find(KEY_TRACK_PATH);
  return v && v->is_dict() ? v->as_dict() : Dict{};
}

std::size_t qTrack::getPathLength() const {
  const Value* v = data_.find(KEY_TRACK_PATH);
  if (!v || !v->is_dict()) return 0;
  const Value* la = v->get("Lat");
  const Value* lo = v->get("Lon");
  if (!la || !lo || !la->is_list() || !lo->is_list()) return 0;
  // The shorter of Lat and Lon, so index loops over this length stay inside both.
  return std::min(la->as_list().size(), lo->as_list().size());
}

std::vector<double> qTrack::getPathTrace(std::string_view name) const {
  std::vector<double> out;
  const Value* v = data_.find(KEY_TRACK_PATH);
  const Value* t = v ? v->get(name) : nullptr;
  if (!t || !t->is_list()) return out;
  // Non-numbers become NaN so indices match the other lists.
  for (const Value& e : t->as_list()) out.push_back(e.is_number() ? e.as_double() : geo::NaN);
  return out;
}

std::string qTrack::toJSONString() const {
  // Converts a copy, leaving data_ in degrees.
  Dict d = data_;
  convert_e7(d, true);
  return json_dump(Value(std::move(d)), kJsonCompact);
}

std::optional<qTrack> qTrack::fromJSONString(std::string_view text) {
  Value v;
  try {
    v = json_parse(text);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  if (!v.is_dict()) return std::nullopt;
  Dict d = std::move(v.as_dict());
  // Only the JSON syntax and the mapping root are checked; the e7 keys go back to degrees, the
  // rest is kept as read.
  convert_e7(d, false);
  return qTrack(std::move(d));
}

}  // namespace mv::tracks
