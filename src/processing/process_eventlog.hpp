// Access to the event log of a log during processing: merging its groups into the data set and
// reading single values of its keys.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "processing/process_step.hpp"

namespace mv::processing {

// false when there is no event log (no "eventnum", a negative one, or nothing loadable); true
// when every group was merged (replacing groups of the same name). With only_Tags one flag per
// requested tag in request order (true = found and copied).
using LoadEventlogResult = std::variant<bool, std::vector<bool>>;
LoadEventlogResult Process_LoadEventlog(Type_Data& Data, const Type_Meta& meta,
                                        const std::optional<std::vector<std::string>>& only_Tags = std::nullopt,
                                        bool complete = false);

// key -> first (or with use_last_value the last) value of every requested key found in the
// complete event log; keys without values are left out.
Dict Process_Eventlog_ExtractKeyValue(const Type_Meta& meta, const std::vector<std::string>& keys,
                                      bool use_last_value = false);

}  // namespace mv::processing
