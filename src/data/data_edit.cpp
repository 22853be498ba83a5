/*
 * Restructures groups and traces inside a data set: copying, renaming, swapping, deleting,
 * dropping temporary traces, ordering traces, and drawing unused temporary names. Failures are
 * reported with LogW or console_line and signalled by a false or empty result, so a caller can
 * continue after a miss. Temporary names come from one random generator guarded by a mutex.
 */
#include "data/data_edit.hpp"

#include <algorithm>
#include <mutex>
#include <random>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_traces.hpp"

namespace mv::data {

// With an empty only_TRACES the whole group is copied. Otherwise listed traces that are missing
// are warned about and skipped, and the partial copy is still stored under GROUP_NEW.
bool Group_Copy(Type_Data& Data, std::string_view GROUP, std::string_view GROUP_NEW, const Names& only_TRACES) {
  const Type_Group* src = Data.find(GROUP);
  if (!src) {
    LogW(fmt::format("Group_Copy: Group {} not found in Data", GROUP));
    return false;
  }
  Type_Group copy;
  if (only_TRACES.empty()) {
    copy = *src;
  } else {
    for (const auto& name : only_TRACES) {
      if (const Type_Trace* t = src->find(name)) copy.set(name, *t);
      else LogW(fmt::format("Group_Copy: Trace {} not found in {}", name, GROUP));
    }
  }
  Data.set(GROUP_NEW, std::move(copy));
  return true;
}

bool Datas_Copy_Group(const Type_Data& DataFrom, std::string_view GROUP_FROM, Type_Data& DataTo,
                      std::string_view GROUP_TO) {
  const Type_Group* src = DataFrom.find(GROUP_FROM);
  if (!src) {
    LogW(fmt::format("Datas_Copy_Group: Group {} not found in Data", GROUP_FROM));
    return false;
  }
  Type_Group copy = *src;  // copy first: DataFrom and DataTo may be the same data set
  DataTo.set(GROUP_TO.empty() ? GROUP_FROM : GROUP_TO, std::move(copy));
  return true;
}

bool Datas_Copy_Group(const Type_Data& DataFrom, const Names& GROUPS_FROM, Type_Data& DataTo, const Names& GROUPS_TO) {
  bool ok = true;
  for (std::size_t i = 0; i < GROUPS_FROM.size(); ++i) {
    // When GROUPS_TO is shorter, the remaining groups are copied under their source names.
    const std::string_view to = i < GROUPS_TO.size() ? std::string_view(GROUPS_TO[i]) : std::string_view();
    ok = Datas_Copy_Group(DataFrom, GROUPS_FROM[i], DataTo, to) && ok;
  }
  return ok;
}

bool Trace_Copy(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_NEW,
                std::string_view GROUP_NEW, bool override_) {
  // The default destination is the source group.
  if (GROUP_NEW.empty()) GROUP_NEW = GROUP;
  Type_Group* dst = Data.find(GROUP_NEW);
  if (!dst) {
    console_line(fmt::format("Trace_Copy: Dst GroupName not found: {}", GROUP_NEW));
    return false;
  }
  // Copying a trace onto itself is refused.
  if (GROUP_NEW == GROUP && TRACE_NEW == TRACE) {
    console_line(fmt::format("Trace_Copy: Copy to same Group->Trace - '{}->{}'", GROUP, TRACE));
    return false;
  }
  // An existing destination trace is kept unless override_ is set.
  if (dst->contains(TRACE_NEW) && !override_) {
    console_line(fmt::format("Warning: Trace_Copy - Dst-Trace already exists found: {}->{}", GROUP_NEW, TRACE_NEW));
    return false;
  }
  const Type_Group* src = Data.find(GROUP);
  const Type_Trace* t = src ? src->find(TRACE) : nullptr;
  if (!t) {  // checked before the destination is replaced, so a failed copy loses nothing
    console_line(fmt::format("Warning: Trace_Copy - Trace {}/{} does not exist", GROUP, TRACE));
    return false;
  }
  // The copy is taken before dst is changed because, when GROUP_NEW equals GROUP, t points into
  // the very group that erase and set modify.
  Type_Trace copy = *t;
  // A copy the destination group refuses (another length) leaves its trace in place.
  if (dst->accepts(TRACE_NEW, copy.size())) dst->erase(TRACE_NEW);  // a replaced trace moves to the end
  return dst->set(TRACE_NEW, std::move(copy));
}

bool Trace_Copy(Type_Data& Data, std::string_view GROUP, const Names& TRACES, const Names& TRACES_NEW,
                std::string_view GROUP_NEW, bool override_) {
  // A size mismatch makes the result false, but pairs up to the shorter list are still copied.
  bool ok = TRACES.size() == TRACES_NEW.size();
  for (std::size_t i = 0; i < std::min(TRACES.size(), TRACES_NEW.size()); ++i)
    ok = Trace_Copy(Data, GROUP, TRACES[i], TRACES_NEW[i], GROUP_NEW, override_) && ok;
  return ok;
}

bool Group_Rename(Type_Data& Data, std::string_view GROUP_FROM, std::string_view GROUP_TO, bool override_) {
  // A missing source fails without a message; renaming a group to its own name succeeds without
  // doing anything.
  if (!Data.contains(GROUP_FROM)) return false;
  if (GROUP_FROM == GROUP_TO) return true;
  if (Data.contains(GROUP_TO) && !override_) {
    console_line(fmt::format("Warning: Group_Rename skipped because GROUP {} already exists", GROUP_TO));
    return false;
  }
  return Data.rename(GROUP_FROM, GROUP_TO);
}

bool Trace_Rename(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_NEW) {
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(TRACE)) {
    LogW(fmt::format("Trace_Rename: Trace {}/{} not found", GROUP, TRACE));
    return false;
  }
  // The result of the group's own rename is returned.
  return g->rename(TRACE, TRACE_NEW);
}

