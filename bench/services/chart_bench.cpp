// In-process side of the chart benchmark (bench/web/chart_bench.sh):
//   write ROOT DATE LOGNUM N      writes ROOT/DATE/LOGnn.mat holding one group "Bench" of N
//                                 samples ("Time" every 1 ms and "Value"), both doubles
//   plot ROOT DATE LOGNUM COUNT REPS
//                                 selects the log as the logfile service does (LogFile, load),
//                                 then times REPS getPlotData calls of the service's chart
//                                 request (group "Bench", y "Value", x "Time", COUNT points,
//                                 interpolating) and prints {"median_s", "p95_s", "min_s", "points",
//                                 "load_s", "info_s"} (the last two: the selection's load and info record)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/syslog.hpp"
#include "logfiles/logfile.hpp"
#include "store/datafile.hpp"
#include "store/plot_data.hpp"

namespace {

using Clock = std::chrono::steady_clock;

int write_log(const std::string& root, const std::string& date, int lognum, std::size_t n) {
  std::vector<double> t(n), v(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = 0.001 * static_cast<double>(i);
    v[i] = std::sin(0.7 * t[i]) + 0.1 * std::cos(13.0 * t[i]);
  }
  mv::data::Type_Data d;
  d["Bench"].set("Time", mv::data::Type_Trace(std::move(t)));
  d["Bench"].set("Value", mv::data::Type_Trace(std::move(v)));
  const auto folder = std::filesystem::path(root) / date;
  std::filesystem::create_directories(folder);
  char name[32];
  std::snprintf(name, sizeof name, "LOG%02d.mat", lognum);
  mv::store::store_mat(d, (folder / name).string());
  return 0;
}

int plot(const std::string& root, const std::string& date, int lognum, std::size_t count, int reps) {
  const auto l0 = Clock::now();
  mv::logfiles::LogFile lf(date, lognum, std::nullopt, root);
  if (!lf.exits()) return 1;
  lf.load();
  const double load_s = std::chrono::duration<double>(Clock::now() - l0).count();
  const auto i0 = Clock::now();
  (void)lf.get_info();
  const double info_s = std::chrono::duration<double>(Clock::now() - i0).count();
  auto ld = lf.getLogData(false);
  if (!ld) return 1;
  mv::store::PlotRequest rq;
  rq.group = "Bench";
  rq.x_trace = "Time";
  rq.y_traces = {"Value"};
  rq.sample_count = count;
  rq.sample_mode = mv::store::SAMPLE_MODE_INTERPOLATE;
  std::size_t points = 0;
  std::vector<double> s;
  for (int i = 0; i < reps + 5; ++i) {  // the first five warm the caches and are not counted
    const auto t0 = Clock::now();
    const auto pd = ld->getPlotData(rq);
    const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
    points = pd.y.empty() ? 0 : pd.y.front().size();
    if (i >= 5) s.push_back(dt);
  }
  std::sort(s.begin(), s.end());
  const auto at = [&](double q) {
    return s[std::min(s.size() - 1, static_cast<std::size_t>(q * static_cast<double>(s.size())))];
  };
  std::printf(
      "{\"median_s\": %.9f, \"p95_s\": %.9f, \"min_s\": %.9f, \"points\": %zu, \"load_s\": %.6f, \"info_s\": %.6f}\n",
      at(0.5), at(0.95), s.front(), points, load_s, info_s);
  return points == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  mv::syslogger().setLevel(mv::LogLevel::Error);
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 5 && a[0] == "write") return write_log(a[1], a[2], std::atoi(a[3].c_str()), std::stoull(a[4]));
  if (a.size() == 6 && a[0] == "plot")
    return plot(a[1], a[2], std::atoi(a[3].c_str()), std::stoull(a[4]), std::atoi(a[5].c_str()));
  std::fprintf(stderr, "usage: %s write ROOT DATE LOGNUM N | plot ROOT DATE LOGNUM COUNT REPS\n", argv[0]);
  return 2;
}
