// GPX tracks: the XML codec (times, round trip, untrusted documents), the export of processed
// data sets (one point per whole UTC second at the position of that second), the import
// mapping and the import of a GPX file as a log, and a generated log exported and imported again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "core/json.hpp"
#include "core/syslog.hpp"
#include "expect_arrays.hpp"
#include "exports/gpx_export.hpp"
#include "formats/gpx_xml.hpp"
#include "geo/geodesy.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "store/notes.hpp"
#include "unit/core/test_util.hpp"

namespace mv::exports {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;
using formats::gpx_parse_time;
using formats::GpxError;
using formats::GpxPoint;

// Quiet NaN stands for a missing elevation in GpxPoint and for empty samples in expected arrays.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 2023-03-05T00:00:00Z in ms.
constexpr std::int64_t kDay = 1677974400000;

std::string gpx_doc(const std::string& body, const std::string& head = "") {
  return "<?xml version=\"1.0\"?>\n" + head + "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
         body + "</gpx>\n";
}

// An empty time leaves out the time element, which is how tests build untimed points; each point
// ends with a newline, so successive points sit on successive lines.
std::string trkpt(double lat, double lon, const std::string& time, std::optional<double> ele = std::nullopt) {
  std::string s = fmt::format("<trkpt lat=\"{}\" lon=\"{}\">", lat, lon);
  if (ele) s += fmt::format("<ele>{}</ele>", *ele);
  if (!time.empty()) s += "<time>" + time + "</time>";
  return s + "</trkpt>\n";
}

// Throws with the group and trace names when either is missing, so a failing test names it instead
// of dereferencing null; the returned reference points into d, which must outlive it.
const std::vector<double>& f64(const Type_Data& d, std::string_view g, std::string_view t) {
  const Type_Group* grp = d.find(g);
  if (!grp || !grp->find(t)) throw std::runtime_error(fmt::format("missing {}.{}", g, t));
  return grp->find(t)->f64();
}

// Returns the GpxError message, or a marker when nothing was thrown; other exceptions escape and
// fail the test. Callers search the text with find, so the marker never matches an expected
// message.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const GpxError& e) {
    return e.what();
  }
  return "(no error)";
}

// ---------------------------------------------------------------------------------------------
// Codec

TEST(GpxTime, ParsesIso8601AndRejectsWhatIsNot) {
  // Expected milliseconds since the epoch, or nullopt for rejected text. 10:20:30 is 37230 s after
  // midnight; offsets are subtracted, so 00:30+02 is 22:30 the day before, kDay minus 1.5 h;
  // fractions round to the millisecond, so .1234 gives 123 and .9996 carries into the next second.
  const struct {
    const char* text;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"2023-03-05T10:20:30Z", kDay + 37230000},
      {" 2023-03-05T10:20:30Z\n", kDay + 37230000},
      {"2023-03-05T10:20:30", kDay + 37230000},  // no zone: UTC
      {"2023-03-05T10:20:30.5Z", kDay + 37230500},
      {"2023-03-05T10:20:30.1234Z", kDay + 37230123},
      {"2023-03-05T10:20:30.9996Z", kDay + 37231000},  // rounds into the next second
      {"2023-03-05T11:20:30+01:00", kDay + 37230000},
      {"2023-03-05T08:50:30-0130", kDay + 37230000},
      {"2023-03-05T00:30:00+02", kDay - 5400000},  // the day before in UTC
      {"2024-02-29T00:00:00Z", 1709164800000},
      {"1969-12-31T23:59:59.999Z", -1},
      {"2023-02-29T00:00:00Z", std::nullopt},
      {"2023-13-01T00:00:00Z", std::nullopt},
      {"2023-03-05T24:00:00Z", std::nullopt},
      {"2023-03-05T10:60:00Z", std::nullopt},
      {"2023-03-05T10:20Z", std::nullopt},
      {"2023-03-05T10:20:30.Z", std::nullopt},
      {"2023-03-05T10:20:30Zjunk", std::nullopt},
      {"2023-03-05T10:20:30+1", std::nullopt},
      {"23-03-05T10:20:30Z", std::nullopt},
      {"", std::nullopt},
  };
  // Comparing optionals checks both whether the text was accepted and the value.
  for (const auto& c : cases) EXPECT_EQ(gpx_parse_time(c.text), c.ms) << c.text;
}

