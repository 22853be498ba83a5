// Per-tag post-processing of raw QDL samples: GPS time HHMMSSCC and date DDMMYY are split
// into their parts, GPS speed/heading/altitude and barometric altitude are scaled by 0.1.
#pragma once

#include <span>

#include "formats/qdl_decode.hpp"

namespace mv::formats {

// Processes the values of one sample of the tag. Returns the number of values written to
// out, or -1 when the sample stays as it is (tags without processing, and samples that cannot
// be processed, which log "post_process_data_line: Error with line: ...").
int post_process_sample(char tag, std::span<const QdlCell> values, QdlCells& out);

// True for the tags post_process_sample changes or logs.
bool post_process_applies(char tag);

}  // namespace mv::formats
