// The line loop of the older logger formats: cuts text lines (versions 1, 2) or fixed-length
// binary lines (versions 3 to 5) out of a whole file, resynchronising after damaged lines,
// and hands every decoded sample to a sink. Control records steer the loop.
#pragma once

#include <functional>
#include <string_view>

#include "formats/qdl_extract.hpp"
#include "formats/qdl_scan.hpp"
#include "formats/qdl_v1_5_line.hpp"

namespace mv::formats {

using LegacySink = std::function<void(const LegacyLine&)>;

// Result of process_data.
inline constexpr int LEGACY_READ_END = 0;            // read to the end of the file
inline constexpr int LEGACY_READ_SPLIT = 1;          // stopped at a split marker ("S")
inline constexpr int LEGACY_READ_CONTINUATION = -1;  // a continuation file ("+") read as the first file

// Reads the file content in the given version (1 to 5). first_file: whether this is the first
// file of a recording (only then is "Found Version" written and "+" refused).
int process_data(ByteSpan content, int version, bool first_file, const LegacySink& sink,
                 const ProgressFn& callback_progress = {});

// Version detection from the first bytes of a file (up to 1000): the version as found (1 to 5
// for readable files), -1 when fewer than 20 bytes are given, 0 when a version record is in
// the wrong place or the version byte is no digit.
int legacy_version_from_head(ByteSpan head);

// Version factors and packed-value splitting of one sample. Returns the number of values
// written to out, or -1 when the sample stays as it is.
int legacy_post_process_sample(char tag, int version, std::span<const QdlCell> values, QdlCells& out);

}  // namespace mv::formats