TEST(GpxTime, FormatsWholeSecondsPlainAndMillisecondsWhenPresent) {
  EXPECT_EQ(formats::gpx_format_time(kDay + 37230000), "2023-03-05T10:20:30Z");
  EXPECT_EQ(formats::gpx_format_time(kDay + 37230250), "2023-03-05T10:20:30.250Z");
  EXPECT_EQ(formats::gpx_format_time(-1), "1969-12-31T23:59:59.999Z");
  // Round trip at zero, one millisecond past a day, and the last millisecond of year 9999; one
  // millisecond more must throw instead of writing a time.
  for (std::int64_t ms : {std::int64_t{0}, kDay + 1, std::int64_t{253402300799999}})
    EXPECT_EQ(gpx_parse_time(formats::gpx_format_time(ms)), ms);
  EXPECT_THROW(formats::gpx_format_time(253402300800000), GpxError);  // year 10000
}

TEST(GpxCodec, WrittenPointsReadBackUnchanged) {
  std::vector<GpxPoint> pts;
  // Fields are lat, lon, ele and the optional time_ms.
  pts.push_back({48.123456789, 11.987654321, 512.25, kDay + 1000});
  pts.push_back({-33.000000001, -70.5, kNaN, kDay + 2250});  // no elevation, milliseconds
  pts.push_back({90.0, -180.0, -12.5, std::nullopt});        // extremes, no time
  const std::string doc = formats::gpx_write_string(pts);
  // 2250 ms is written with three fraction digits after the second.
  EXPECT_NE(doc.find("<time>2023-03-05T00:00:02.250Z</time>"), std::string::npos);
  EXPECT_EQ(doc.find("<ele>nan"), std::string::npos);

  // The reader needs a time on every point: read the two timed ones.
  const auto back = formats::gpx_read(formats::gpx_write_string(std::span(pts).first(2)));
  ASSERT_EQ(back.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // The 1e-12 degree tolerance means coordinates are written with enough digits to keep nine
    // decimals.
    EXPECT_NEAR(back[i].lat, pts[i].lat, 1e-12);
    EXPECT_NEAR(back[i].lon, pts[i].lon, 1e-12);
    EXPECT_EQ(back[i].time_ms, pts[i].time_ms);
  }
  EXPECT_DOUBLE_EQ(back[0].ele, 512.25);
  EXPECT_TRUE(std::isnan(back[1].ele));
  // Reading all three points fails on the untimed third one, and the message gives its index and
  // line.
  EXPECT_NE(error_of([&] { formats::gpx_read(doc); }).find("track point 3 (line"), std::string::npos);

  // Latitude 91 is out of range, so the writer throws rather than write it.
  const std::vector<GpxPoint> bad{{91.0, 0.0, kNaN, std::nullopt}};
  EXPECT_THROW(formats::gpx_write_string(bad), GpxError);
}

TEST(GpxCodec, ReadsEveryTrackAndSegmentInFileOrder) {
  // The document mixes what the reader must skip (metadata, a waypoint, a route point, extensions
  // in a foreign namespace) with track points in every accepted shape: CDATA time, padded
  // attribute and element text, a second segment, and a second track whose elements carry a prefix
  // bound to the GPX namespace.
  const std::string doc = gpx_doc(
      "<metadata><name>x</name></metadata>\n"
      "<wpt lat=\"1\" lon=\"1\"><time>2023-03-05T00:00:00Z</time></wpt>\n"
      "<trk><name>a</name><trkseg>" +
      trkpt(1, 2, "2023-03-05T00:00:01Z", 10) + trkpt(1.5, 2.5, "2023-03-05T00:00:02Z") + "</trkseg><trkseg>" +
      trkpt(2, 3, "<![CDATA[2023-03-05T00:00:03Z]]>") +
      "<trkpt lat=\" +2.5 \" lon=\"3.5\"><ele> 7 </ele><time>\n 2023-03-05T00:00:04Z\n</time>"
      "<extensions><x:speed xmlns:x=\"urn:x\">3</x:speed></extensions></trkpt>"
      "</trkseg></trk>\n"
      "<rte><rtept lat=\"9\" lon=\"9\"><time>2023-03-05T00:00:09Z</time></rtept></rte>\n"
      "<g:trk xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trkseg>" +
      "<g:trkpt lat=\"3\" lon=\"4\"><g:time>2023-03-05T00:00:05Z</g:time></g:trkpt></g:trkseg></g:trk>\n");
  const auto pts = formats::gpx_read(doc);
  // Only the five track points count; the waypoint and route point are ignored even though they
  // carry times.
  ASSERT_EQ(pts.size(), 5u);
  const double lat[] = {1, 1.5, 2, 2.5, 3};
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(pts[i].lat, lat[i]);
    // Times kDay + 1 s to kDay + 5 s in order show that file order is kept across segments and
    // tracks.
    EXPECT_EQ(pts[i].time_ms, kDay + 1000 * static_cast<std::int64_t>(i + 1));
  }
  EXPECT_EQ(pts[0].ele, 10);
  // The second point has no ele and reads as NaN; the padded ' 7 ' of the fourth is trimmed before
  // parsing.
  EXPECT_TRUE(std::isnan(pts[1].ele));
  EXPECT_EQ(pts[3].ele, 7);
}

