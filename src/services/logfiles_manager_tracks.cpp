// The logfiles manager's track commands: "tracks_list", "track_save", "track_delete" on the
// tracks store, and "log_laps", the laps of a processed log against a stored track or the
// gates of the log's process parameters.
#include <filesystem>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/topic_vocabulary.hpp"
#include "services/logfiles_manager_params.hpp"
#include "services/logfiles_manager_service.hpp"
#include "tracks/course_laps.hpp"
#include "tracks/sqlite_db.hpp"
#include "tracks/track.hpp"

namespace mv {

namespace fs = std::filesystem;

namespace {

// Throws lfm::BadParam, naming the key, when the key is missing, not an integer, or rejected by
// track_id_is_valid.
std::int64_t track_id_param(const Value& d, std::string_view key) {
  const Value* v = d.get(key);
  if (!v || !v->is_int() || !tracks::track_id_is_valid(v->as_int()))
    throw lfm::BadParam(fmt::format("'{}' must be a track id", key));
  return v->as_int();
}

// Dereferences gate A without checking it, so callers must first make sure hasGateA() is true.
// Gate B is optional, and traps are copied in the track's order.
tracks::Course course_of(const tracks::qTrack& t) {
  tracks::Course c;
  c.a = t.getGateA()->latlon();
  if (auto b = t.getGateB()) c.b = b->latlon();
  for (const auto& trap : t.getTraps()) c.traps.push_back(trap.latlon());
  return c;
}

}  // namespace

// Any failure to create the directory is swallowed through the error_code. The store then opens
// its file inside that directory.
tracks::TracksManager& ThreadModule_LogfilesManager::tracks_manager() {
  if (!tracks_) {
    const fs::path dir = fs::absolute(PATH().DIR_DATA);
    std::error_code ec;
    fs::create_directories(dir, ec);
    tracks_ = std::make_unique<tracks::TracksManager>(dir / tracks::TracksManager::kFileName);
  }
  return *tracks_;
}

// The course comes from the stored track when track_id is present and not null, and from the gates
// in the log's process parameters otherwise. track_id appears in the answer only in the first
// case.
void ThreadModule_LogfilesManager::cmd_log_laps(const Request& rq) {
  const std::string date = lfm::datestring(rq.data, KEY_DATESTRING);
  const std::int64_t lognum = lfm::lognum(rq.data, KEY_LOGNUM);
  auto log = LogfileMan->getLogfile(date, lognum);
  if (!log) return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, fmt::format("there is no log {}#{}", date, lognum)}});

  tracks::Course course;
  Dict content;
  if (const Value* id = rq.data.get(KEY_TRACK_ID); id && !id->is_null()) {
    const std::int64_t track_id = track_id_param(rq.data, KEY_TRACK_ID);
    const auto track = tracks_manager().getTrack_byID(track_id);
    if (!track) return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, fmt::format("there is no track {}", track_id)}});
    if (!track->hasGateA())
      return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, fmt::format("track {} has no gate A", track_id)}});
    course = course_of(*track);
    content.set(KEY_TRACK_ID, track_id);
  } else {
    // If gate B is present but gate_latlon yields nothing, course.b is left empty and laps are
    // found with gate A alone.
    const store::Type_Meta meta = log->get_ProcessParam().get_meta();
    const Value* a = meta.find("maneuver_gate_a");
    const auto gate_a = a ? tracks::gate_latlon(*a) : std::nullopt;
    if (!gate_a) return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, "the log's process parameters hold no gate A"}});
    course.a = *gate_a;
    if (const Value* b = meta.find("maneuver_gate_b"); b && !b->is_null()) course.b = tracks::gate_latlon(*b);
  }

  auto lfd = log->getLogData(true);
  auto data = lfd ? lfd->getData() : nullptr;
  const tracks::PositionTraces pos;
  const data::Type_Group* g = data ? data->find(pos.group) : nullptr;
  // Lap finding needs latitude, longitude and the default time trace in the position group, so the
  // answer is an error if any of them is missing.
  if (!g || !g->contains(pos.lat) || !g->contains(pos.lon) || !g->contains(data::DEFAULT_TIME_TRACE))
    return answer(rq, RESULT_ERROR,
                  Dict{{KEY_MSG, fmt::format("log {}#{} has no processed GPS positions", date, lognum)}});
  content.set(KEY_LAPS, Value(tracks::laps_to_list(tracks::find_course_laps(*data, course, pos))));
  content.set(KEY_DATESTRING, date);
  content.set(KEY_LOGNUM, lognum);
  answer(rq, RESULT_OK, Value(std::move(content)));
}

// An id whose track can no longer be read is skipped without a message, so the list can be shorter
// than the id list.
void ThreadModule_LogfilesManager::cmd_tracks_list(const Request& rq) {
  auto& tm = tracks_manager();
  List out;
  for (std::int64_t id : tm.getAllTrackIDs())
    if (auto t = tm.getTrack_byID(id)) out.emplace_back(t->getData());
  answer(rq, RESULT_OK, Dict{{SUBTOPIC_TRACKS, Value(std::move(out))}});
}

// The checks run in order: the data's shape, then a valid id, then gate A. Only SqliteError from
// the store is turned into an error answer.
void ThreadModule_LogfilesManager::cmd_track_save(const Request& rq) {
  const Value& data = rq.data[KEY_TRACK];
  if (auto problem = tracks::track_data_problem(data))
    return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, fmt::format("the track is refused: {}", *problem)}});
  tracks::qTrack track(data.as_dict());
  if (!track.getID() || !tracks::track_id_is_valid(*track.getID()))
    return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, "the track needs a valid id"}});
  if (!track.hasGateA()) return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, "the track needs gate A"}});
  try {
    tracks_manager().updateTrack(track);
  } catch (const tracks::SqliteError& e) {
    return answer(rq, RESULT_ERROR, Dict{{KEY_MSG, fmt::format("the track was not saved: {}", e.what())}});
  }
  answer(rq, RESULT_OK, Dict{{KEY_TRACK_ID, *track.getID()}});
}

// n is the count that deleteTrack returns. An unknown id still answers ok, with a count of 0.
void ThreadModule_LogfilesManager::cmd_track_delete(const Request& rq) {
  const std::int64_t id = track_id_param(rq.data, KEY_TRACK_ID);
  const std::size_t n = tracks_manager().deleteTrack(id);
  answer(rq, RESULT_OK, Dict{{KEY_TRACK_ID, id}, {KEY_DELETED, static_cast<std::int64_t>(n)}});
}

}  // namespace mv
