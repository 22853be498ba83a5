/*
 * Turns command-line options into one day of synthetic logger data. parse_args reads flags into
 * Options and validates them; generate_day validates again, creates ROOT/DATE and writes each data
 * log, either directly as v6 or as a v6 file transcoded to an older format. It then writes one
 * event log covering every log, the DBC file or files, and ROOT/truth.json. All logs share one
 * 32-bit millisecond logger clock: the first starts at 3000 ms and each later one starts two
 * minutes after the previous ends. Text outputs are written to a temporary name and renamed into
 * place.
 */
#include "samplegen.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <fstream>

#include <fmt/format.h>

#include "circuit.hpp"
#include "ev_groups.hpp"
#include "legacy_writer.hpp"
#include "log_writer.hpp"
#include "samplegen_dbc.hpp"

namespace mv::samplegen {

namespace {

constexpr double kDeg2Rad = 3.14159265358979323846 / 180.0;

struct Ymd {
  int y, m, d;
};

// The date part of a date string: "YYYY-MM-DD" optionally followed by "_" and free text.
Ymd parse_date(const std::string& date) {
  Ymd r{};
  // Without an underscore, find returns npos and substr keeps the whole string; "2024-06-01_track"
  // gives "2024-06-01".
  const std::string head = date.substr(0, date.find('_'));
  // The length check rejects short forms that sscanf accepts, such as "2024-6-1", and ok() rejects
  // impossible days such as 2024-02-30.
  if (std::sscanf(head.c_str(), "%4d-%2d-%2d", &r.y, &r.m, &r.d) != 3 || head.size() != 10 ||
      !std::chrono::year_month_day{std::chrono::year{r.y}, std::chrono::month{static_cast<unsigned>(r.m)},
                                   std::chrono::day{static_cast<unsigned>(r.d)}}
           .ok())
    throw SamplegenError(fmt::format("--date must be YYYY-MM-DD (optionally followed by _text), got '{}'", date));
  // The date string becomes a folder name under ROOT, so a separator would place the logs
  // elsewhere.
  if (date.find_first_of("/\\") != std::string::npos) throw SamplegenError("--date must not contain a path separator");
  return r;
}

std::int64_t unix_ms(const Ymd& d, int hour, int minute) {
  using namespace std::chrono;
  const sys_days date{year{d.y} / month{static_cast<unsigned>(d.m)} / day{static_cast<unsigned>(d.d)}};
  // sys_days counts days since 1970-01-01 UTC; for 1970-01-02 at 9:30 the result is 86400000 +
  // 34200000 = 120600000.
  return duration_cast<milliseconds>(date.time_since_epoch()).count() + (hour * 3600LL + minute * 60LL) * 1000;
}

// Writes a file next to its final name and renames it into place.
void write_text_atomic(const std::filesystem::path& path, const std::string& text) {
  // The temporary file sits in the same folder, so the rename happens within the same filesystem.
  const auto tmp = path.parent_path() / (path.filename().string() + ".tmp");
  {
    std::ofstream f(tmp, std::ios::binary);
    f << text;
    // A failed write throws before the rename, so the final name never receives partial content.
    // The inner scope closes the stream before renaming.
    if (!f.flush()) throw SamplegenError(fmt::format("cannot write {}", tmp.string()));
  }
  std::filesystem::rename(tmp, path);
}

template <typename T> T number(const std::string& opt, const std::string& s) {
  T v{};
  // The whole string must parse: "12x", "", "-5" for an unsigned type, and out-of-range values all
  // throw.
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size())
    throw SamplegenError(fmt::format("{} needs a number, got '{}'", opt, s));
  return v;
}

// An older-format log: the v6 log is generated into a temporary file and rewritten.
LogOutcome write_legacy_log(const std::filesystem::path& folder, const std::string& file, int version,
                            const LogPlan& sp, const Circuit& circuit) {
  const auto tmp = folder / (file + ".v6.tmp");
  // The truth and events come from the v6 generation; only the file name and sample counts are
  // replaced below by the legacy ones.
  LogOutcome r = write_log(tmp, sp, circuit);
  std::ifstream f(tmp, std::ios::binary);
  const std::vector<std::uint8_t> v6((std::istreambuf_iterator<char>(f)), {});
  f.close();
  std::filesystem::remove(tmp);
  LegacyLog log = transcode_to_legacy(v6, version);
  write_text_atomic(folder / file, log.content);
  r.truth["file"] = file;
  r.truth["samples"] = log.counts;
  return r;
}

// ROOT/../dbc: the DBC folder beside the logfiles root.
std::filesystem::path dbc_folder_beside(const std::filesystem::path& root) {
  std::filesystem::path r = std::filesystem::absolute(root).lexically_normal();
  // A trailing separator leaves an empty filename, so it is dropped first; "/data/logs/" gives
  // "/data/dbc", the same as "/data/logs".
  if (!r.has_filename()) r = r.parent_path();
  return r.parent_path() / "dbc";
}

}  // namespace