TEST(GpxCodec, MalformedDocumentsGiveAnErrorNamingTheProblem) {
  const std::string t = "2023-03-05T00:00:01Z";
  std::string deep;
  // Eighty nested elements, past the 64 levels named in the expected message.
  for (int i = 0; i < 80; ++i) deep += "<e>";
  for (int i = 0; i < 80; ++i) deep += "</e>";
  const struct {
    std::string doc;
    const char* message;
  } cases[] = {
      {"", "No document element found"},
      {"not xml at all", "No document element found"},
      {"<gpx><trk></gpx>", "not well-formed XML at line 1"},
      {"<kml></kml>", "root element is <kml>"},
      {gpx_doc("<trk><trkseg>\n" + trkpt(1, 2, "") + "</trkseg></trk>"), "track point 1 (line 4) has no time"},
      {gpx_doc("<trk><trkseg>" + trkpt(1, 2, t) + trkpt(1, 2, "yesterday") + "</trkseg></trk>"),
       "track point 2 (line 4) has a time 'yesterday' that is not an ISO 8601"},
      {gpx_doc("<trk><trkseg><trkpt lon=\"2\"><time>" + t + "</time></trkpt></trkseg></trk>"),
       "has no attribute \"lat\""},
      {gpx_doc("<trk><trkseg>" + trkpt(95, 2, t) + "</trkseg></trk>"), "invalid \"lat\" '95'"},
      {gpx_doc("<trk><trkseg><trkpt lat=\"+-5\" lon=\"2\"><time>" + t + "</time></trkpt></trkseg></trk>"),
       "invalid \"lat\" '+-5'"},
      {gpx_doc("<trk><trkseg><trkpt lat=\"1\" lon=\"nan\"><time>" + t + "</time></trkpt></trkseg></trk>"),
       "invalid \"lon\" 'nan'"},
      {gpx_doc("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>high</ele><time>" + t + "</time></trkpt></trkseg></trk>"),
       "elevation 'high' that is not a number"},
      {gpx_doc("<extensions>" + deep + "</extensions>"), "nested deeper than 64 levels"},
  };
  // A case passes when the message contains the expected fragment; on failure the read runs again
  // to print the actual message.
  for (const auto& c : cases)
    EXPECT_NE(error_of([&] { formats::gpx_read(c.doc); }).find(c.message), std::string::npos)
        << c.message << " <- " << error_of([&] { formats::gpx_read(c.doc); });
}

