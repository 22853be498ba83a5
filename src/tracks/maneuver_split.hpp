// Cutting a data set into segments: laps by trigger samples, the manoeuvre segments named by a
// log's process parameters ("maneuver_type", gates, time span), and the laps of a track.
#pragma once

#include <string_view>
#include <vector>

#include "core/value.hpp"
#include "data/type_data.hpp"
#include "tracks/lap_finder.hpp"
#include "tracks/track.hpp"

namespace mv::tracks {

// Consecutive pairs of the times whose trigger value is 1.
TimeSegments FindLaps_byTrigger(data::Type_Data& Data, std::string_view GROUP = "Trigger",
                                std::string_view TRACE = "Trigger", std::string_view TIME = "Time");
TimeSegments getSegments_RoundCourse_Trigger(data::Type_Data& Data);

// The segments of the manoeuvre the parameters describe (before cutting).
TimeSegments Maneuver_findSegments(data::Type_Data& Data, const Dict& params);
// One data set per segment, each with a "Progress" trace and its time starting at 0.
std::vector<data::Type_Data> Maneuver_splitData(const data::Type_Data& Data, const Dict& params);

// Segments of the track's A-to-B course, or laps of its closed course.
TimeSegments track_find_laps(const qTrack& track, data::Type_Data& Data);
std::vector<data::Type_Data> track_extract_laps(const qTrack& track, const data::Type_Data& Data);

}  // namespace mv::tracks