// Long enough for the requested laps at the slowest lap-time variation (a lap takes under a
// minute at full pace); the drive stops after the laps, so the log ends soon after them.
static double log_minutes(const Options& o) {
  if (o.laps <= 0) return o.minutes;
  // For 10 laps at 0.2 variation: 11 x 1.2 x 1.25 + 0.5 = 17 minutes. A longer --minutes still
  // wins.
  return std::max(o.minutes, (o.laps + 1) * (1.0 + o.lap_variation) * 1.25 + 0.5);
}

// Called by parse_args and again by generate_day, so Options built without parsing are checked
// too.
void validate(const Options& o) {
  if (o.out.empty()) throw SamplegenError("--out ROOT is required");
  parse_date(o.date);
  if (o.version < 1 || o.version > 6) throw SamplegenError(fmt::format("--version must be 1..6, got {}", o.version));
  if (o.logs < 1 || o.logs > 99) throw SamplegenError("--logs must be 1..99");
  if (!(o.minutes > 0.05 && o.minutes <= 600)) throw SamplegenError("--minutes must be more than 0.05 and at most 600");
  if (!(o.rate_imu >= 25 && o.rate_imu <= 2000)) throw SamplegenError("--rate-imu must be 25..2000 Hz");
  if (o.vehicle != "car" && o.vehicle != "motorcycle") throw SamplegenError("--vehicle must be car or motorcycle");
  if (o.ev && o.version != 6) throw SamplegenError("--ev needs --version 6");
  if (o.laps < 0 || o.laps > 500) throw SamplegenError("--laps must be 0..500");
  if (!(o.lap_variation >= 0 && o.lap_variation <= 0.5)) throw SamplegenError("--lap-variation must be 0..0.5");
  // A lap loss counts as requested when either value is nonzero, and then both must be in range.
  // Because LAP must not exceed --laps, a lap loss needs --laps > 0.
  const bool loss_given = o.loss_lap != 0 || o.loss_seconds != 0;
  for (double a : o.imu_mount_deg)
    if (!(a >= -180 && a <= 180)) throw SamplegenError("--imu-mount angles must be -180..180 degrees");
  if (loss_given && (o.loss_lap < 1 || o.loss_lap > o.laps || !(o.loss_seconds > 0 && o.loss_seconds <= 10)))
    throw SamplegenError("--lap-loss needs LAP within 1..--laps and SECONDS within (0, 10]");
  // An outage counts as requested when either value is nonzero; START 0 with a positive LENGTH
  // starts it at t0.
  const bool outage_given = o.gps_outage_start != 0 || o.gps_outage_length != 0;
  if (outage_given && !(o.gps_outage_start >= 0 && o.gps_outage_length > 0 && o.gps_outage_length <= 600))
    throw SamplegenError("--gps-outage needs START >= 0 and LENGTH within (0, 600] seconds");
  // The logger clock is 32-bit milliseconds: all logs of the day must fit.
  if (o.logs * (log_minutes(o) * 60.0 + 120.0) * 1000.0 > 4.0e9)
    throw SamplegenError("--logs x --minutes exceed the logger clock");
}

