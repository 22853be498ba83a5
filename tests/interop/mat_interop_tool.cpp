// Helper for the MAT interoperability tests: "write PATH" stores the reference data set,
// "read PATH" prints what we load from a file as JSON (per trace: kind and samples).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/json.hpp"
#include "data/type_data.hpp"
#include "formats/mat_dataset.hpp"

using namespace mv;
using data::Type_Trace;

// Holds the data set that "write" stores. It has one group with a trace of each form (double,
// int64, single, logical, text) and a 31-character trace name. Other groups have a dot or a blank
// in their names, there is text with non-ASCII bytes, trailing blanks and an empty string, and one
// group has no traces, so a round trip through another reader meets each case.
static data::Type_Data reference() {
  data::Type_Data d;
  auto& g = d["GPS_Speed"];
  g.set("Time", Type_Trace(std::vector<double>{0.0, 0.1, 0.2}));
  g.set("Speed_kmh", Type_Trace(std::vector<double>{1.5, -2.25, 1e300}));
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so it shows whether int64
  // samples pass through a double on the way.
  g.set("Count", Type_Trace(std::vector<std::int64_t>{1, -2, 9007199254740993}));
  g.set("Single", Type_Trace(std::vector<float>{0.5f, 1.5f, 2.5f}));
  g.set("Valid", Type_Trace::logical({1, 0, 1}));
  g.set("Text", Type_Trace(std::vector<std::string>{"a", "abc", "Grüße €"}));
  g.set("abcdefghijklmnopqrstuvwxyz01234", Type_Trace(std::vector<double>{1, 2, 3}));
  d["bat.volt"].set("bat.volt", Type_Trace(std::vector<double>{12.0}));
  d["with blank"].set("a b", Type_Trace(std::vector<double>{7}));
  d["Notes"].set("Ascii", Type_Trace(std::vector<std::string>{"start", "lap 1  ", ""}));
  // operator[] alone creates the group with no traces.
  d["Empty"];
  return d;
}

// Gives the kind name of the trace form and its samples. int64 samples go out as decimal strings,
// because a JSON reader taking numbers as doubles would round values beyond 2^53.
static Value trace_json(const Type_Trace& t) {
  Dict out;
  // Stays empty if the form matches none of the cases below.
  const char* kind = "";
  List samples;
  switch (t.form()) {
    case data::TraceForm::F64: kind = "double"; break;
    case data::TraceForm::I64: kind = "int64"; break;
    case data::TraceForm::F32: kind = "single"; break;
    case data::TraceForm::Logical: kind = "logical"; break;
    case data::TraceForm::Text: kind = "text"; break;
    case data::TraceForm::Mixed: kind = "mixed"; break;
  }
  for (std::size_t i = 0; i < t.size(); ++i) {
    Value v = t.value(i);
    if (t.form() == data::TraceForm::I64) v = Value(std::to_string(v.as_int()));  // exact in JSON
    samples.push_back(v);
  }
  out.set("kind", Value(kind));
  out.set("values", Value(std::move(samples)));
  return Value(std::move(out));
}

int main(int argc, char** argv) {
  // Any other argument count exits with 2 without touching a file, and every first argument other
  // than "write" is handled as a read.
  if (argc != 3) return 2;
  try {
    if (std::strcmp(argv[1], "write") == 0) {
      formats::mat_write_dataset(argv[2], reference());
      return 0;
    }
    // The reader's exceptions reach the catch below, which prints the message and exits with 1.
    data::Type_Data d = formats::mat_read_dataset(argv[2]);
    Dict groups;
    for (const auto& [gname, g] : d) {
      Dict traces;
      for (const auto& [tname, t] : g) traces.set(tname, trace_json(t));
      groups.set(gname, Value(std::move(traces)));
    }
    std::puts(json_dump(Value(std::move(groups))).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
