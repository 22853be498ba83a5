// Process_Basic and the loop-timing analysis of the logger's processor cores.
#include "processing/process_basic.hpp"

#include <filesystem>
#include <vector>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/group_select.hpp"

namespace mv::processing {

// The order matters. Parameters embedded in "Meta" are read before those of the event log, and
// event-log values that are found overwrite them through meta.set. No log path is passed to
// AnalyseModuleTiming, so its data rate uses a volume of 0.
void Process_Basic(Type_Data& Data, Type_Meta& meta) {
  AnalyseModuleTiming(Data);
  Process_Basic_DataMeta(Data, meta);
  Process_Basic_Eventlog(Data, meta);
  Process_Basic_MLX(Data, meta);
  Process_Basic_Extract_NAV(Data, meta);
  Process_Basic_UnpackGroups(Data, meta);
}

void Process_Basic_MLX(Type_Data& Data, Type_Meta& /*meta*/) {
  const Type_Group* g = Data.find("MLX_Temp");
  // Without the sensor id the rows cannot be split, so the group is left as it is.
  if (!g || !g->contains("SensorID")) return;
  // Parts named by the sensor number: "Temp_Obj_0", "Temp_Amb_0", "Temp_Obj_1", ...
  data::Group_SplitMerge_ByTraceValue(Data, "MLX_Temp", "SensorID");
}

void AnalyseModuleTiming(Type_Data& Data, const std::string& path_logfile) {
  if (!Data.contains("DEBUG_W0")) return;
  double volume = 0;
  // The volume is the size of the sibling file whose last three characters are replaced by "TXT",
  // for example "x.DAT" becomes "x.TXT". Any file-system error leaves the volume at 0.
  if (path_logfile.size() >= 3) {
    const std::string txt = path_logfile.substr(0, path_logfile.size() - 3) + "TXT";
    std::error_code ec;
    const auto size = std::filesystem::file_size(txt, ec);
    if (!ec) volume = static_cast<double>(size);
  }
  const double duration = data::Group_Duration(Data, "DEBUG_W0").value_or(0);
  // Whole seconds feed the hours and minutes. For example, 3725.4 s gives 3725/3600 = 1 h,
  // (3725/60)%60 = 2 min and 3725.4 - 3720 = 5.4 s.
  const auto secs = clamped_int<long long>(duration);
  console_line(fmt::format("Log duration: {}h {}min {}s", secs / 3600, (secs / 60) % 60,
                           // NOLINTNEXTLINE(bugprone-integer-division): the seconds past whole minutes
                           duration - static_cast<double>(secs / 60 * 60)));
  // A zero or NaN duration ends here, before either division by duration.
  if (!(duration > 0)) return;
  console_line(fmt::format("Data rate: {:.3f} kB/s", volume / (1024 * duration)));

  for (const auto& [group, core] : {std::pair{"DEBUG_W0", "Core0"}, std::pair{"DEBUG_W1", "Core1"}}) {
    Type_Group* g = Data.find(group);
    if (!g) continue;
    const std::size_t n = data::Group_Length(*g);
    std::vector<std::string> names;
    for (const auto& [name, t] : *g)
      if (name != "Time" && name != "DT_Loop" && !name.starts_with("T_") && t.is_numeric()) names.push_back(name);

    std::vector<double> loop(n, 0.0);
    std::vector<std::pair<std::string, double>> totals;
    double total = 0;
    for (const auto& name : names) {
      std::vector<double> dt = g->find(name)->to_doubles();
      // Each module trace is padded or cut to the group length; padded samples are 0 and add
      // nothing to the sums.
      dt.resize(n);
      std::vector<double> sum(n);
      double acc = 0;
      for (std::size_t i = 0; i < n; ++i) {
        loop[i] += dt[i];
        acc += dt[i];
        sum[i] = acc;
      }
      totals.emplace_back(name, acc);
      total += acc;
      // Milliseconds to seconds.
      for (double& x : dt) x *= 0.001;
      for (double& x : sum) x *= 0.001;
      g->set(name, Type_Trace(std::move(dt)));
      // The cumulative trace is named "T_" plus the name without its first three characters, for
      // example "DT_Nav" becomes "T_Nav". Names of three or fewer characters all map to "T_".
      g->set("T_" + (name.size() > 3 ? name.substr(3) : std::string()), Type_Trace(std::move(sum)));
    }
    for (double& x : loop) x *= 0.001;
    // DT_Loop is the sum of all module times per sample, converted to seconds like the other
    // traces.
    g->set("DT_Loop", Type_Trace(std::move(loop)));

    // The totals are still in milliseconds, so dividing by the duration gives ms per second of
    // log. The percentages are shares of the core total, or 0 when that total is 0.
    console_line(fmt::format("{}: load {:.2f} ms/s", core, total / duration));
    for (const auto& [name, t] : totals)
      console_line(fmt::format("  {}: {:.1f} % {:.2f} ms/s", name, total > 0 ? 100.0 * t / total : 0.0, t / duration));
  }
}

}  // namespace mv::processing
