/*
 * Runs one named editing operation on a held data set. modify_data reads the data-function name,
 * looks it up in a static table of name/operation pairs, checks that the group exists, and hands
 * the operation a Call that bundles the data set, the parameters and the group name. Each
 * operation reads and checks its own parameters through Call's helpers, which throw BadParam for
 * bad or missing values and NotFound for absent groups or traces. modify_data turns both into
 * answer texts. An operation returns nothing when it ran, or returns an error text such as
 * MODIFY_PARAM_ERROR from a failed resample or the formula's own rejection.
 */
#include "services/logdata_modify.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include <fmt/format.h>

#include "core/topic_vocabulary.hpp"
#include "data/data_edit.hpp"
#include "data/formula.hpp"
#include "data/resample.hpp"
#include "data/trace_arith.hpp"
#include "data/trace_smooth.hpp"
#include "services/service_params.hpp"

namespace mv::svc {

namespace {

using data::NameList;
using data::Type_Data;
using data::Type_Group;

// More smoothing passes than this are refused: each pass walks the whole trace.
constexpr std::int64_t kMaxSmoothIterations = 1000;

// A named input that is not in the data set.
struct NotFound {
  // Either "Group::Trace" or the bare group name; it becomes the tail of the not-found answer
  // text.
  std::string where;
};

// One "modify_data" command: its parameters and the group it works on.
struct Call {
  Type_Data& Data;
  const Value& p;
  std::string group;

