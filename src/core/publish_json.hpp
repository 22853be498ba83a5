// Makes a topic dictionary safe to send to a browser as JSON.
#pragma once

#include "core/value.hpp"

namespace mv {

// Converts recursively (dicts value by value, lists element by element):
//   NaN / infinity               -> null
//   byte string                  -> "BASE64B" + Base64 of the bytes
//   1-D numeric array            -> prefix + Base64 of its elements as little-endian numbers:
//                                   float64 "BASE64D", float32 "BASE64F", int8 "BASE64B",
//                                   int64 "BASE64L", other integer kinds as int32 "BASE64I"
//                                   (uint32/uint64 values beyond the int32 range wrap);
//                                   bool arrays become a plain list of truth values
//   2-D numeric array            -> list of its rows, each converted as above
//   other arrays                 -> logged ("fix data - ndarray with shape ... not supported"), null
// Everything else stays as it is.
Value fix_data_publish_to_json(Value data);
// The same, converting in place.
void fix_data_publish_to_json_inplace(Value& data);

}  // namespace mv
