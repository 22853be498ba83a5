/*
 * Turns tracks into files and back. A file is named from the id and a tag made from the name, and
 * holds only the name, the positions and headings of gates A and B and the path, all in degrees;
 * the id survives only in the file name. Loading parses, checks with track_data_problem, then
 * repairs older forms with track_fix_data; the folder functions list matching files in sorted
 * order and load each, logging refusals.
 */
#include "tracks/track_files.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/syslog.hpp"

namespace mv::tracks {

namespace fs = std::filesystem;

namespace {

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// Lower-cases ASCII and the three umlauts (UTF-8).
std::string lower(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte 0xC3 and its next byte form one two-byte character; raising the second byte by
    // 0x20 gives the small form of the three listed capitals, other pairs are copied.
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char n = static_cast<unsigned char>(s[i + 1]);
      out += static_cast<char>(c);
      out += static_cast<char>(n == 0x84 || n == 0x96 || n == 0x9C ? n + 0x20 : n);  // Ä Ö Ü
      ++i;
      continue;
    }
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  }
  return out;
}

bool is_float_number(const Value* v) { return v && v->is_number(); }

}  // namespace

std::string track_getTag_fromTrackName(std::string_view name) {
  // Example: "  Big Loop-2 " trims to "Big Loop-2", lowers to "big loop-2" and ends as
  // "big_loop_2".
  const std::string s = lower(trim(name));
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Two-byte characters other than the four spelled out are dropped whole.
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char n = static_cast<unsigned char>(s[i + 1]);
      if (n == 0xA4) out += "ae";
      else if (n == 0xBC) out += "ue";
      else if (n == 0xB6) out += "oe";
      else if (n == 0x9F) out += "ss";
      ++i;
      continue;
    }
    if (c == ' ' || c == '-') out += '_';
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += static_cast<char>(c);
    else if (c >= 0x80) {
      // Skip the continuation bytes of any other multi-byte character.
      while (i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

std::string track_getFilename_forTrack(const qTrack& track) {
  const auto id = track.getID();
  // A track without id gets "track_None"; id 12 with name "Big Loop" gives
  // "track_12_big_loop.json".
  std::string name = fmt::format("track_{}", id ? fmt::format("{}", *id) : std::string("None"));
  if (track.hasName()) name += "_" + track_getTag_fromTrackName(track.getName());
  return name + ".json";
}

// 11 is the length of "track_" plus ".json".
bool is_track_filename(std::string_view f) { return f.size() >= 11 && f.starts_with("track_") && f.ends_with(".json"); }

Dict track_file_data(const qTrack& track) {
  // Id, creator, traps, tolerances and gate altitudes are not kept; numbers are copied as they
  // are, without the e7 form.
  const Dict& d = track.data();
  Dict out;
  if (const Value* n = d.find("name"); n && n->is_string()) out.set("name", *n);
  for (std::string_view key : {KEY_GATE_A, KEY_GATE_B}) {
    const Value* g = d.find(key);
    if (!g || !g->is_dict()) continue;
    Dict gate;
    for (std::string_view k : {"latitude", "longitude", "heading"})
      if (const Value* v = g->get(k); is_float_number(v)) gate.set(k, *v);
    out.set(key, Value(std::move(gate)));
  }
  if (const Value* p = d.find(KEY_TRACK_PATH); p && p->is_dict()) {
    Dict path;
    for (std::string_view k : {"Lat", "Lon", "Altitude"})
      if (const Value* v = p->get(k); v && v->is_list()) path.set(k, *v);
    out.set(KEY_TRACK_PATH, Value(std::move(path)));
  }
  return out;
}

bool track_fix_data(qTrack& track) {
  Dict d = track.data();
  bool changed = false;
  if (Value* n = d.find("name"); n && n->is_string()) {
    const std::string t = trim(n->as_string());
    if (t != n->as_string()) {
      *n = t;
      changed = true;
    }
  }
  // The legacy path is always removed; it is moved only when "track_path" is still missing,
  // otherwise dropped.
  if (const Value* legacy = d.find("track")) {
    Value path = *legacy;
    d.erase("track");
    if (!d.contains(KEY_TRACK_PATH)) d.set(KEY_TRACK_PATH, std::move(path));
    changed = true;
  }
  // Works on a copy and replaces the track only on a change.
  if (changed) track = qTrack(std::move(d));
  return changed;
}

bool track_store(const qTrack& track, const fs::path& folder, bool overwrite) {
  const fs::path file = folder / track_getFilename_forTrack(track);
  std::error_code ec;
  // When the existence check fails with an error it counts as not existing.
  if (!overwrite && fs::exists(file, ec)) {
    LogW(fmt::format("Warning qTrack.store: Track File {} already exists", file.string()));
    return false;
  }
  fs::create_directories(folder, ec);
  try {
    json_store_file(file, Value(track_file_data(track)));
  } catch (const std::exception& e) {
    LogE(fmt::format("qTrack.store: {}", e.what()));
    return false;
  }
  return true;
}

TrackLoad track_load(const fs::path& file) {
  TrackLoad res;
  Value v;
  try {
    v = json_load_file(file);
  } catch (const std::exception& e) {
    res.error = fmt::format("Track file {} is not readable JSON: {}", file.string(), e.what());
    return res;
  }
  // Checked before as_dict, which then always sees a mapping; the repair is not written back to
  // the file.
  if (auto problem = track_data_problem(v)) {
    res.error = fmt::format("Track file {} is refused: {}", file.string(), *problem);
    return res;
  }
  qTrack t(std::move(v.as_dict()));
  res.fixed = track_fix_data(t);
  res.track = std::move(t);
  return res;
}

std::vector<fs::path> track_files(const fs::path& folder, bool subfolders) {
  std::error_code ec;
  std::vector<fs::path> files;
  auto consider = [&](const fs::directory_entry& e) {
    // Only regular files with a track file name are kept; sorting makes the load order follow the
    // paths.
    if (e.is_regular_file(ec) && is_track_filename(e.path().filename().string())) files.push_back(e.path());
  };
  if (subfolders) {
    // Iteration stops at the first error without a message.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      consider(*it);
  } else {
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      consider(*it);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<qTrack> track_load_logged(const fs::path& file) {
  TrackLoad r = track_load(file);
  if (!r.track) {
    LogW(r.error);
    return std::nullopt;
  }
  Log(fmt::format("Found Track {}", file.string()));
  return std::move(r.track);
}

std::vector<qTrack> load_tracks(const fs::path& folder, bool subfolders) {
  std::vector<qTrack> out;
  for (const auto& f : track_files(folder, subfolders))
    if (auto t = track_load_logged(f)) out.push_back(std::move(*t));
  return out;
}

}  // namespace mv::tracks