TEST(GpxCodec, DoctypeEntitiesAreNeverExpanded) {
  // The DOCTYPE declares an internal entity t, an external entity x, and an entity a made of eight
  // references to t.
  const std::string head =
      "<!DOCTYPE gpx [\n<!ENTITY t \"2023-03-05T00:00:01Z\">\n<!ENTITY x SYSTEM \"file:///etc/passwd\">\n"
      "<!ENTITY a \"&t;&t;&t;&t;&t;&t;&t;&t;\">]>\n";
  // An external entity in a field the reader ignores: read, never fetched.
  const auto pts = formats::gpx_read(gpx_doc(
      "<metadata><desc>&x;</desc></metadata><trk><trkseg>" + trkpt(1, 2, "2023-03-05T00:00:01Z") + "</trkseg></trk>",
      head));
  // The point still reads, so the DOCTYPE alone does not fail the document.
  ASSERT_EQ(pts.size(), 1u);
  // An internal entity where a value is needed stays a reference, so the point is rejected.
  EXPECT_NE(error_of([&] {
              // The message quotes the raw '&t;', which shows the reference was not replaced by
              // its text.
              formats::gpx_read(gpx_doc("<trk><trkseg>" + trkpt(1, 2, "&t;") + "</trkseg></trk>", head));
            }).find("time '&t;'"),
            std::string::npos);
}

