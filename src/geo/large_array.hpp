// Allocation of large result arrays. Traces of millions of samples are common; on Linux a
// large array asks for transparent huge pages before it is first touched, so filling it
// costs a few page faults instead of one per 4 KiB page.
#pragma once

#include <cstddef>
#include <vector>

namespace mv::geo {

// n zero-initialised doubles.
std::vector<double> make_double_array(std::size_t n);

}  // namespace mv::geo
