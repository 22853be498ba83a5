// Readable Value output in test failure messages.
#pragma once

#include <ostream>

#include "core/value.hpp"

namespace mv {
inline void PrintTo(const Value& v, std::ostream* os) { *os << repr(v); }
}  // namespace mv
