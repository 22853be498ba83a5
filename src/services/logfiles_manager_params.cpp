/*
 * Turns the command data of the logfiles manager into checked values. Every reader looks its key
 * up through present, so an absent key and a null value are treated alike, then converts the value
 * and throws BadParam with a message naming the key and a shortened form of what was sent. Numbers
 * go through whole, which takes integers and exactly integral doubles. import_path resolves the
 * file path of an import and keeps paths beginning with "u" inside the upload folder.
 */
#include "services/logfiles_manager_params.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "store/logfile_names.hpp"

namespace mv::lfm {

namespace fs = std::filesystem;

namespace {

// Null for an absent key and for a null value, so callers test a single pointer for both.
const Value* present(const Value& d, std::string_view key) {
  const Value* v = d.get(key);
  return v && !v->is_null() ? v : nullptr;
}

// Keeps error messages short: a repr longer than 60 characters is cut to its first 57 plus "...",
// which is 60 in all.
std::string shown(const Value& v) {
  std::string s = repr(v);
  return s.size() > 60 ? s.substr(0, 57) + "..." : s;
}

// Integers pass as they are; a double passes only when finite, integral and below 9e15 in size, so
// the cast is exact. For example, 3.0 gives 3, while 3.5, NaN or 1e16 give nullopt.
std::optional<std::int64_t> whole(const Value& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_double()) {
    const double x = v.as_double();
    if (std::isfinite(x) && x == std::floor(x) && std::fabs(x) < 9.0e15) return static_cast<std::int64_t>(x);
  }
  return std::nullopt;
}

// Shared by lognum, lognum_opt and lognums, so all three accept the same 0..kMaxLognum range and
// report it the same way.
std::int64_t one_lognum(const Value& v, std::string_view key) {
  auto n = whole(v);
  if (!n || *n < 0 || *n > kMaxLognum)
    throw BadParam(fmt::format("'{}' must be a log number 0..{}, got {}", key, kMaxLognum, shown(v)));
  return *n;
}

}  // namespace

// The value must be present, a string, and pass store::isValidDatestring; a missing value is shown
// as "nothing" in the message.
std::string datestring(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  if (!v || !v->is_string() || !store::isValidDatestring(v->as_string()))
    throw BadParam(fmt::format("'{}' must be a date string like 2024-06-01, got {}", key, v ? shown(*v) : "nothing"));
  return v->as_string();
}

std::string datestring_or_today(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  // Only absence, null or an empty string falls back to today. Any other value, such as a number,
  // goes on to datestring and throws there.
  if (!v || (v->is_string() && v->as_string().empty())) return store::getDateString();
  return datestring(d, key);
}

std::int64_t lognum(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  if (!v) throw BadParam(fmt::format("'{}' is missing", key));
  return one_lognum(*v, key);
}

std::optional<std::int64_t> lognum_opt(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  if (!v) return std::nullopt;
  return one_lognum(*v, key);
}

std::vector<std::int64_t> lognums(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  if (!v) throw BadParam(fmt::format("'{}' is missing", key));
  // A single value stands for a list of one, so 7 gives {7}.
  if (!v->is_list()) return {one_lognum(*v, key)};
  const List& l = v->as_list();
  // The limit counts the entries as sent, before duplicates are removed.
  if (l.size() > kMaxLognums)
    throw BadParam(fmt::format("'{}' lists {} log numbers, at most {} are taken", key, l.size(), kMaxLognums));
  std::vector<std::int64_t> out;
  for (const Value& e : l) {
    const std::int64_t n = one_lognum(e, key);
    // Keeps the first occurrence only, so [3, 1, 3] gives [3, 1]. The linear search is bounded by
    // kMaxLognums.
    if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

bool flag(const Value& d, std::string_view key, bool fallback) {
  const Value* v = present(d, key);
  if (!v) return fallback;
  if (v->is_bool()) return v->as_bool();
  // Numbers are accepted only as exactly 0 or 1; 1.0 passes through whole as 1, while 2 or 0.5
  // fall through to the error.
  if (auto n = whole(*v); n && (*n == 0 || *n == 1)) return *n == 1;
  throw BadParam(fmt::format("'{}' must be true or false, got {}", key, shown(*v)));
}

std::string text(const Value& d, std::string_view key, std::string_view fallback) {
  const Value* v = present(d, key);
  if (!v) return std::string(fallback);
  if (!v->is_string()) throw BadParam(fmt::format("'{}' must be a text, got {}", key, shown(*v)));
  return v->as_string();
}

std::optional<std::int64_t> count_opt(const Value& d, std::string_view key, std::int64_t max) {
  const Value* v = present(d, key);
  if (!v) return std::nullopt;
  auto n = whole(*v);
  // Zero is rejected as well as values above max, so a count is always at least 1.
  if (!n || *n < 1 || *n > max)
    throw BadParam(fmt::format("'{}' must be a whole number 1..{}, got {}", key, max, shown(*v)));
  return n;
}

std::optional<double> positive_opt(const Value& d, std::string_view key) {
  const Value* v = present(d, key);
  if (!v) return std::nullopt;
  // The negated comparison also rejects NaN, which compares false to 0; the finiteness test
  // rejects positive infinity.
  if (!v->is_number() || !(v->as_double() > 0) || !std::isfinite(v->as_double()))
    throw BadParam(fmt::format("'{}' must be a positive number, got {}", key, shown(*v)));
  return v->as_double();
}

fs::path import_path(const std::string& path, const fs::path& upload_dir) {
  // An embedded NUL is reported the same way as an empty path.
  if (path.empty() || path.find('\0') != std::string::npos) throw BadParam("empty path");
  // Any path not starting with 'u' is checked only for being absolute and is normalized, with no
  // folder limit.
  if (path.front() != 'u') {
    fs::path p(path);
    if (!p.is_absolute()) throw BadParam(fmt::format("path must be absolute or lie in the upload folder: {}", path));
    return p.lexically_normal();
  }
  std::error_code ec;
  // The upload folder is resolved to an absolute path with links followed, so that it compares
  // with the resolved candidate below.
  const fs::path base = fs::weakly_canonical(fs::absolute(upload_dir), ec);
  if (ec) throw BadParam("upload folder not available");
  // Normalizing first folds ".." away where it can. For example, "up/../../etc" becomes "../etc",
  // which is then caught by the check below.
  const fs::path rel = fs::path(path).lexically_normal();
  // Lexically inside, and after resolving links (when it exists) still inside.
  fs::path joined = (base / rel).lexically_normal();
  // This resolves links in the part that exists. If resolving fails, ec is set and the loop checks
  // the lexical path twice instead.
  const fs::path resolved = fs::weakly_canonical(joined, ec);
  for (const fs::path& p : {joined, ec ? joined : resolved}) {
    const fs::path inside = p.lexically_relative(base);
    // An empty result means the path can't be related to the folder, a leading ".." means it lies
    // outside, and "." means it is the upload folder itself. All three are rejected.
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
      throw BadParam(fmt::format("path leaves the upload folder: {}", path));
  }
  // Returns the lexical path inside the folder, not the one with links resolved.
  return joined;
}

}  // namespace mv::lfm
