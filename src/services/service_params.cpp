/*
 * Typed readers for command parameters held in a Value dictionary. Each one looks the key up
 * through param, so an absent key and a JSON null are treated alike, then checks the kind and
 * throws BadParam naming the key on any mismatch. The opt_ readers give nothing or a fallback for
 * a missing value; the req_ readers throw instead.
 */
#include "services/service_params.hpp"

#include <cmath>

namespace mv::svc {

const Value* param(const Value& data, const char* key) {
  const Value* v = data.get(key);
  return v && !v->is_null() ? v : nullptr;
}

std::optional<std::string> opt_text(const Value& data, const char* key) {
  const Value* v = param(data, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) throw BadParam(key);
  return v->as_string();
}

std::string req_text(const Value& data, const char* key) {
  auto s = opt_text(data, key);
  if (!s) throw BadParam(key);
  return *s;
}

bool opt_bool(const Value& data, const char* key, bool fallback) {
  const Value* v = param(data, key);
  if (!v) return fallback;
  if (v->is_bool() || v->is_int()) return v->as_int() != 0;
  throw BadParam(key);
}

std::optional<double> opt_number(const Value& data, const char* key) {
  const Value* v = param(data, key);
  if (!v) return std::nullopt;
  if (!v->is_number() || !std::isfinite(v->as_double())) throw BadParam(key);
  return v->as_double();
}

std::optional<std::int64_t> opt_count(const Value& data, const char* key) {
  const Value* v = param(data, key);
  if (!v) return std::nullopt;
  // A non-negative integer passes directly. A double passes only when it is whole and between 0
  // and 2^53, so 500.0 gives 500, while 2.5, -1 or 1e300 throw.
  if (v->is_int() && v->as_int() >= 0) return v->as_int();
  if (v->is_double()) {
    const double d = v->as_double();
    if (d >= 0 && d <= 9007199254740992.0 && std::floor(d) == d) return static_cast<std::int64_t>(d);
  }
  throw BadParam(key);
}

data::Names req_names(const Value& data, const char* key, bool& is_list) {
  const Value* v = param(data, key);
  if (!v) throw BadParam(key);
  // is_list is set before the checks, so even a call that throws leaves it filled. A single string
  // returns a one-element list with is_list false.
  is_list = v->is_list();
  if (v->is_string()) return {v->as_string()};
  if (!is_list || v->as_list().empty()) throw BadParam(key);
  data::Names out;
  out.reserve(v->as_list().size());
  for (const Value& e : v->as_list()) {
    if (!e.is_string()) throw BadParam(key);
    out.push_back(e.as_string());
  }
  return out;
}

std::vector<double> req_times(const Value& data, const char* key) {
  const Value* v = param(data, key);
  if (!v) throw BadParam(key);
  if (v->is_array() && v->as_array().ndim() == 1) return v->as_array().to_doubles();
  if (!v->is_list()) throw BadParam(key);
  std::vector<double> out;
  out.reserve(v->as_list().size());
  for (const Value& e : v->as_list()) {
    // A null entry keeps its slot as NaN, so the result stays aligned with the positions of the
    // requested times.
    if (e.is_null()) out.push_back(NAN);
    else if (e.is_number()) out.push_back(e.as_double());
    else throw BadParam(key);
  }
  return out;
}

}  // namespace mv::svc