TEST(GpxCodec, FilesOverTheLimitOrMissingAreErrors) {
  test::TempDir dir;
  const fs::path big = dir.path / "big.gpx";
  { std::ofstream(big).put('<'); }
  fs::resize_file(big, formats::GPX_MAX_BYTES + 1);  // sparse: no disk space used
  // The size check fails the file before parsing, so its content never matters.
  EXPECT_NE(error_of([&] { formats::gpx_read_file(big); }).find("more than the limit"), std::string::npos);
  EXPECT_NE(error_of([&] { formats::gpx_read_file(dir.path / "none.gpx"); }).find("not a readable file"),
            std::string::npos);
  // A directory gets the same error as a missing path.
  EXPECT_NE(error_of([&] { formats::gpx_read_file(dir.path); }).find("not a readable file"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Export

// 60 s of a logger recording: positions and time at 10 Hz, date at 1 Hz with the two-digit year
// 23, altitude at 1 Hz. UTC = 2023-03-05 09:30:00.370 + Time. The date holds day 0 for the
// date samples at 20 s to 29 s.
Type_Data logger_data() {
  Type_Data d;
  std::vector<double> t, lat, lon, h, m, s, ms;
  // 601 samples from 0 s to 60 s at 0.1 s steps.
  for (int i = 0; i <= 600; ++i) {
    const double x = i * 0.1;
    t.push_back(x);
    lat.push_back(48.0 + 1e-5 * x);
    lon.push_back(11.0 - 2e-5 * x);
    // Milliseconds since midnight, rounded so float noise cannot drop a millisecond: x = 0 gives
    // 34200370, which the splits below make 9 h, 30 min, 0 s and 370 ms.
    const auto day_ms = static_cast<std::int64_t>(std::llround((34200.37 + x) * 1000));
    h.push_back(static_cast<double>(day_ms / 3600000));
    m.push_back(static_cast<double>(day_ms / 60000 % 60));
    s.push_back(static_cast<double>(day_ms / 1000 % 60));
    ms.push_back(static_cast<double>(day_ms % 1000));
  }
  d["GPS_Position"].set("Time", Type_Trace(t));
  d["GPS_Position"].set("Lat", Type_Trace(lat));
  d["GPS_Position"].set("Lon", Type_Trace(lon));
  d["GPS_Time"].set("Time", Type_Trace(t));
  d["GPS_Time"].set("Hour", Type_Trace(h));
  d["GPS_Time"].set("Minutes", Type_Trace(m));
  d["GPS_Time"].set("Seconds", Type_Trace(s));
  d["GPS_Time"].set("Milliseconds", Type_Trace(ms));
  std::vector<double> t1, day, month, year, alt;
  // 61 samples at whole seconds 0 to 60.
  for (int i = 0; i <= 60; ++i) {
    t1.push_back(i);
    day.push_back(i >= 20 && i <= 29 ? 0 : 5);
    month.push_back(3);
    year.push_back(23);
    // Altitude is linear in time, so its value at any log time t is 100 + 2t.
    alt.push_back(100.0 + 2.0 * i);
  }
  d["GPS_Date"].set("Time", Type_Trace(t1));
  d["GPS_Date"].set("Day", Type_Trace(day));
  d["GPS_Date"].set("Month", Type_Trace(month));
  d["GPS_Date"].set("Year", Type_Trace(year));
  d["GPS_Altitude"].set("Time", Type_Trace(t1));
  d["GPS_Altitude"].set("Altitude", Type_Trace(alt));
  return d;
}

TEST(GpxExport, OnePointPerWholeUtcSecondAtThePositionOfThatSecond) {
  const Type_Data d = logger_data();
  const auto pts = gpx_get_dictlist_from_data(d);
  // 09:30:01 ... 09:31:00 are covered; the ten seconds whose nearest sample has day 0 are left out.
  std::vector<int> expected_k;
  // Second k is 09:30:01 + k, at log time k + 0.63; the last, 09:31:00, lies at 59.63, while
  // 09:30:00 and 09:31:01 fall outside the log. For k = 19 to 28 the log times 19.63 to 28.63 are
  // nearest to date samples 20 to 29, which hold day 0.
  for (int k = 0; k < 60; ++k)
    if (k < 19 || k > 28) expected_k.push_back(k);
  ASSERT_EQ(pts.size(), expected_k.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const int k = expected_k[i];
    const double t = k + 0.63;  // log time of 09:30:01 + k
    // 34201 s after midnight is 09:30:01.
    EXPECT_EQ(pts[i].time_ms, kDay + (34201 + k) * 1000LL) << k;
    // Positions are linear in log time, so the point must equal the value at k + 0.63 up to
    // rounding.
    EXPECT_NEAR(pts[i].lat, 48.0 + 1e-5 * t, 1e-12) << k;
    EXPECT_NEAR(pts[i].lon, 11.0 - 2e-5 * t, 1e-12) << k;
    EXPECT_NEAR(pts[i].ele, 100.0 + 2.0 * t, 1e-9) << k;
  }
  EXPECT_EQ(formats::gpx_format_time(*pts.front().time_ms), "2023-03-05T09:30:01Z");
}

TEST(GpxExport, NoPointsWithoutPositionsOrDateAndNoElevationWithoutAltitude) {
  Type_Data d = logger_data();
  // Without altitude, points keep a NaN elevation and the written file has no ele element.
  d.erase("GPS_Altitude");
  const auto pts = gpx_get_dictlist_from_data(d);
  ASSERT_FALSE(pts.empty());
  EXPECT_TRUE(std::isnan(pts.front().ele));
  EXPECT_EQ(formats::gpx_write_string(pts).find("<ele>"), std::string::npos);

  // Without dates or without positions no point can be formed.
  Type_Data no_date = d;
  no_date.erase("GPS_Date");
  EXPECT_TRUE(gpx_get_dictlist_from_data(no_date).empty());
  Type_Data no_pos = d;
  no_pos.erase("GPS_Position");
  EXPECT_TRUE(gpx_get_dictlist_from_data(no_pos).empty());

  test::TempDir dir;
  const std::string out = (dir.path / "empty.gpx").string();
  // An empty point list still writes a file that reads back empty.
  EXPECT_TRUE(GPX_Create_FromData(no_pos, out));
  EXPECT_TRUE(formats::gpx_read_file(out).empty());
  // A path inside a missing folder gives false.
  EXPECT_FALSE(GPX_Create_FromData(d, (dir.path / "missing" / "x.gpx").string()));
}

// ---------------------------------------------------------------------------------------------
// Import

TEST(GpxImport, TwoTracksBecomeOneLogWithTheStandardGroups) {
  test::TempDir dir;
  const fs::path file = dir.path / "in.gpx";
  // Two tracks crossing midnight into a new year; the third time carries +01:00, so it is
  // 00:00:00.5 UTC, and the last two points have no elevation.
  test::write_file(file, gpx_doc("<trk><trkseg>" + trkpt(48.0, 11.0, "2023-12-31T23:59:58Z", 500) +
                                 trkpt(48.0001, 11.0, "2023-12-31T23:59:59Z", 501) + "</trkseg></trk>\n<trk><trkseg>" +
                                 trkpt(48.0002, 11.0, "2024-01-01T01:00:00.5+01:00") +
                                 trkpt(48.0003, 11.0, "2024-01-01T00:00:01.5Z") + "</trkseg></trk>"));
  // The raw GPX group comes first, then the standard GPS groups, in this order.
  const Type_Data d = GPX_LoadData(file.string());
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"GPX_Data", "GPS_Position", "GPS_Speed", "GPS_Altitude", "GPS_Time",
                                                "GPS_Date"}));
  // Time is seconds after the first point: 0, 1, then 2.5 and 3.5 across the half-second times.
  test::expect_same(f64(d, "GPX_Data", "Time"), {0, 1, 2.5, 3.5}, "Time");
  test::expect_same(f64(d, "GPS_Altitude", "Altitude"), {500, 501, kNaN, kNaN}, "Altitude");
  // HHMMSS keeps the fractional second, so 00:00:00.5 becomes 0.5.
  test::expect_same(f64(d, "GPS_Time", "HHMMSS"), {235958, 235959, 0.5, 1.5}, "HHMMSS");
  test::expect_same(f64(d, "GPS_Time", "Hour"), {23, 23, 0, 0}, "Hour");
  test::expect_same(f64(d, "GPS_Time", "Minutes"), {59, 59, 0, 0}, "Minutes");
  test::expect_same(f64(d, "GPS_Time", "Seconds"), {58, 59, 0.5, 1.5}, "Seconds");
  // DDMMYY is a number, so 01.01.24 loses its leading zero and reads 10124; Year holds all four
  // digits.
  test::expect_same(f64(d, "GPS_Date", "DDMMYY"), {311223, 311223, 10124, 10124}, "DDMMYY");
  test::expect_same(f64(d, "GPS_Date", "Year"), {2023, 2023, 2024, 2024}, "Year");
  test::expect_same(f64(d, "GPS_Date", "Day"), {31, 31, 1, 1}, "Day");
  test::expect_same(f64(d, "GPS_Date", "Month"), {12, 12, 1, 1}, "Month");
  test::expect_same(f64(d, "GPS_Position", "Lat"), {48.0, 48.0001, 48.0002, 48.0003}, "Lat");
  // 0.0001 degree of latitude is about 11.1 m: 11.1 m/s (median of 11.1, 11.1, 7.4) in km/h.
  const auto& v = f64(d, "GPS_Speed", "Velocity");
  ASSERT_EQ(v.size(), 4u);
  EXPECT_NEAR(v[1], 11.1 * 3.6, 0.2);
  // Only Time, Lat and Lon are in the position group, in that order.
  EXPECT_EQ(d.find("GPS_Position")->keys(), (std::vector<std::string>{"Time", "Lat", "Lon"}));
}

