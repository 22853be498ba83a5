#include "geo/downsample.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define MV_DOWNSAMPLE_SSE2 1
#endif

namespace mv::geo {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct WindowStats {
  std::size_t min_pos = 0, max_pos = 0, med_pos = 0;
  bool valid = true;  // false: the window has no valid value, its one point is NaN
};

// Buffers reused between windows.
struct Scratch {
  std::vector<double> values;
  std::vector<std::int8_t> bins;
};

// Smallest and largest of n > 0 values, and whether all of them are finite. Branch-free with
// independent accumulators; NaN never wins a comparison, and non-finite values are detected by
// x - x, which is zero only for finite x.
struct Range {
  double lo, hi;
  bool finite;
};

Range scan_range(const double* p, std::size_t n) {
  std::size_t i = 0;
  double lo = kInf, hi = -kInf, bad = 0.0;
#ifdef MV_DOWNSAMPLE_SSE2
  if (n >= 8) {
    __m128d lo0 = _mm_set1_pd(kInf), lo1 = lo0, hi0 = _mm_set1_pd(-kInf), hi1 = hi0;
    __m128d bad0 = _mm_setzero_pd(), bad1 = bad0;
    for (; i + 8 <= n; i += 8) {
      const __m128d a = _mm_loadu_pd(p + i), b = _mm_loadu_pd(p + i + 2);
      const __m128d c = _mm_loadu_pd(p + i + 4), d = _mm_loadu_pd(p + i + 6);
      // _mm_min_pd(x, acc) keeps acc when x is NaN.
      lo0 = _mm_min_pd(_mm_min_pd(a, c), lo0);
      lo1 = _mm_min_pd(_mm_min_pd(b, d), lo1);
      hi0 = _mm_max_pd(_mm_max_pd(a, c), hi0);
      hi1 = _mm_max_pd(_mm_max_pd(b, d), hi1);
      bad0 = _mm_or_pd(bad0, _mm_or_pd(_mm_sub_pd(a, a), _mm_sub_pd(c, c)));
      bad1 = _mm_or_pd(bad1, _mm_or_pd(_mm_sub_pd(b, b), _mm_sub_pd(d, d)));
    }
    alignas(16) double l[2], h[2], z[2];
    _mm_store_pd(l, _mm_min_pd(lo0, lo1));
    _mm_store_pd(h, _mm_max_pd(hi0, hi1));
    _mm_store_pd(z, _mm_or_pd(bad0, bad1));
    lo = std::min(l[0], l[1]);
    hi = std::max(h[0], h[1]);
    bad = z[0] + z[1];
  }
#endif
  for (; i < n; ++i) {
    const double v = p[i];
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
    bad += v - v;
  }
  return {lo, hi, bad == 0.0};  // any NaN or infinity leaves a NaN in bad
}

// Bucket selection for windows of finite values between lo < hi: every value gets one of 256
// equal-width buckets (the arithmetic is monotonic, so bucket order is value order), stored as
// a signed byte (bucket - 128) so that byte comparisons order buckets. The median's bucket is
// found by bisection with counting passes over the bytes, and only that bucket is selected.
// Searches for first positions look at the bytes first and compare values only within the
// bucket of the value sought.
struct Buckets {
  double lo, scale;
  std::int8_t of(double x) const {
    return static_cast<std::int8_t>(static_cast<int>(std::min((x - lo) * scale, 255.0)) - 128);
  }
};

// Buckets of v[0..n) into bins; the input stretch (next, next_n) that follows is prefetched
// meanwhile, so that it is in cache when its window comes.
void fill_buckets(const double* v, std::size_t n, Buckets bk, std::int8_t* bins, const double* next,
                  std::size_t next_n) {
  std::size_t i = 0;
#ifdef MV_DOWNSAMPLE_SSE2
  const __m128d vlo = _mm_set1_pd(bk.lo), vscale = _mm_set1_pd(bk.scale), vtop = _mm_set1_pd(255.0);
  const __m128i bias = _mm_set1_epi16(128);
  auto two = [&](std::size_t at) {  // two buckets as int32 in the low half
    const __m128d x = _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(v + at), vlo), vscale);
    return _mm_cvttpd_epi32(_mm_min_pd(x, vtop));
  };
  for (; i + 8 <= n; i += 8) {
    if (i < next_n) _mm_prefetch(reinterpret_cast<const char*>(next + i), _MM_HINT_T1);
    const __m128i q0 = _mm_unpacklo_epi64(two(i), two(i + 2));
    const __m128i q1 = _mm_unpacklo_epi64(two(i + 4), two(i + 6));
    const __m128i w = _mm_sub_epi16(_mm_packs_epi32(q0, q1), bias);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(bins + i), _mm_packs_epi16(w, w));
  }
