// Direct loading of a QDL v6 data log into a data set (QdlDataBuilder): from a whole buffer in
// one pass after a silent counting pass that sizes the columns exactly, so the load needs no
// regrowth; or from chunks as they arrive (QdlStreamLoader), with the same result.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "data/type_data.hpp"
#include "formats/qdl_data_builder.hpp"
#include "formats/qdl_scan.hpp"
#include "formats/qdl_stream.hpp"

namespace mv::formats {

class QdlFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data set of a QDL v6 buffer; groups in order of the first occurrence of their tags.
mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress = {});

// As qdl_build_data; records of the groups it drops (string log, bytes log, CAN frames) are
// handed to on_dropped during its first pass, so that a converter needs no extra pass for them.
using QdlRecordFn = std::function<void(const QdlExtract&)>;
mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress,
                                   const QdlRecordFn& on_dropped);

// The data set of a log whose bytes arrive in chunks of any size; equal to qdl_build_data of
// the bytes joined. Holds the columns built so far and at most one incomplete record.
class QdlStreamLoader {
 public:
  void feed(ByteSpan chunk);
  // The data has ended; returns the data set and starts over.
  mv::data::Type_Data finish();
  std::uint64_t position() const { return reader_.position(); }

 private:
  QdlRecordReader reader_;
  QdlDataBuilder builder_;
};

// Reads the whole file (progress 0..0.5) and builds its data set (0.5..1). A file that cannot
// be opened or read throws QdlFileError.
mv::data::Type_Data load_qdl(const std::filesystem::path& path, const ProgressFn& callback_progress = {});

// The whole file in memory; throws QdlFileError. Progress in 0..1 per 16 MiB chunk.
std::vector<std::uint8_t> qdl_read_file(const std::filesystem::path& path, const ProgressFn& callback_progress = {});

}  // namespace mv::formats