TEST(GpxImport, BadTimesFailTheLoad) {
  test::TempDir dir;
  const fs::path file = dir.path / "in.gpx";
  // The second point is one second earlier than the first, and the error names it by index and
  // time.
  test::write_file(file, gpx_doc("<trk><trkseg>" + trkpt(48, 11, "2023-03-05T10:00:05Z") +
                                 trkpt(48, 11, "2023-03-05T10:00:04Z") + "</trkseg></trk>"));
  EXPECT_NE(error_of([&] { GPX_LoadData(file.string()); }).find("track point 2 (2023-03-05T10:00:04Z) is earlier"),
            std::string::npos);
  test::write_file(file, gpx_doc("<trk><trkseg></trkseg></trk>"));
  EXPECT_NE(error_of([&] { GPX_LoadData(file.string()); }).find("holds no track points"), std::string::npos);
  // A missing file gives empty data, not an exception, unlike gpx_read_file.
  EXPECT_TRUE(GPX_LoadData((dir.path / "none.gpx").string()).empty());
}

TEST(GpxImport, ExportOfAnImportedTrackGivesBackItsPoints) {
  std::vector<GpxPoint> pts;
  for (int i = 0; i < 30; ++i)
    pts.push_back(
        {47.5 + 1e-4 * std::sin(i * 0.3), 8.25 + 1e-4 * i, 400.0 + 0.5 * i, kDay + 86399000LL - 10000 + i * 1000});
  test::TempDir dir;
  const std::string file = (dir.path / "t.gpx").string();
  formats::gpx_write_file(file, pts);
  // Every imported point lies on a whole second, so the export must give back each one with its
  // time and values.
  const auto back = gpx_get_dictlist_from_data(GPX_LoadData(file));
  ASSERT_EQ(back.size(), pts.size());  // across midnight
  for (std::size_t i = 0; i < pts.size(); ++i) {
    EXPECT_EQ(back[i].time_ms, pts[i].time_ms);
    EXPECT_NEAR(back[i].lat, pts[i].lat, 1e-9);
    EXPECT_NEAR(back[i].lon, pts[i].lon, 1e-9);
    EXPECT_NEAR(back[i].ele, pts[i].ele, 1e-9);
  }
}

