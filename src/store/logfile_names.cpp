/*
 * Recognises the names used in the logs tree, reads their numbers, and builds today's date string.
 * Each recogniser goes through number_between, which needs a fixed prefix, a run of decimal digits
 * and a four-character extension from a given set. The prefixes and extensions come from
 * logfile_names.hpp and are matched case-sensitively.
 */
#include "store/logfile_names.hpp"

#include <charconv>
#include <ctime>
#include <initializer_list>

#include <fmt/format.h>

namespace mv::store {
namespace {

bool all_digits(std::string_view s) {
  // ASCII digits only; an empty string is false, so a missing number never passes.
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool ends_with_any(std::string_view name, std::initializer_list<std::string_view> exts) {
  for (auto e : exts)
    if (name.ends_with(e)) return true;
  return false;
}

// The digits between prefix and a four-character extension from exts; nullopt otherwise.
std::optional<long long> number_between(std::string_view name, std::string_view prefix,
                                        std::initializer_list<std::string_view> exts) {
  if (!name.starts_with(prefix) || !ends_with_any(name, exts)) return std::nullopt;
  // Guards substr: LOG.qdl has size 7 = 3 + 4 and leaves an empty digit run, which all_digits
  // rejects.
  if (name.size() < prefix.size() + 4) return std::nullopt;
  std::string_view num = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (!all_digits(num)) return std::nullopt;
  long long v = 0;
  auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
  // Leading zeros read as the same number, so LOG7.mat and LOG007.mat both give 7.
  if (ec != std::errc() || p != num.data() + num.size()) return std::nullopt;  // too large
  return v;
}

}  // namespace

bool isValidDatestring(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  std::size_t d1 = name.find('-');
  if (d1 == std::string_view::npos) return false;
  std::size_t d2 = name.find('-', d1 + 1);
  // Needs exactly two dashes: 12-3 and 12-3-4-5 both fail.
  if (d2 == std::string_view::npos || name.find('-', d2 + 1) != std::string_view::npos) return false;
  std::string_view day = name.substr(d2 + 1);
  // The day ends at the first underscore, so 12-3-45_trial checks 45 and the rest is free text.
  day = day.substr(0, day.find('_'));
  return all_digits(name.substr(0, d1)) && all_digits(name.substr(d1 + 1, d2 - d1 - 1)) && all_digits(day);
}

std::string getDateString() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // localtime_r is the POSIX reentrant form. tm_year counts from 1900 and tm_mon from 0, hence the
  // offsets.
  localtime_r(&now, &tm);
  return fmt::format("{:04}-{:02}-{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool isDataLogfileRAW(std::string_view filename) {
  return number_between(filename, DATALOGFILE_START, {DATALOGFILE_RAW_END, DATALOGFILE_RAW_END_OLD}).has_value();
}

bool isDataLogfile(std::string_view filename) {
  return number_between(filename, DATALOGFILE_START, {LOGFILE_END}).has_value();
}

bool isEventlogfileRAW(std::string_view filename) {
  return number_between(filename, EVENTFILE_START, {EVENTFILE_RAW_END, EVENTFILE_RAW_END_OLD}).has_value();
}

bool isEventLogfile(std::string_view filename) {
  return number_between(filename, EVENTFILE_START, {LOGFILE_END}).has_value();
}

std::optional<long long> getLogfileNum(std::string_view filename) {
  return number_between(filename, DATALOGFILE_START, {DATALOGFILE_RAW_END, DATALOGFILE_RAW_END_OLD, LOGFILE_END});
}

std::optional<long long> getEventfileNum(std::string_view filename) {
  // Accepts raw and converted extensions alike, so callers use the is* tests to choose a form.
  return number_between(filename, EVENTFILE_START, {EVENTFILE_RAW_END_OLD, EVENTFILE_RAW_END, LOGFILE_END});
}

}  // namespace mv::store
