/*
 * Turns single raw GPS and altitude samples into processed values and logs samples that cannot be
 * processed. GPS time and date arrive as one packed decimal number, which is split into its parts
 * by division and remainder. Speed, heading and both altitudes are scaled by 0.1 into a real cell,
 * while log-parameter samples are only logged. A sample that fails is logged and returns -1, the
 * same value as an unchanged tag, so the caller keeps the raw sample in both cases.
 */
#include "formats/qdl_postprocess.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qdl_types.hpp"

namespace mv::formats {

namespace {

std::string render_values(std::span<const QdlCell> values) {
  mv::List l;
  for (const QdlCell& c : values) l.push_back(qdl_cell_value(c));
  return mv::repr(mv::Value(std::move(l)));
}

// Returns -1 so that each case can log and give up in one statement.
int failed(char tag, std::span<const QdlCell> values) {
  LogW(fmt::format("post_process_data_line: Error with line: tag:{}, values={}'", tag, render_values(values)));
  return -1;
}

// The single value of the sample as a whole number in [0, max]; false otherwise.
bool packed_digits(std::span<const QdlCell> values, std::int64_t max, std::int64_t& v) {
  // The range check comes before the cast, so the cast cannot overflow. A real such as 12.7 passes
  // and is truncated to 12.
  if (values.size() != 1 || !values[0].is_number()) return false;
  const double d = values[0].as_double();
  if (!std::isfinite(d) || d < 0 || d > static_cast<double>(max)) return false;
  // An Int cell keeps its exact value rather than going through double.
  v = values[0].kind == QdlCell::Kind::Int ? values[0].i : static_cast<std::int64_t>(d);
  return true;
}

void set_int(QdlCell& c, std::int64_t v) {
  c.kind = QdlCell::Kind::Int;
  c.i = v;
}

}  // namespace

bool post_process_applies(char tag) {
  switch (tag) {
    case TAG_GPS_TIME:
    case TAG_GPS_DATE:
    case TAG_GPS_VELOCITY:
    case TAG_GPS_HEADING:
    case TAG_BARO_ALTITUDE:
    case TAG_GPS_ALTITUDE:
    case TAG_LOGPARAM: return true;
    default: return false;
  }
}

int post_process_sample(char tag, std::span<const QdlCell> values, QdlCells& out) {
  std::int64_t v = 0;
  switch (tag) {
    case TAG_GPS_TIME:  // HHMMSSCC -> hour, minutes, seconds, milliseconds, HHMMSS
      if (!packed_digits(values, 99999999, v)) return failed(tag, values);
      // For example, v = 13052749 gives hour 13, minutes 5, seconds 27, milliseconds 49 * 10 = 490
      // and HHMMSS 130527.
      set_int(out[0], v / 1000000);
      set_int(out[1], v / 10000 % 100);
      set_int(out[2], v / 100 % 100);
      set_int(out[3], v % 100 * 10);
      set_int(out[4], v / 100);
      return 5;
    case TAG_GPS_DATE:  // DDMMYY -> day, month, two-digit year, DDMMYY
      if (!packed_digits(values, 999999, v)) return failed(tag, values);
      // For example, v = 250324 gives day 25, month 3, year 24 and DDMMYY 250324.
      set_int(out[0], v / 10000);
      set_int(out[1], v / 100 % 100);
      set_int(out[2], v % 100);
      set_int(out[3], v);
      return 4;
    case TAG_GPS_VELOCITY:
    case TAG_GPS_HEADING:
    case TAG_BARO_ALTITUDE:
    case TAG_GPS_ALTITUDE:
      if (values.size() != 1 || !values[0].is_number()) return failed(tag, values);
      out[0].kind = QdlCell::Kind::Real;
      // For example, a raw value of 1234 becomes the real 123.4.
      out[0].d = values[0].as_double() * 0.1;
      return 1;
    case TAG_LOGPARAM: {
      std::string p;
      // An Int in 0..255 is shown as one character and a Text cell as its text. Any other sample
      // logs an empty parameter.
      if (!values.empty() && values[0].kind == QdlCell::Kind::Int && values[0].i >= 0 && values[0].i < 256)
        p = std::string(1, static_cast<char>(values[0].i));
      else if (!values.empty() && values[0].kind == QdlCell::Kind::Text) p = qdl_text(values[0].raw);
      LogD(fmt::format("post_process_data_line: LogParam={}", p));
      // The parameter is only logged, and the sample is left as it is.
      return -1;
    }
    default: return -1;
  }
}

}  // namespace mv::formats