Options parse_args(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value, so the value is never read as a flag. A flag given last throws.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw SamplegenError(fmt::format("{} needs a value", a));
      return args[++i];
    };
    if (a == "--out") o.out = value();
    else if (a == "--date") o.date = value();
    else if (a == "--logs") o.logs = number<int>(a, value());
    else if (a == "--minutes") o.minutes = number<double>(a, value());
    else if (a == "--rate-imu") o.rate_imu = number<double>(a, value());
    else if (a == "--seed") o.seed = number<std::uint64_t>(a, value());
    else if (a == "--vehicle") o.vehicle = value();
    else if (a == "--version") o.version = number<int>(a, value());
    else if (a == "--dbc-dir") o.dbc_dir = value();
    else if (a == "--laps") o.laps = number<int>(a, value());
    else if (a == "--ev") o.ev = true;
    else if (a == "--lap-variation") o.lap_variation = number<double>(a, value());
    else if (a == "--lap-loss") {
      const std::string& v = value();
      // The split happens at the first comma, so "3,1.5,2" leaves "1.5,2" for SECONDS, which fails
      // to parse.
      const auto comma = v.find(',');
      if (comma == std::string::npos) throw SamplegenError("--lap-loss needs LAP,SECONDS");
      o.loss_lap = number<int>(a, v.substr(0, comma));
      o.loss_seconds = number<double>(a, v.substr(comma + 1));
    } else if (a == "--gps-outage") {
      const std::string& v = value();
      const auto comma = v.find(',');
      if (comma == std::string::npos) throw SamplegenError("--gps-outage needs START,LENGTH");
      o.gps_outage_start = number<double>(a, v.substr(0, comma));
      o.gps_outage_length = number<double>(a, v.substr(comma + 1));
    } else if (a == "--imu-mount") {
      const std::string& v = value();
      // The second comma is searched for only after a first one was found; any further commas end
      // up in YAW and fail to parse.
      const auto c1 = v.find(','), c2 = c1 == std::string::npos ? c1 : v.find(',', c1 + 1);
      if (c2 == std::string::npos) throw SamplegenError("--imu-mount needs ROLL,PITCH,YAW");
      o.imu_mount_deg[0] = number<double>(a, v.substr(0, c1));
      o.imu_mount_deg[1] = number<double>(a, v.substr(c1 + 1, c2 - c1 - 1));
      o.imu_mount_deg[2] = number<double>(a, v.substr(c2 + 1));
    } else throw SamplegenError(fmt::format("unknown option '{}'", a));
  }
  validate(o);
  return o;
}