TEST(GpxImport, ImportCreatesTheLogAndAFailedOneKeepsCopyAndNote) {
  test::TempDir dir;
  const std::string root = (dir.path / "logfiles").string();
  const fs::path src = dir.path / "ride.gpx";
  test::write_file(src, gpx_doc("<trk><trkseg>" + trkpt(48, 11, "2023-03-05T10:00:00Z", 1) +
                                trkpt(48.001, 11, "2023-03-05T10:00:10Z", 2) + "</trkseg></trk>"));

  // Arguments are the source, the date folder name, the log number 5 and the root.
  ASSERT_TRUE(Import_GPXFile(src.string(), "2023-03-05", 5, root));
  const fs::path day = fs::path(root) / "2023-03-05";
  // The source is copied byte for byte as LOG05.gpx in the date folder.
  EXPECT_EQ(test::read_file(day / "LOG05.gpx"), test::read_file(src));
  // The day's notes gain a line naming the log and the source file name.
  EXPECT_EQ(store::LoadContent("2023-03-05", root), "\nLog05: imported from gpx file 'ride.gpx'\n");
  const Type_Data d = store::load_mat((day / "LOG05.mat").string());
  EXPECT_TRUE(d.contains("GPX_Data"));
  // Stored Time is relative to the first point; the two points are 10 s apart.
  test::expect_same(f64(d, "GPS_Position", "Time"), {0, 10}, "stored Time");
  EXPECT_EQ(json_parse(test::read_file(day / "LOG05" / "process_param.json")).get("comment")->as_string(),
            "imported from gpx file 'ride.gpx'");

  // Importing the stored copy again with a comment, without conversion.
  ASSERT_TRUE(Import_GPXFile((day / "LOG05.gpx").string(), "2023-03-05", 5, root, false, false, "again"));
  // Importing the stored copy onto itself leaves its bytes unchanged.
  EXPECT_EQ(test::read_file(day / "LOG05.gpx"), test::read_file(src));

  const fs::path bad = dir.path / "bad.gpx";
  test::write_file(bad, gpx_doc("<trk><trkseg>" + trkpt(48, 11, "") + "</trkseg></trk>"));
  // The untimed point fails conversion after the copy and the note are written, so LOG06.gpx
  // exists and LOG06.mat does not.
  EXPECT_FALSE(Import_GPXFile(bad.string(), "2023-03-05", 6, root, true, true));
  EXPECT_TRUE(fs::exists(day / "LOG06.gpx"));
  EXPECT_FALSE(fs::exists(day / "LOG06.mat"));
  EXPECT_NE(store::LoadContent("2023-03-05", root).find("Log06: imported from gpx file 'bad.gpx'"), std::string::npos);

  // A missing source fails before the day folder is created.
  EXPECT_FALSE(Import_GPXFile((dir.path / "none.gpx").string(), "2023-03-06", 1, root));
  EXPECT_FALSE(fs::exists(fs::path(root) / "2023-03-06"));
  // A date containing '..' is refused, and nothing appears beside the root.
  EXPECT_FALSE(Import_GPXFile(src.string(), "../2023-03-07", 1, root));
  EXPECT_FALSE(fs::exists(dir.path / "2023-03-07"));
}

// ---------------------------------------------------------------------------------------------
// A generated, converted and processed log