bool Trace_Rename(Type_Data& Data, std::string_view GROUP, const Names& TRACES, const Names& TRACES_NEW) {
  bool ok = TRACES.size() == TRACES_NEW.size();
  for (std::size_t i = 0; i < std::min(TRACES.size(), TRACES_NEW.size()); ++i)
    ok = Trace_Rename(Data, GROUP, TRACES[i], TRACES_NEW[i]) && ok;
  return ok;
}

bool Group_Switch_Traces(Type_Data& Data, std::string_view GROUP, std::string_view TRACEA, std::string_view TRACEB) {
  Type_Group* g = Data.find(GROUP);
  Type_Trace* a = g ? g->find(TRACEA) : nullptr;
  Type_Trace* b = g ? g->find(TRACEB) : nullptr;
  if (!a || !b) {
    LogW(fmt::format("Group_Switch_Traces: Trace {} or {} not found in {}", TRACEA, TRACEB, GROUP));
    return false;
  }
  // The two names keep their places and exchange contents.
  std::swap(*a, *b);
  return true;
}

std::optional<Type_Group> Group_Delete(Type_Data& Data, std::string_view GROUP) {
  // The removed group is returned, so the caller can keep it.
  auto g = Data.erase(GROUP);
  if (!g) console_line(fmt::format("Group not found: {}", GROUP));
  return g;
}

std::vector<std::optional<Type_Group>> Group_Delete(Type_Data& Data, const Names& GROUPS) {
  std::vector<std::optional<Type_Group>> out;
  for (const auto& name : GROUPS) out.push_back(Group_Delete(Data, name));
  return out;
}

std::optional<Type_Trace> Trace_Delete(Type_Data& Data, std::string_view GROUP, std::string_view TRACE) {
  Type_Group* g = Data.find(GROUP);
  // A missing group gives nullopt without a message, unlike a missing trace.
  if (!g) return std::nullopt;
  auto t = g->erase(TRACE);
  if (!t) console_line(fmt::format("Trace_Delete: TraceName not found: {}->{}", GROUP, TRACE));
  return t;
}

std::vector<std::optional<Type_Trace>> Trace_Delete(Type_Data& Data, std::string_view GROUP, const Names& TRACES) {
  std::vector<std::optional<Type_Trace>> out;
  for (const auto& name : TRACES) out.push_back(Trace_Delete(Data, GROUP, name));
  return out;
}

void Group_Cleanup(Type_Data& Data, std::string_view GROUP) {
  // Drops every trace whose name is_temporary_name accepts; a missing group is ignored.
  if (Type_Group* g = Data.find(GROUP)) g->erase_if([](const std::string& n) { return is_temporary_name(n); });
}

void Group_sortTraces(Type_Data& Data, std::string_view GROUP) {
  Type_Group* g = Data.find(GROUP);
  if (!g) return;
  const bool has_time = g->contains(TRACE_TIME);
  // Order is the time trace, then the delta-time trace (only when time is present), then the
  // progress trace, then all others by name. Without a time trace, TRACE_DELTA_TIME sorts among
  // the others.
  auto rank = [&](std::string_view n) {
    if (n == TRACE_TIME) return 0;
    if (has_time && n == TRACE_DELTA_TIME) return 1;
    if (n == TRACE_PROGRESS) return 2;
    return 3;
  };
  // std::string comparison is by unsigned char value, i.e. by UTF-8 code point order.
  g->sort_by_name([&](const std::string& a, const std::string& b) {
    const int ra = rank(a), rb = rank(b);
    return ra != rb ? ra < rb : a < b;
  });
}

namespace {
std::string draw_tmp_name() {
  // The generator and mutex are shared by all calls, so drawing a name from several threads stays
  // serialised.
  static std::mutex mutex;
  static std::mt19937_64 rng{std::random_device{}()};
  std::uniform_int_distribution<int> dist(0, 99999999);
  std::lock_guard lock(mutex);
  // Eight zero-padded digits after an underscore, so 42 gives "_00000042".
  return fmt::format("_{:08d}", dist(rng));
}

template <typename Map> std::string unused_tmp_name(const Map* m) {
  std::string name = draw_tmp_name();
  while (m && m->contains(name)) name = draw_tmp_name();
  return name;
}
}  // namespace

// Data may be null, in which case no collision check is made.
std::string Group_getTmpGroupName(const Type_Data* Data) { return unused_tmp_name(Data); }
std::string Trace_getTmpTraceName(const Type_Group* group) { return unused_tmp_name(group); }

}  // namespace mv::data
