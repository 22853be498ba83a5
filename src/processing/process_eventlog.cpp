/*
 * Loads the event log named by the parameters eventnum, datestring, lognum and path_logfiles. It
 * either merges all of its groups into the data or copies only the requested tags, with one
 * found-flag per tag. Extracting key values loads the complete log into a scratch set and reads
 * one value per key from that key's value trace. An unreadable log counts as none.
 */
#include "processing/process_eventlog.hpp"

#include <exception>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qel_load.hpp"
#include "store/datafile.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// The log number of the parameters as the store's path builders take it.
std::optional<store::LogNum> meta_lognum(const Type_Meta& meta) {
  // A number or a string is accepted; a missing key or any other type gives no log number.
  const Value* v = meta.find("lognum");
  if (!v) return std::nullopt;
  if (v->is_number()) return store::LogNum(v->as_int());
  if (v->is_string()) return store::LogNum(v->as_string());
  return std::nullopt;
}

// A missing or non-string entry gives an empty string, which the caller treats as absent.
std::string meta_text(const Type_Meta& meta, std::string_view key) {
  const Value v = store::META_GET(meta, key);
  return v.is_string() ? v.as_string() : std::string();
}

}  // namespace

LoadEventlogResult Process_LoadEventlog(Type_Data& Data, const Type_Meta& meta,
                                        const std::optional<std::vector<std::string>>& only_Tags, bool complete) {
  if (!store::META_HAS(meta, "eventnum")) return false;
  const Value eventnum = store::META_GET(meta, "eventnum");
  if (!eventnum.is_number()) return false;
  const std::string datestring = meta_text(meta, "datestring");
  const auto lognum = meta_lognum(meta);
  // The log number is needed only for a load that is not complete.
  if (datestring.empty() || (!complete && !lognum)) return false;

  Type_Data events;
  try {
    events = store::LoadEventData(datestring, eventnum.as_int(), complete, lognum, meta_text(meta, "path_logfiles"));
  } catch (const std::exception& e) {
    // A damaged event-log file counts as no event log.
    LogW(fmt::format("Process_LoadEventlog: event log {} not readable: {}", eventnum.as_int(), e.what()));
    return false;
  }
  if (events.empty()) return false;

  if (!only_Tags) {
    for (auto& [name, group] : events) Data.set(name, std::move(group));
    return true;
  }
  std::vector<bool> found;
  found.reserve(only_Tags->size());
  // Flags follow request order; a tag requested twice is copied twice and flagged twice.
  for (const auto& tag : *only_Tags) {
    Type_Group* g = events.find(tag);
    found.push_back(g != nullptr);
    if (g) Data.set(tag, *g);
  }
  return found;
}

Dict Process_Eventlog_ExtractKeyValue(const Type_Meta& meta, const std::vector<std::string>& keys,
                                      bool use_last_value) {
  Type_Data scratch;
  // The result is ignored: without an event log, scratch stays empty and so does the returned
  // dict.
  Process_LoadEventlog(scratch, meta, keys, true);
  Dict out;
  for (const auto& key : keys) {
    const Type_Group* g = scratch.find(key);
    if (!g) continue;
    const Type_Trace* t = g->find(formats::qel_value_trace_name(key));
    if (!t || t->empty()) continue;
    // t->size() - 1 cannot wrap because empty traces were skipped above.
    out.set(key, t->value(use_last_value ? t->size() - 1 : 0));
  }
  console_line("state vector extracted:");
  console_line(repr(Value(out)));
  return out;
}

}  // namespace mv::processing
