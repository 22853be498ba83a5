// morvane-tool dump FILE [--json]: structure and statistics of a data file (.qdl, .qel, .mat, .db):
// per group and trace the length, first and last sample, minimum and maximum over valid
// numbers (null for text traces).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "formats/datahist_db.hpp"
#include "formats/mat_dataset.hpp"
#include "formats/qdl_load.hpp"
#include "formats/qel_load.hpp"

namespace mv::tool {

namespace {

using ojson = nlohmann::ordered_json;  // NOLINT(readability-identifier-naming): the library's name

// Non-finite doubles become null because JSON has no NaN or infinity; any other kind of Value
// falls back to its repr text.
ojson to_json(const mv::Value& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_double()) return std::isfinite(v.as_double()) ? ojson(v.as_double()) : ojson(nullptr);
  if (v.is_bool()) return v.as_bool();
  if (v.is_string()) return v.as_string();
  if (v.is_null()) return nullptr;
  return mv::repr(v);
}

ojson trace_stats(const mv::data::Type_Trace& t) {
  ojson s;
  const std::size_t n = t.size();
  s["len"] = n;
  // An empty trace gives null for first and last; otherwise the raw sample goes through to_json.
  s["first"] = n ? to_json(t.value(0)) : ojson(nullptr);
  s["last"] = n ? to_json(t.value(n - 1)) : ojson(nullptr);
  // lo and hi start at +inf and -inf, so a trace with no finite number, for example all NaN or a
  // text trace, ends with lo > hi and prints null for min and max.
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  if (t.form() != mv::data::TraceForm::Text)
    for (std::size_t i = 0; i < n; ++i) {
      const double x = t.number(i);
      if (std::isfinite(x)) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    }
  s["min"] = lo <= hi ? ojson(lo) : ojson(nullptr);
  s["max"] = lo <= hi ? ojson(hi) : ojson(nullptr);
  return s;
}

mv::data::Type_Data load_any(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  // The format is chosen by the exact extension text, so "LOG01.MAT" throws here.
  if (ext == ".qdl") return mv::formats::load_qdl(file);
  if (ext == ".qel") return mv::formats::load_qel(file);  // one group per event tag
  if (ext == ".mat") return mv::formats::mat_read_dataset(file);
  if (ext == ".db") return mv::formats::read_dbdata(file);
  throw std::runtime_error(fmt::format("cannot dump '{}' files yet", ext));
}

int run_dump(const std::vector<std::string>& args) {
  // Accepts exactly FILE or FILE --json; the flag must come second.
  if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--json"))
    throw std::runtime_error("usage: dump FILE [--json]");
  const std::filesystem::path file = args[0];
  if (!std::filesystem::is_regular_file(file)) throw std::runtime_error(fmt::format("no such file: {}", file.string()));
  mv::syslogger().setLevel(mv::LogLevel::Error);  // damage lines of a raw log are not the output
  const mv::data::Type_Data data = load_any(file);
  // ordered_json keeps the groups and traces in the data's iteration order, so the text and JSON
  // forms list them alike.
  ojson groups = ojson::object();
  for (const auto& [gname, group] : data) {
    ojson g = ojson::object();
    for (const auto& [tname, trace] : group) g[tname] = trace_stats(trace);
    groups[gname] = std::move(g);
  }
  if (args.size() == 2) {
    std::puts(ojson{{"groups", groups}}.dump().c_str());
    return 0;
  }
  // The text form prints the same JSON values, so nulls print as null and strings keep their
  // quotes.
  for (const auto& [gname, g] : groups.items()) {
    std::printf("%s\n", gname.c_str());
    for (const auto& [tname, s] : g.items())
      std::printf("  %-24s len=%s first=%s last=%s min=%s max=%s\n", tname.c_str(), s["len"].dump().c_str(),
                  s["first"].dump().c_str(), s["last"].dump().c_str(), s["min"].dump().c_str(),
                  s["max"].dump().c_str());
  }
  return 0;
}

// register_command runs during this file's static initialisation, before main.
const bool kRegistered = register_command(
    {"dump", "structure and statistics of a data file (.qdl, .qel, .mat, .db)", "dump FILE [--json]", run_dump});

}  // namespace
}  // namespace mv::tool