#else
  (void)next, (void)next_n;
#endif
  for (; i < n; ++i) bins[i] = bk.of(v[i]);
}

// Number of bins below t.
std::size_t count_below(const std::int8_t* bins, std::size_t n, std::int8_t t) {
  std::size_t i = 0, count = 0;
#ifdef MV_DOWNSAMPLE_SSE2
  const __m128i tv = _mm_set1_epi8(t), zero = _mm_setzero_si128();
  auto below = [&](std::size_t at) {  // 0xff per byte below t
    return _mm_cmplt_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bins + at)), tv);
  };
  __m128i total = zero;
  while (i + 64 <= n) {
    // Four byte counters, each taking one block per step: flushed before they can wrap.
    const std::size_t stop = std::min(n & ~std::size_t{63}, i + std::size_t{255} * 64);
    __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
    for (; i < stop; i += 64) {
      a0 = _mm_sub_epi8(a0, below(i));
      a1 = _mm_sub_epi8(a1, below(i + 16));
      a2 = _mm_sub_epi8(a2, below(i + 32));
      a3 = _mm_sub_epi8(a3, below(i + 48));
    }
    const __m128i s01 = _mm_add_epi64(_mm_sad_epu8(a0, zero), _mm_sad_epu8(a1, zero));
    const __m128i s23 = _mm_add_epi64(_mm_sad_epu8(a2, zero), _mm_sad_epu8(a3, zero));
    total = _mm_add_epi64(total, _mm_add_epi64(s01, s23));
  }
  for (; i + 16 <= n; i += 16) total = _mm_add_epi64(total, _mm_sad_epu8(_mm_sub_epi8(zero, below(i)), zero));
  count = static_cast<std::size_t>(_mm_cvtsi128_si64(total)) +
          static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
#endif
  for (; i < n; ++i) count += bins[i] < t;
  return count;
}

// Calls f(i) for the positions i with bins[i] == b in increasing order until f returns true.
template <class F> void for_each_in_bucket(const std::int8_t* bins, std::size_t n, std::int8_t b, F f) {
  std::size_t i = 0;
#ifdef MV_DOWNSAMPLE_SSE2
  const __m128i bv = _mm_set1_epi8(b);
  for (; i + 16 <= n; i += 16) {
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bins + i)), bv)));
    for (; mask != 0; mask &= mask - 1)
      if (f(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return;
  }
#endif
  for (; i < n; ++i)
    if (bins[i] == b && f(i)) return;
}

// Low median (rank (n-1)/2) of the values v[0..n) already sorted into bins.
double bucket_low_median(const double* v, std::size_t n, const std::int8_t* bins, std::vector<double>& buf) {
  const std::size_t rank = (n - 1) / 2;
  // Largest bucket t with fewer than rank + 1 values below it; below = that count.
  int t = 0, t_end = 256;
  std::size_t below = 0;
  while (t_end - t > 1) {
    const int mid = (t + t_end) / 2;
    const std::size_t c = count_below(bins, n, static_cast<std::int8_t>(mid - 128));
    if (c <= rank) t = mid, below = c;
    else t_end = mid;
  }
  if (buf.size() < n) buf.resize(n);
  double* sel = buf.data();
  std::size_t k = 0;
  for_each_in_bucket(bins, n, static_cast<std::int8_t>(t - 128), [&](std::size_t i) {
    sel[k++] = v[i];
    return false;
  });
  double* mid = sel + (rank - below);
  std::nth_element(sel, mid, sel + k);
  return *mid;
}

// Position of the first value equal to x (one of v[0..n)), looked up in its bucket; a plain
// search only if the bucket arithmetic ever disagreed with itself.
std::size_t first_in_bucket(const double* v, std::size_t n, const std::int8_t* bins, Buckets bk, double x) {
  std::size_t pos = n;
  for_each_in_bucket(bins, n, bk.of(x), [&](std::size_t i) { return v[i] == x ? (pos = i, true) : false; });
  return pos < n ? pos : static_cast<std::size_t>(std::find(v, v + n, x) - v);
}

