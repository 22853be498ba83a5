// morvane-tool laps ROOT DATE LOGNUM [--track ID | --gate LAT,LON [--gate-b LAT,LON]]: the laps
// of a processed log as JSON, against a stored track, given gates, or (neither given) the
// gates of the log's process parameters.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/json.hpp"
#include "core/num_cast.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "logfiles/logfile.hpp"
#include "tracks/course_laps.hpp"
#include "tracks/tracks_manager.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage = "laps ROOT DATE LOGNUM [--track ID [--store FILE] | --gate LAT,LON [--gate-b LAT,LON]]";

// Splits at the first comma and parses both halves as whole numbers: "48.1,11.5" gives the pair
// [48.1, 11.5]. A second comma makes the longitude half fail in parse_number. tracks::gate_latlon
// then turns the pair into a position and yields nothing when it lies out of range.
geo::LatLon parse_gate(const std::string& text, std::string_view what) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) throw std::runtime_error(fmt::format("{} must be LAT,LON", what));
  List pair{parse_number(std::string_view(text).substr(0, comma), what),
            parse_number(std::string_view(text).substr(comma + 1), what)};
  auto ll = tracks::gate_latlon(Value(std::move(pair)));
  if (!ll) throw std::runtime_error(fmt::format("{} lies outside -90..90 / -180..180", what));
  return *ll;
}

// Builds a Course from exactly one source (a stored track, gates given on the command line, or the
// log's process parameters), checks that the processed data has GPS positions, and prints the laps
// as JSON once the console is back.
int run_laps(const std::vector<std::string>& args) {
  const LogCommandArgs a = parse_log_command(args, {"track", "store", "gate", "gate-b"}, kUsage);
  if (a.lognums.size() != 1) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  // Gives a pointer to the option's value or nullptr, so one lookup serves both as the presence
  // test and as the read.
  const auto option = [&](const char* k) {
    auto it = a.options.find(k);
    return it == a.options.end() ? nullptr : &it->second;
  };
  // Conflicting options are refused before any log is opened.
  if (option("track") && option("gate")) throw std::runtime_error("give either --track or --gate");
  if (option("gate-b") && !option("gate")) throw std::runtime_error("--gate-b needs --gate");
  syslogger().setLevel(LogLevel::Warning);
  List laps;
  {
    ConsoleSilenced quiet;
    logfiles::LogFile log(a.date, a.lognums.front(), std::nullopt, a.root);
    if (!log.exits()) throw std::runtime_error(fmt::format("no log {} in {}", a.lognums.front(), a.date));
    tracks::Course course;
    if (const std::string* id = option("track")) {
      // The id first goes through the general number parser, so only a finite number reaches
      // checked_int.
      const auto given = checked_int<std::int64_t>(parse_number(*id, "--track"));
      if (!given) throw std::runtime_error(fmt::format("--track: '{}' is no track id", *id));
      const std::int64_t track_id = *given;
      // --store overrides the default, which is the tracks file name inside the absolute data
      // folder.
      const std::filesystem::path store =
          option("store") ? std::filesystem::path(*option("store"))
                          : std::filesystem::absolute(PATH().DIR_DATA) / tracks::TracksManager::kFileName;
      if (!std::filesystem::exists(store)) throw std::runtime_error(fmt::format("no tracks store {}", store.string()));
      tracks::TracksManager tm(store);
      const auto track = tm.getTrack_byID(track_id);
      // Gate A is required; gate B and the traps are taken only when the track has them.
      if (!track || !track->hasGateA()) throw std::runtime_error(fmt::format("no track {} with a gate A", track_id));
      course.a = track->getGateA()->latlon();
      if (auto b = track->getGateB()) course.b = b->latlon();
      for (const auto& t : track->getTraps()) course.traps.push_back(t.latlon());
    } else if (const std::string* g = option("gate")) {
      course.a = parse_gate(*g, "--gate");
      if (const std::string* gb = option("gate-b")) course.b = parse_gate(*gb, "--gate-b");
    } else {
      // Fallback: the gates stored under maneuver_gate_a and maneuver_gate_b in the process
      // parameters. A missing or null gate B leaves the course with gate A only.
      const store::Type_Meta meta = log.get_ProcessParam().get_meta();
      const Value* ga = meta.find("maneuver_gate_a");
      const auto gate_a = ga ? tracks::gate_latlon(*ga) : std::nullopt;
      if (!gate_a) throw std::runtime_error("the log's process parameters hold no gate A; give --gate or --track");
      course.a = *gate_a;
      if (const Value* gb = meta.find("maneuver_gate_b"); gb && !gb->is_null()) course.b = tracks::gate_latlon(*gb);
    }
    // Only the processed data set is used, with no fall back to the converted one.
    auto lfd = log.getLogData(true);
    auto data = lfd ? lfd->getData() : nullptr;
    const tracks::PositionTraces pos;
    // The position group and its lat and lon traces are checked here, so find_course_laps is only
    // reached with positions present.
    const data::Type_Group* grp = data ? data->find(pos.group) : nullptr;
    if (!grp || !grp->contains(pos.lat) || !grp->contains(pos.lon))
      throw std::runtime_error(fmt::format("log {} of {} has no processed GPS positions", a.lognums.front(), a.date));
    laps = tracks::laps_to_list(tracks::find_course_laps(*data, course, pos));
  }
  // Printed after the quiet scope has ended, so the JSON reaches standard output.
  std::fputs((json_dump(Value(std::move(laps))) + "\n").c_str(), stdout);
  return 0;
}

const bool kRegistered = register_command(
    {"laps", "the laps of a processed log as JSON",
     std::string(kUsage) +
         "\n  prints [{\"lap\", \"t_start\", \"t_end\", \"time\", \"sectors\"?}] with times in seconds on the log's"
         "\n  Time axis; without --track or --gate the gates of the log's process parameters are used",
     run_laps});

}  // namespace

}  // namespace mv::tool
