// GPX tracks of logs: a processed log (or several one after the other) written as one GPX track
// with one point per second, and a GPX file imported as a new log of a date folder whose
// groups look like a logger's GPS recording.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"
#include "formats/gpx_xml.hpp"

namespace mv::exports {

// One log of a date folder: (date string, log number).
using LogRef = std::pair<std::string, std::int64_t>;

// The track points of a processed data set: one per whole UTC second covered by "GPS_Time" and
// "GPS_Date" (date taken by nearest value, two-digit years counted from 2000, samples with day,
// month or year 0 left out), with "Lat"/"Lon" of "GPS_Position" and "Altitude" of
// "GPS_Altitude" (when present) interpolated linearly to the log time of that second.
// Empty when the data set has no positions or no valid date and time. The data set is only read.
std::vector<formats::GpxPoint> gpx_get_dictlist_from_data(const data::Type_Data& Data);

// Writes the points with a valid position as one track to filename, prints the document after
// "Created GPX:" and returns it. Throws when the file cannot be written.
std::string gpx_create_fromDictList(std::span<const formats::GpxPoint> points, const std::string& filename);

// The GPX of a data set written to out_path; false (error line) when writing failed.
bool GPX_Create_FromData(const data::Type_Data& Data, const std::string& out_path);

// Loads the processed data set of the log and writes its GPX to out_path, by default
// LOGnn/LOGnn_out.gpx beside it. The written path, or nullopt (console line) when the processed
// file is missing or unreadable or the GPX cannot be written.
std::optional<std::string> GPX_Convert_FromLogfile(std::string_view datestring, std::int64_t lognum,
                                                   std::optional<std::string> out_path = std::nullopt,
                                                   const std::string& path_logfiles = {});

// One GPX whose single segment holds the points of the listed logs one after the other; logs
// without a processed file are left out (console line). nullopt when none could be loaded or
// the file cannot be written.
std::optional<std::string> GPX_Convert_FromMultiLogfile(const std::vector<LogRef>& logs, const std::string& out_path,
                                                        const std::string& path_logfiles = {});

// The data set of a GPX file: "GPX_Data" (Time since the first point, Lat, Lon, Altitude (NaN
// where a point has no elevation), HHMMSS, DDMMYY, Day, Month, Year, Hour, Minutes, Seconds, all
// UTC) and the groups copied from it: "GPS_Position", "GPS_Speed" (from the positions, km/h),
// "GPS_Altitude", "GPS_Time", "GPS_Date". A missing file gives an empty data set (console line).
// Throws formats::GpxError for a malformed file, a point without time, points whose time goes
// backwards, or a file without track points.
data::Type_Data GPX_LoadData(const std::string& path);

// Imports a GPX file as log lognum of the date folder: copies it there as LOGnn.gpx (creating
// the folder), appends "Log{nn}: {comment}" to the folder's notes (default comment: "imported
// from gpx file '{name}'"), and with do_convert stores the data set as LOGnn.mat and the
// process parameters {"comment": comment}; with do_process too, processes the log. True when
// every requested step succeeded; false (error line) otherwise. A missing GPX file does nothing.
bool Import_GPXFile(const std::string& gpx_path, std::string_view datestring, std::int64_t lognum,
                    const std::string& path_logfiles = {}, bool do_convert = true, bool do_process = false,
                    std::optional<std::string> comment = std::nullopt);

}  // namespace mv::exports