// Low median of the valid values of w by copying them all and selecting; NaN when there is none.
double low_median_copy(std::span<const double> w, std::vector<double>& buf) {
  buf.clear();
  for (const double v : w)
    if (std::isfinite(v)) buf.push_back(v);
  if (buf.empty()) return std::numeric_limits<double>::quiet_NaN();
  const auto mid = buf.begin() + static_cast<std::ptrdiff_t>((buf.size() - 1) / 2);
  std::nth_element(buf.begin(), mid, buf.end());
  return *mid;
}

// Positions of the first minimum, maximum and low median of the valid values of w; all three
// sit in the middle when the window has no valid value. The common case (all values finite)
// takes one streaming pass for the range, then works on the window while it is in cache.
WindowStats window_stats(std::span<const double> w, std::span<const double> next, Scratch& scratch) {
  const double* p = w.data();
  const std::size_t n = w.size();
  const Range r = scan_range(p, n);
  const double span = r.hi - r.lo, scale = 256.0 / span;
  if (r.finite && span > 0 && span < kInf && scale < kInf) {
    const Buckets bk{r.lo, scale};
    if (scratch.bins.size() < n) scratch.bins.resize(n);
    std::int8_t* bins = scratch.bins.data();
    fill_buckets(p, n, bk, bins, next.data(), next.size());
    const double med = bucket_low_median(p, n, bins, scratch.values);
    return {first_in_bucket(p, n, bins, bk, r.lo), first_in_bucket(p, n, bins, bk, r.hi),
            first_in_bucket(p, n, bins, bk, med), true};
  }
  if (r.finite && r.hi == r.lo) return {0, 0, 0, true};  // flat
  // Windows with invalid values and ranges too narrow for buckets.
  double lo = r.lo, hi = r.hi;
  if (!r.finite) {
    lo = kInf, hi = -kInf;
    for (const double v : w)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  const double med = low_median_copy(w, scratch.values);
  if (std::isnan(med)) return {n / 2, n / 2, n / 2, false};
  auto first = [&](double x) { return static_cast<std::size_t>(std::find(w.begin(), w.end(), x) - w.begin()); };
  return {first(lo), first(hi), first(med), true};
}

}  // namespace

Downsampled downsample_minmaxavg(std::span<const double> X, std::span<const double> Y, std::size_t sample_count) {
  Downsampled out;
  const std::size_t n = std::min(X.size(), Y.size());
  const std::size_t m = sample_count / 3;
  if (n == 0 || m == 0) return out;
  out.x.reserve(3 * m);
  out.y.reserve(3 * m);
  const double denom = static_cast<double>(4 * m);
  auto spread = [&](std::size_t k) {
    return static_cast<std::size_t>(static_cast<double>(k) / denom * static_cast<double>(n - 1));
  };
  Scratch scratch;
  std::size_t picked[3];
  for (std::size_t win = 0; win < m; ++win) {
    const std::size_t k = 4 * win;
    const std::size_t i_start = spread(k), i0 = spread(k + 1), i1 = spread(k + 2), i2 = spread(k + 3);
    std::size_t i_end = spread(k + 4);
    if (win + 1 == m) i_end = n;  // the final window keeps the last sample
    if (i_end <= i_start) i_end = i_start + 1;
    const auto w = Y.subspan(i_start, i_end - i_start);
    const auto next = Y.first(n).subspan(i_end, std::min(n - i_end, w.size()));
    const WindowStats s = window_stats(w, next, scratch);

    std::size_t count = 0;
    picked[count++] = s.med_pos;
    out.x.push_back(X[i0]);
    if (s.min_pos != s.med_pos) {
      picked[count++] = s.min_pos;
      out.x.push_back(X[i1]);
    }
    if (s.max_pos != s.med_pos) {
      picked[count++] = s.max_pos;
      out.x.push_back(X[i2]);
    }
    std::sort(picked, picked + count);
    for (std::size_t i = 0; i < count; ++i)
      out.y.push_back(s.valid ? w[picked[i]] : std::numeric_limits<double>::quiet_NaN());
  }
  return out;
}

}  // namespace mv::geo
