// Bookkeeping steps: delta-time traces and removal of temporary and empty groups.
#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "data/trace_arith.hpp"
#include "processing/process_basic.hpp"

namespace mv::processing {

void Process_Debug(Type_Data& Data, Type_Meta& /*meta*/) {
  for (const auto& name : Data.keys()) {
    const Type_Group* g = Data.find(name);
    if (!g->contains("Time") || data::Group_Length(*g) == 0) continue;
    data::Trace_Delta(Data, name, "Time", "delta_Time");
  }
}

void Process_Cleanup(Type_Data& Data, Type_Meta& /*meta*/) {
  for (std::string_view g : {"tmp", "tmp2", "tmp3"}) Data.erase(g);
  // A group without traces goes; a group whose traces are empty stays.
  std::vector<std::string> empty;
  for (const auto& [name, g] : Data)
    if (g.empty()) empty.push_back(name);
  for (const auto& name : empty) Data.erase(name);
  for (auto& [name, g] : Data)
    for (std::string_view t : {"tmp", "tmp2", "tmp3"}) g.erase(t);
}

}  // namespace mv::processing
