// The CAN step of a conversion: raw frames -> "<raw base>_can.qel" (one event-log line per
// frame) and "<raw base>_can.mat" (one group per decoded message, sorted by name).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "data/type_data.hpp"
#include "formats/dbc_model.hpp"

namespace mv::convert {

struct CanFrame {
  double t = 0.0;                  // seconds
  std::uint32_t id = 0;            // frame identifier
  std::int64_t dlc = 0;            // payload length as recorded
  std::vector<std::uint8_t> data;  // payload bytes
};

// "[ms] rx: id=x333, dlc=8, data=[x11, x22]" (identifier at least three hex digits).
std::string can_frame_qel_line(const CanFrame& f);
// Side-file paths beside the raw log: LOG05.qdl -> LOG05_can.qel / LOG05_can.mat.
std::string can_side_path_qel(const std::string& raw_log_path);
std::string can_side_path_mat(const std::string& raw_log_path);

// The decoded data set (one group per message, "Time" plus the first frame's signal names,
// a signal "Time" kept as "Signal_Time"), groups sorted by name.
data::Type_Data can_decode_frames(std::span<const CanFrame> frames, std::span<const formats::DbcDatabase> dbs,
                                  const std::function<void(double)>& callback_progress = {});

struct CanStepOptions {
  std::string dbc_folder;                         // empty: PATH().DIR_DBC_FILES
  std::function<void(double)> callback_progress;  // 0, then index/count every 1000 frames
};
// Writes both side files; returns false when a file could not be written (logged).
bool can_convert_frames(std::span<const CanFrame> frames, const std::string& raw_log_path,
                        const CanStepOptions& opt = {});

}  // namespace mv::convert
