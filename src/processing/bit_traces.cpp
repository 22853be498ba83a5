/*
 * Splits a status or limit word trace into one 0/1 trace per named bit. The word is read once as a
 * dense vector; each sample is checked and cut to a whole number, then every requested bit is
 * shifted out into its own trace, stored in the same group.
 */
#include "processing/bit_traces.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/data_queries.hpp"
#include "data/trace_access.hpp"

namespace mv::processing {

void Group_SplitBits(data::Type_Group& g, std::string_view WORD, std::string_view PREFIX,
                     std::span<const BitName> bits) {
  const data::Type_Trace* word = g.find(WORD);
  if (!word) return;
  const std::vector<double> w = data::trace_vector(*word, data::Group_Length(g));
  // Words are 16 bits at most; a logger storing them signed gives negative values, whose
  // two's-complement bits are the word's bits.
  std::vector<std::int64_t> iw(w.size());
  std::vector<bool> valid(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    // The 9e15 bound keeps values where doubles still hold exact whole numbers, so the cast to
    // int64 is defined; NaN, infinities and larger values are marked invalid.
    valid[i] = std::isfinite(w[i]) && std::fabs(w[i]) < 9.0e15;
    iw[i] = valid[i] ? static_cast<std::int64_t>(std::trunc(w[i])) : 0;
  }
  for (const BitName& b : bits) {
    std::vector<double> out(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
      out[i] = valid[i] ? static_cast<double>((iw[i] >> b.bit) & 1) : std::numeric_limits<double>::quiet_NaN();
    data::store_trace(g, std::string(PREFIX) + std::string(b.name), std::move(out));
  }
}

}  // namespace mv::processing
