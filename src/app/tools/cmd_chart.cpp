// morvane-tool chart FILE GROUP TRACE [--count N] [--mode 0|1|2] [--t-start S] [--t-end S]:
// the chart data of one trace of a .mat data set as JSON {"x": [...], "y": [...]}, reduced as
// the browser's charts get it (x is the group's "Time"). Missing groups or traces give empty
// lists, as chart requests do.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "formats/mat_dataset.hpp"
#include "store/logfile_data.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage = "chart FILE GROUP TRACE [--count N] [--mode 0|1|2] [--t-start S] [--t-end S]";

std::size_t parse_count(const std::string& opt, const std::string& text) {
  const double v = parse_number(text, opt);
  if (v < 0 || v != std::floor(v) || v > 1e9) throw std::runtime_error(fmt::format("{}: not a count: '{}'", opt, text));
  return static_cast<std::size_t>(v);
}

// Values as their shortest float text reads, not the widened double's digits.
nlohmann::json floats(const std::vector<float>& v) {
  nlohmann::json a = nlohmann::json::array();
  for (const float f : v)
    a.push_back(std::isfinite(f) ? nlohmann::json(std::stod(fmt::format("{}", f))) : nlohmann::json());
  return a;
}

int run_chart(const std::vector<std::string>& args) {
  if (args.size() < 3) throw std::runtime_error(std::string("usage: ") + kUsage);
  store::PlotRequest rq;
  rq.group = args[1];
  rq.y_traces = {args[2]};
  rq.x_trace = std::string(data::DEFAULT_TIME_TRACE);
  for (std::size_t i = 3; i < args.size(); i += 2) {
    const std::string& opt = args[i];
    if (i + 1 >= args.size()) throw std::runtime_error(fmt::format("{} needs a value; usage: {}", opt, kUsage));
    const std::string& val = args[i + 1];
    if (opt == "--count") {
      rq.sample_count = parse_count(opt, val);
    } else if (opt == "--mode") {
      if (val != "0" && val != "1" && val != "2") throw std::runtime_error("--mode must be 0, 1 or 2");
      rq.sample_mode = val[0] - '0';
    } else if (opt == "--t-start") {
      rq.t_start = parse_number(val, opt);
    } else if (opt == "--t-end") {
      rq.t_end = parse_number(val, opt);
    } else {
      throw std::runtime_error(fmt::format("unknown option '{}'; usage: {}", opt, kUsage));
    }
  }
  const std::filesystem::path file = args[0];
  if (!std::filesystem::is_regular_file(file)) throw std::runtime_error(fmt::format("no such file: {}", file.string()));
  if (file.extension() != ".mat") throw std::runtime_error("chart reads .mat data sets only");
  mv::syslogger().setLevel(mv::LogLevel::Error);
  const store::LogFileData logdata(formats::mat_read_dataset(file), file.filename().string());
  const store::PlotData pd = logdata.getPlotData(rq);
  nlohmann::json out;
  out["x"] = pd.empty() ? nlohmann::json::array() : floats(pd.x.front());
  out["y"] = pd.empty() ? nlohmann::json::array() : floats(pd.y.front());
  std::puts(out.dump().c_str());
  return 0;
}

const bool kRegistered =
    register_command({"chart", "chart data of one trace of a .mat data set as JSON", kUsage, run_chart});

}  // namespace
}  // namespace mv::tool
