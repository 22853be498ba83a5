// The CAN step of a conversion: frames -> "_can.qel" lines and decoded "_can.mat" groups.
#include "convert/can_step.hpp"

#include <cmath>
#include <filesystem>
#include <unordered_map>

#include <fmt/format.h>

#include "convert/can_dbs.hpp"
#include "core/file_io.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "formats/dbc_decode.hpp"
#include "store/datafile.hpp"

namespace mv::convert {

namespace fs = std::filesystem;

// The time becomes whole milliseconds rounded to nearest, halves away from zero: t=1.2345 s gives
// 1234.5, printed as 1235. The identifier is upper-case hex padded to at least three digits, so
// 0x5 prints as x005. dlc is printed as recorded and is not checked against the payload; an empty
// payload gives "data=[]".
std::string can_frame_qel_line(const CanFrame& f) {
  std::string line = fmt::format("[{}] rx: id=x{:03X}, dlc={}, data=[", std::llround(f.t * 1000.0), f.id, f.dlc);
  for (std::size_t i = 0; i < f.data.size(); ++i) {
    if (i) line += ", ";
    line += fmt::format("x{:02X}", f.data[i]);
  }
  return line + "]";
}

namespace {
// Only the last extension is replaced and the folder is kept: "/a/LOG05.qdl" with "_can.qel" gives
// "/a/LOG05_can.qel". A name without an extension simply gets the suffix appended.
std::string side_path(const std::string& raw, std::string_view suffix) {
  const fs::path p(raw);
  return (p.parent_path() / (p.stem().string() + std::string(suffix))).string();
}

// Frames of one message: signal names in order of first appearance and one row per frame.
struct MessageRows {
  std::string name;
  std::vector<std::string> keys;
  // Maps a signal name to its position in keys and columns, so each new frame finds its column
  // without a search.
  std::unordered_map<std::string, std::size_t> key_index;
  // Parallel to keys. After a frame is complete, every column holds exactly rows entries.
  std::vector<std::vector<Value>> columns;  // per key
  std::size_t rows = 0;
};
}  // namespace

std::string can_side_path_qel(const std::string& raw_log_path) { return side_path(raw_log_path, "_can.qel"); }
std::string can_side_path_mat(const std::string& raw_log_path) { return side_path(raw_log_path, "_can.mat"); }

data::Type_Data can_decode_frames(std::span<const CanFrame> frames, std::span<const formats::DbcDatabase> dbs,
                                  const std::function<void(double)>& callback_progress) {
  // Groups are kept in order of first appearance, and msg_index finds a message's group by name.
  std::vector<MessageRows> msgs;
  std::unordered_map<std::string, std::size_t> msg_index;
  if (callback_progress) callback_progress(0.0);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // Progress is reported at frames 0, 1000, 2000 and so on as i/size, so the value stays below
    // 1.0. With no frames, only the initial 0.0 is reported.
    if (callback_progress && i % 1000 == 0)
      callback_progress(static_cast<double>(i) / static_cast<double>(frames.size()));
    const CanFrame& f = frames[i];
    // Frames without payload (text-format logs record only id and length) cannot decode;
    // trying would only repeat the failure line once per frame.
    if (dbs.empty() || f.data.empty()) continue;
    formats::CanDecoded dec = formats::can_msg_decode(dbs, f.id, f.data);
    // A frame that no database decodes is left out of the data set, but it still has its line in
    // the "_can.qel" text.
    if (dec.name.empty()) continue;
    auto [it, added] = msg_index.emplace(dec.name, msgs.size());
    if (added) msgs.push_back(MessageRows{dec.name, {}, {}, {}, 0});
    MessageRows& m = msgs[it->second];
    // A key seen for the first time gets a column pre-filled with m.rows empty values, so it lines
    // up with earlier rows. Example: a signal first seen in the third frame of its message
    // (rows=2) starts as [empty, empty], and its value becomes the third entry.
    auto put = [&](const std::string& key, Value v) {
      auto [k, knew] = m.key_index.emplace(key, m.keys.size());
      if (knew) {  // a signal first seen now (multiplexing): earlier rows have no value
        m.keys.push_back(key);
        m.columns.emplace_back(m.rows, Value());
      }
      m.columns[k->second].push_back(std::move(v));
    };
    for (auto& [name, v] : dec.signals) put(name == "Time" ? "Signal_Time" : name, std::move(v));
    put("Time", Value(f.t));
    ++m.rows;
    // Once the row count has been increased, any column that got no value from this frame is one
    // short, and padding restores the equal length.
    for (auto& col : m.columns)
      if (col.size() < m.rows) col.emplace_back();  // signal absent from this frame
  }
  data::Type_Data out;
  for (MessageRows& m : msgs) {
    data::Type_Group g;
    for (std::size_t k = 0; k < m.keys.size(); ++k) {
      data::Type_Trace tr{
          List(std::make_move_iterator(m.columns[k].begin()), std::make_move_iterator(m.columns[k].end()))};
      tr.make_array();
      g.set(m.keys[k], std::move(tr));
    }
    out.set(m.name, std::move(g));
  }
  return store::sortData_Alphabetic(out);
}

bool can_convert_frames(std::span<const CanFrame> frames, const std::string& raw_log_path, const CanStepOptions& opt) {
  const std::string folder = opt.dbc_folder.empty() ? PATH().DIR_DBC_FILES : opt.dbc_folder;
  // When no database loads, dbs is empty and every frame is skipped during decoding: the ".qel" is
  // still written, and the ".mat" has no groups.
  const std::vector<formats::DbcDatabase> dbs = can_load_dbs(folder);

  std::string qel;
  qel.reserve(frames.size() * 64);
  for (const CanFrame& f : frames) qel.append(can_frame_qel_line(f)).push_back('\n');
  data::Type_Data decoded = can_decode_frames(frames, dbs, opt.callback_progress);

  const std::string qel_path = can_side_path_qel(raw_log_path);
  const std::string mat_path = can_side_path_mat(raw_log_path);
  // The ".qel" is written first. If it throws, the ".mat" is not attempted. If only the ".mat"
  // fails, the new ".qel" stays on disk and the call still returns false.
  try {
    write_file_atomic(qel_path, qel);
    store::StoreToPathOptions so;
    so.alphabetic = true;
    store::StoreData_toPath(decoded, mat_path, so);
  } catch (const std::exception& e) {
    LogE(fmt::format("CAN side files of {} not written: {}", raw_log_path, e.what()));
    return false;
  }
  return true;
}

}  // namespace mv::convert