  // Dereferences without a check, relying on modify_data having found the group before it built
  // the Call.
  Type_Group& g() const { return *Data.find(group); }
  // The name under `key`, which must be a trace of the group.
  std::string trace(const char* key = KEY_TRACE, bool numeric = true) const {
    std::string name = req_text(p, key);
    const data::Type_Trace* t = g().find(name);
    if (!t) throw NotFound{group + "::" + name};
    // Delete, rename and copy pass numeric=false, so they accept a trace of any type; every other
    // operation needs numbers.
    if (numeric && !t->is_numeric()) throw BadParam(key);
    return name;
  }
  // A new trace name under `key`: a non-empty text.
  std::string new_name(const char* key) const {
    std::string name = req_text(p, key);
    if (name.empty()) throw BadParam(key);
    return name;
  }
  // "trace_res", empty when absent (the operation then writes into its input).
  std::string res() const { return opt_text(p, KEY_TRACE_RES).value_or(std::string{}); }
  NameList res_list() const {
    auto r = opt_text(p, KEY_TRACE_RES);
    // One given name becomes a one-entry list; an empty list means the operation writes into its
    // input.
    return r ? NameList(*r) : NameList{};
  }
  std::string time_trace() const {
    // Falls back to data::DEFAULT_TIME_TRACE, and the chosen trace must exist in the group.
    std::string name = opt_text(p, KEY_TRACE_TIME).value_or(std::string(data::DEFAULT_TIME_TRACE));
    if (!g().find(name)) throw NotFound{group + "::" + name};
    return name;
  }
  double positive(const char* key) const {
    auto v = opt_number(p, key);
    // An absent value and one at or below zero both throw BadParam, so a missing required value is
    // reported as a bad parameter.
    if (!v || *v <= 0) throw BadParam(key);
    return *v;
  }
};

using Op = std::function<std::optional<std::string>(const Call&)>;

// The "ran" result shared by every operation.
std::optional<std::string> done() { return std::nullopt; }

// Built once, on first use, and shared by modify_data and modify_data_functions. Lookup is a
// linear search by name, so with a duplicate name the earlier entry always wins.
const std::vector<std::pair<std::string, Op>>& table() {
  static const std::vector<std::pair<std::string, Op>> ops = {
      {DATA_FUNC_TRACE_DELETE,
       [](const Call& c) {
         data::Trace_Delete(c.Data, c.group, c.trace(KEY_TRACE, false));
         return done();
       }},
      {DATA_FUNC_TRACE_RENAME,
       [](const Call& c) {
         // The source is read in its own statement because argument evaluation order is
         // unspecified. This way a missing source reports NotFound before a missing new name
         // reports BadParam.
         const std::string t = c.trace(KEY_TRACE, false);
         data::Trace_Rename(c.Data, c.group, t, c.new_name(KEY_TRACE_RES));
         return done();
       }},
      {DATA_FUNC_TRACE_COPY,
       [](const Call& c) {
         const std::string t = c.trace(KEY_TRACE, false);
         data::Trace_Copy(c.Data, c.group, t, c.new_name(KEY_TRACE_RES));
         return done();
       }},
      {DATA_FUNC_TRACE_RESAMPLE,
       [](const Call& c) -> std::optional<std::string> {
         const std::string t = c.trace();
         // Both the target group and the source group must hold the default time trace. If
         // Trace_Resample still fails, the answer is MODIFY_PARAM_ERROR.
         const std::string target = req_text(c.p, KEY_GROUP_RES);
         const Type_Group* tg = c.Data.find(target);
         const std::string time(data::DEFAULT_TIME_TRACE);
         if (!tg || !tg->find(time)) throw NotFound{target + "::" + time};
         if (!c.g().find(time)) throw NotFound{c.group + "::" + time};
         if (!data::Trace_Resample(c.Data, c.group, t, target, c.res_list(), time, 1)) return MODIFY_PARAM_ERROR;
         return done();
       }},
      {DATA_FUNC_TRACE_SCALE,
       [](const Call& c) {
         const std::string t = c.trace();
         const double scale = opt_number(c.p, KEY_VALUE_SCALE).value_or(1.0);
         const double offset = opt_number(c.p, KEY_VALUE_OFFSET).value_or(0.0);
         data::Trace_Scale(c.Data, c.group, t, scale, offset, c.res_list());
         return done();
       }},
      {DATA_FUNC_TRACE_APPLY_FUNC,
       [](const Call& c) {
         bool is_list = false;
         // Accepts one name or a list of names. Every name is checked before the formula runs, so
         // a missing trace gives a not-found text rather than a formula error.
         const data::Names traces = req_names(c.p, KEY_TRACE, is_list);
         for (const auto& name : traces) {
           const data::Type_Trace* t = c.g().find(name);
           if (!t) throw NotFound{c.group + "::" + name};
           if (!t->is_numeric()) throw BadParam(KEY_TRACE);
         }
         return data::trace_apply_formula(c.Data, c.group, traces, req_text(c.p, KEY_FUNC_STR), c.res());
       }},
      {DATA_FUNC_TRACE_SMOOTH,
       [](const Call& c) {
         const std::string t = c.trace();
         data::SmoothWindow w;
         // Defaults to 3. The cap of 1'000'000'000 lies below 2^31−1, so the cast to long fits
         // even where long is 32 bits.
         w.i_range = static_cast<long>(std::min<std::int64_t>(opt_count(c.p, KEY_I_RANGE).value_or(3), 1'000'000'000));
         // t_range is set only when given, and then it must be positive.
         if (opt_number(c.p, KEY_T_RANGE)) w.t_range = c.positive(KEY_T_RANGE);
         const std::int64_t it = opt_count(c.p, KEY_ITERATIONS).value_or(1);
         // Passes must lie in 1..1000; for example, 0 and 1001 both throw.
         if (it < 1 || it > kMaxSmoothIterations) throw BadParam(KEY_ITERATIONS);
         w.iterations = static_cast<int>(it);
         data::Trace_Smooth(c.Data, c.group, t, c.res_list(), w);
         return done();
       }},
      {DATA_FUNC_TRACE_DELTA,
       [](const Call& c) {
         data::Trace_Delta(c.Data, c.group, c.trace(), c.res());
         return done();
       }},
      {DATA_FUNC_TRACE_DERIVATIVE,
       [](const Call& c) {
         const std::string t = c.trace();
         data::Trace_Derivative(c.Data, c.group, t, c.res_list(), c.time_trace());
         return done();
       }},
      {DATA_FUNC_TRACE_INTEGRATE,
       [](const Call& c) {
         const std::string t = c.trace();
         data::Trace_Integrate(c.Data, c.group, t, c.res(), c.time_trace());
         return done();
       }},
      {DATA_FUNC_TRACE_ADD,
       [](const Call& c) {
         const std::string t1 = c.trace(KEY_TRACE_1), t2 = c.trace(KEY_TRACE_2);
         data::Trace_Add(c.Data, c.group, t1, t2, c.res());
         return done();
       }},
      {DATA_FUNC_TRACE_SUB,
       [](const Call& c) {
         const std::string t1 = c.trace(KEY_TRACE_1), t2 = c.trace(KEY_TRACE_2);
         data::Trace_Sub(c.Data, c.group, t1, t2, c.res());
         return done();
       }},
      {DATA_FUNC_TRACE_LOW_PASS,
       [](const Call& c) {
         const std::string t = c.trace();
         const double f = c.positive(KEY_FREQ_CUTOFF);
         // The low-pass filter also needs the group's default time trace.
         if (!c.g().find(data::DEFAULT_TIME_TRACE)) throw NotFound{c.group + "::Time"};
         data::Trace_Lowpass(c.Data, c.group, t, f, c.res());
         return done();
       }},
  };
  return ops;
}

}  // namespace

std::optional<std::string> modify_data(Type_Data& Data, const Value& params) {
  try {
    const std::string func = req_text(params, KEY_DATA_FUNC);
    const auto& ops = table();
    auto it = std::find_if(ops.begin(), ops.end(), [&](const auto& e) { return e.first == func; });
    // An unknown function is answered before the group is looked at.
    if (it == ops.end()) return MODIFY_PARAM_ERROR;
    const std::string group = req_text(params, KEY_GROUP);
    // Only BadParam and NotFound are caught below; any other exception propagates to the caller.
    if (!Data.find(group)) throw NotFound{group};
    return it->second(Call{Data, params, group});
  } catch (const BadParam&) {
    return MODIFY_PARAM_ERROR;
  } catch (const NotFound& e) {
    return fmt::format("Group or Trace not found {}", e.where);
  }
}

// The same order that modify_data searches.
std::vector<std::string> modify_data_functions() {
  std::vector<std::string> out;
  for (const auto& e : table()) out.push_back(e.first);
  return out;
}

}  // namespace mv::svc