nlohmann::json generate_day(const Options& o) {
  validate(o);
  const Ymd ymd = parse_date(o.date);
  const bool moto = o.vehicle == "motorcycle";
  const std::filesystem::path folder = o.out / o.date;
  std::filesystem::create_directories(folder);
  const Circuit circuit(moto ? VehicleLimits{45, 10, 5, 9} : VehicleLimits{38, 9, 3.5, 8});

  // One event log covers every log of the day; the logger clock starts at 0 with it and the
  // data logs share that clock.
  std::vector<std::pair<std::uint32_t, std::string>> events;
  const std::string name = moto ? "Demo Bike" : "Demo Car";
  const std::int32_t device_id = 4711;
  // Only its origin is used. Every per-log plan keeps the same default origin, so the track gate
  // in the config lines matches the logs' start point.
  const LogPlan base{};
  // The config lines are stamped at 100 ms, before the first log opens at 3000 ms.
  for (const std::string& line :
       {fmt::format("cfg.name: {}", name), fmt::format("cfg.id: {}", device_id),
        fmt::format("cfg.DEVICE_ID: {}", device_id), fmt::format("cfg.vehicle_type_is_car: {}", moto ? 0 : 1),
        fmt::format("cfg.vehicle_type_is_motorcycle: {}", moto ? 1 : 0),
        // The logger keeps its mounting angles in radians.
        fmt::format("cfg.MOUNT_ROLL: {:.9f}", o.imu_mount_deg[0] * kDeg2Rad),
        fmt::format("cfg.MOUNT_PITCH: {:.9f}", o.imu_mount_deg[1] * kDeg2Rad),
        fmt::format("cfg.MOUNT_YAW: {:.9f}", o.imu_mount_deg[2] * kDeg2Rad),
        fmt::format("cfg.sampletime_accelgyro: {}", 1000.0 / o.rate_imu),
        fmt::format("cfg.track_gate_a_lat: {:.7f}", base.origin_lat),
        fmt::format("cfg.track_gate_a_lon: {:.7f}", base.origin_lon),
        fmt::format("cfg.track_gate_a_alt: {:.1f}", base.origin_alt), std::string("cfg.track_gate_a_head: 0.0"),
        fmt::format("device.name: {}", name), fmt::format("device.id: {}", device_id)})
    events.emplace_back(100, line);

  nlohmann::json logs = nlohmann::json::array();
  std::uint32_t t0 = 3000;
  for (int n = 1; n <= o.logs; ++n) {
    LogPlan sp;
    sp.lognum = n;
    sp.t0_ms = t0;
    sp.minutes = log_minutes(o);
    sp.laps = o.laps;
    sp.lap_variation = o.lap_variation;
    sp.loss_lap = o.loss_lap;
    sp.loss_seconds = o.loss_seconds;
    sp.gps_outage_start = o.gps_outage_start;
    sp.gps_outage_length = o.gps_outage_length;
    sp.rate_imu = o.rate_imu;
    sp.ev = o.ev;
    sp.motorcycle = moto;
    for (int a = 0; a < 3; ++a) sp.mount_deg[a] = o.imu_mount_deg[a];
    sp.seed = o.seed;
    sp.year = ymd.y;
    sp.month = ymd.m;
    sp.day = ymd.d;
    // Logger ms 0 maps to 09:30 UTC on the given date, so each log's wall clock is that time plus
    // its t0.
    sp.utc_start_ms = unix_ms(ymd, 9, 30) + t0;
    sp.device_id = device_id;
    sp.device_name = name;
    // For example LOG01.qdl for version 6, LOG01.TXT otherwise.
    const std::string file = fmt::format("LOG{:02}.{}", n, o.version == 6 ? "qdl" : "TXT");
    events.emplace_back(t0, fmt::format("storage.logfile.new: {}", file));
    LogOutcome r =
        o.version == 6 ? write_log(folder / file, sp, circuit) : write_legacy_log(folder, file, o.version, sp, circuit);
    events.insert(events.end(), r.events.begin(), r.events.end());
    // The truth end time is in seconds on the logger clock and is rounded to ms: 183.4567 s gives
    // 183457.
    const auto t_end = static_cast<std::uint32_t>(r.truth["t_end"].get<double>() * 1000.0 + 0.5);
    events.emplace_back(t_end + 50, fmt::format("storage.state: closed {}", file));
    logs.push_back(std::move(r.truth));
    t0 = t_end + 120000;  // two minutes between logs
  }

  std::string qel;
  // Lines are written in the order they were appended, without sorting: the config lines first,
  // then each log's open, its events and its close.
  for (const auto& [ms, text] : events) qel += fmt::format("[{}] {}\n", ms, text);
  write_text_atomic(folder / "EventLog01.qel", qel);

  nlohmann::json truth = {
      {"date", o.date},
      {"version", o.version},
      {"vehicle", o.vehicle},
      {"seed", o.seed},
      {"minutes", o.minutes},
      {"rate_imu", o.rate_imu},
      {"eventlog", "EventLog01.qel"},
      {"track",
       {{"lap_length_m", circuit.length()},
        {"origin", {{"lat", base.origin_lat}, {"lon", base.origin_lon}, {"alt", base.origin_alt}}}}},
      {"logs", std::move(logs)},
  };
  if (o.ev) truth["ev"] = true;
  // Without --dbc-dir the DBC files go to ROOT/../dbc.
  write_samplegen_dbc(o.dbc_dir ? *o.dbc_dir : dbc_folder_beside(o.out));
  if (o.ev) write_ev_dbc(o.dbc_dir ? *o.dbc_dir : dbc_folder_beside(o.out));
  // truth.json is written last, after every log and the event log exist; the same JSON is
  // returned.
  write_text_atomic(o.out / "truth.json", truth.dump(4) + "\n");
  return truth;
}

}  // namespace mv::samplegen
