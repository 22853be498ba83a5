// What reading a raw log yields before the groups are stored: the numeric channel groups as a
// data set, and the string-log, bytes-log and CAN samples that go to side files instead.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/can_step.hpp"
#include "data/type_data.hpp"

namespace mv::convert {

struct TextLogSample {
  double t = 0.0;  // seconds
  std::int64_t id = 0;
  std::string text;
};

struct BytesLogSample {
  double t = 0.0;  // seconds
  std::int64_t id = 0;
  std::vector<std::uint8_t> bytes;
};

struct LogfileRaw {
  data::Type_Data data;
  std::vector<TextLogSample> strings;
  std::vector<BytesLogSample> bytes;
  std::vector<CanFrame> can;
};

}  // namespace mv::convert
