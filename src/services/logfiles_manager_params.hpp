// Reading the parameters of the logfiles manager's commands. A parameter of the wrong kind or
// out of range throws BadParam, which the service answers with the result "error" and
// {"msg": text}; an absent optional parameter gives its default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace mv::lfm {

struct BadParam : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

inline constexpr std::int64_t kMaxLognum = 99999;
inline constexpr std::size_t kMaxLognums = 1000;

// A valid date string (digits Y-M-D, optionally "_text", no separators).
std::string datestring(const Value& d, std::string_view key);
// The same, or today's date string when absent, null or empty.
std::string datestring_or_today(const Value& d, std::string_view key);
// A whole number 0..kMaxLognum (a whole floating-point value is accepted, a truth value not).
std::int64_t lognum(const Value& d, std::string_view key);
// The same, nullopt when absent or null.
std::optional<std::int64_t> lognum_opt(const Value& d, std::string_view key);
// One log number or a list of at most kMaxLognums; repeated numbers are kept once, in order.
std::vector<std::int64_t> lognums(const Value& d, std::string_view key);
// A truth value (or 0/1 as a number); the fallback when absent or null.
bool flag(const Value& d, std::string_view key, bool fallback);
// A text; the fallback when absent or null.
std::string text(const Value& d, std::string_view key, std::string_view fallback = "");
// A positive whole number up to `max`; nullopt when absent or null.
std::optional<std::int64_t> count_opt(const Value& d, std::string_view key, std::int64_t max);
// A positive finite number; nullopt when absent or null.
std::optional<double> positive_opt(const Value& d, std::string_view key);

// A path a command names for an import: one beginning with "u" lies in the web server's upload
// folder and must stay inside it (no "..", no link leading out); any other must be absolute.
std::filesystem::path import_path(const std::string& path, const std::filesystem::path& upload_dir);

}  // namespace mv::lfm