TEST(GpxSampleLog, ExportSitsOnTheLoggedPositionsAndReimportKeepsTheDistance) {
  test::TempDir dir;
  // Two logs of two minutes each, IMU at 50 Hz, with the fixed seed 5.
  samplegen::Options o;
  o.out = dir.path / "logfiles";
  o.logs = 2;
  o.minutes = 2;
  o.rate_imu = 50;
  o.seed = 5;
  const auto truth = samplegen::generate_day(o);
  const std::string root = o.out.string();
  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (dir.path / "dbc").string();
  for (int n : {1, 2}) {
    // Each raw log is converted, then processed with the default config, before any export.
    ASSERT_TRUE(convert::ReadLogfile(o.out / o.date / fmt::format("LOG{:02}.qdl", n), {}, ro).has_value());
    ASSERT_TRUE(processing::Process_DateNum(o.date, n, processing::PROCESS_CFG_DEFAULT, {}, root).has_value());
  }

  const auto out = GPX_Convert_FromLogfile(o.date, 1, std::nullopt, root);
  ASSERT_TRUE(out.has_value());
  // The single-log export goes into the log's folder as LOG01_out.gpx.
  EXPECT_EQ(fs::path(*out), o.out / o.date / "LOG01" / "LOG01_out.gpx");
  const auto pts = formats::gpx_read_file(*out);
  ASSERT_GT(pts.size(), 100u);

  // The logged GPS samples fall on whole seconds: each point must sit exactly on the position
  // logged at its second.
  const Type_Data d = store::load_mat((o.out / o.date / "LOG01" / "LOG01_out.mat").string());
  const auto &h = f64(d, "GPS_Time", "Hour"), &mi = f64(d, "GPS_Time", "Minutes"), &s = f64(d, "GPS_Time", "Seconds"),
             &ms = f64(d, "GPS_Time", "Milliseconds"), &lat = f64(d, "GPS_Position", "Lat"),
             &lon = f64(d, "GPS_Position", "Lon");
  std::map<std::int64_t, std::size_t> at_second;
  // Maps each second of day to the index of the sample logged exactly on it, the one with zero
  // milliseconds.
  for (std::size_t i = 0; i < h.size(); ++i) {
    if (ms[i] == 0) at_second[static_cast<std::int64_t>(h[i] * 3600 + mi[i] * 60 + s[i])] = i;
  }
  // UTC midnight of the first log's day, by integer division of its start in ms.
  const std::int64_t midnight = truth["logs"][0]["utc_start_ms"].get<std::int64_t>() / 86400000 * 86400000;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    if (k > 0) {
      // Exported points are exactly one second apart.
      EXPECT_EQ(*pts[k].time_ms - *pts[k - 1].time_ms, 1000) << k;
    }
    // Milliseconds since midnight divided by 1000 give the second of day used as key.
    const auto it = at_second.find((*pts[k].time_ms - midnight) / 1000);
    ASSERT_NE(it, at_second.end()) << k;
    EXPECT_NEAR(pts[k].lat, lat[it->second], 1e-9) << k;
    EXPECT_NEAR(pts[k].lon, lon[it->second], 1e-9) << k;
  }

  // Both logs in one file, one after the other.
  const std::string both = (dir.path / "both.gpx").string();
  // Log 9 does not exist and is skipped; the call still returns the path written.
  ASSERT_EQ(GPX_Convert_FromMultiLogfile({{o.date, 1}, {o.date, 2}, {o.date, 9}}, both, root), both);
  const auto pts2 = formats::gpx_read_file(both);
  EXPECT_GT(pts2.size(), 2 * pts.size() - 5);
  // The first log fills the leading points exactly as the single export did.
  EXPECT_EQ(pts2[pts.size() - 1].time_ms, pts.back().time_ms);
  EXPECT_GT(*pts2[pts.size()].time_ms, *pts.back().time_ms + 60000);  // two minutes between the logs
  // With only the missing log 9, both exports return nullopt.
  EXPECT_FALSE(GPX_Convert_FromMultiLogfile({{o.date, 9}}, both, root).has_value());
  EXPECT_FALSE(GPX_Convert_FromLogfile(o.date, 9, std::nullopt, root).has_value());

  // The exported track imported and processed as a new log covers the distance driven.
  ASSERT_TRUE(Import_GPXFile(*out, o.date, 11, root, true, true));
  // Processing the import writes LOG11_out.mat like any converted log.
  const Type_Data re = store::load_mat((o.out / o.date / "LOG11" / "LOG11_out.mat").string());
  const double driven = truth["logs"][0]["distance_m"].get<double>();
  // The last cumulative distance must lie within 1 % of the generated truth.
  EXPECT_NEAR(f64(re, "GPS_Speed", "Distance").back(), driven, 0.01 * driven);
}

}  // namespace
}  // namespace mv::exports
