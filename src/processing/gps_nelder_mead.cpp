/*
 * Minimises a function of a small parameter vector with a simplex of n + 1 vertices held in sim,
 * with their losses in fv at the same index. The simplex is re-sorted best first after every step.
 * Each iteration replaces the worst vertex by a point on the line through it and the centroid of
 * the others (reflection, expansion or contraction), or shrinks every vertex towards the best. The
 * search stops when all vertices and losses lie within the tolerances of the best, or at the
 * iteration limit, and returns the best vertex.
 */
#include "processing/gps_nelder_mead.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace mv::processing {

namespace {

// NaN sorts last so that an undefined loss never becomes the best vertex.
double rank_value(double v) { return std::isnan(v) ? std::numeric_limits<double>::infinity() : v; }

}  // namespace

NelderMeadResult nelder_mead(const std::function<double(std::span<const double>)>& f, std::vector<double> x0,
                             const NelderMeadOptions& opt) {
  constexpr double kReflect = 1.0, kExpand = 2.0, kContract = 0.5, kShrink = 0.5;
  const std::size_t n = x0.size();
  // An empty x0 leaves one vertex, which counts as converged at once, so the loop never runs and
  // that vertex is returned.
  const int max_it = opt.max_iterations > 0 ? opt.max_iterations : static_cast<int>(1000 * std::max<std::size_t>(n, 1));
  auto eval = [&](const std::vector<double>& x) { return rank_value(f(x)); };

  std::vector<std::vector<double>> sim(n + 1, x0);
  // Example: x0 = (0, 0) gives the vertices (0, 0), (0.00025, 0) and (0, 0.00025); a coordinate of
  // 110 moves to 115.5 in its vertex.
  for (std::size_t k = 0; k < n; ++k) sim[k + 1][k] = x0[k] != 0.0 ? x0[k] * 1.05 : 0.00025;
  std::vector<double> fv(n + 1);
  for (std::size_t i = 0; i <= n; ++i) fv[i] = eval(sim[i]);

  std::vector<std::size_t> order(n + 1);
  auto sort_simplex = [&] {
    std::iota(order.begin(), order.end(), 0);
    // Stable sort keeps the earlier vertex on ties. The mapping of NaN to infinity makes the
    // comparison a strict order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return fv[a] < fv[b]; });
    std::vector<std::vector<double>> s2(n + 1);
    std::vector<double> f2(n + 1);
    for (std::size_t i = 0; i <= n; ++i) {
      s2[i] = std::move(sim[order[i]]);
      f2[i] = fv[order[i]];
    }
    sim.swap(s2);
    fv.swap(f2);
  };
  auto converged = [&] {
    for (std::size_t i = 1; i <= n; ++i) {
      // Written as a negated <= so that a NaN difference, as between two infinite losses, counts
      // as not converged.
      if (!(std::abs(fv[i] - fv[0]) <= opt.fatol)) return false;
      for (std::size_t k = 0; k < n; ++k)
        if (!(std::abs(sim[i][k] - sim[0][k]) <= opt.xatol)) return false;
    }
    return true;
  };
  auto blend = [&](const std::vector<double>& c, double t) {
    // c + t (c - worst)
    std::vector<double> x(n);
    // The factor t selects the step: 1 reflects, 2 expands, 0.5 contracts outside, and -0.5
    // contracts inside, halfway between the centroid and the worst vertex.
    for (std::size_t k = 0; k < n; ++k) x[k] = c[k] + t * (c[k] - sim[n][k]);
    return x;
  };

  NelderMeadResult res;
  sort_simplex();
  int it = 0;
  for (; it < max_it && !converged(); ++it) {
    // Centroid of the n best vertices; the worst, at index n, is excluded.
    std::vector<double> c(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t k = 0; k < n; ++k) c[k] += sim[i][k] / static_cast<double>(n);
    const std::vector<double> xr = blend(c, kReflect);
    const double fr = eval(xr);
    bool shrink = false;
    // Better than the best: try going twice as far and keep whichever of the two points has the
    // lower loss.
    if (fr < fv[0]) {
      const std::vector<double> xe = blend(c, kReflect * kExpand);
      const double fe = eval(xe);
      if (fe < fr) {
        sim[n] = xe;
        fv[n] = fe;
      } else {
        sim[n] = xr;
        fv[n] = fr;
      }
    } else if (fr < fv[n - 1]) {
      sim[n] = xr;
      fv[n] = fr;
    } else if (fr < fv[n]) {  // outside contraction
      const std::vector<double> xc = blend(c, kContract * kReflect);
      const double fc = eval(xc);
      // The outside contraction is accepted if it is no worse than the reflection; otherwise the
      // whole simplex shrinks.
      if (fc <= fr) {
        sim[n] = xc;
        fv[n] = fc;
      } else {
        shrink = true;
      }
    } else {  // inside contraction
      const std::vector<double> xcc = blend(c, -kContract);
      const double fcc = eval(xcc);
      if (fcc < fv[n]) {
        sim[n] = xcc;
        fv[n] = fcc;
      } else {
        shrink = true;
      }
    }
    // Every vertex except the best moves halfway towards it and is evaluated again.
    if (shrink) {
      for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t k = 0; k < n; ++k) sim[i][k] = sim[0][k] + kShrink * (sim[i][k] - sim[0][k]);
        fv[i] = eval(sim[i]);
      }
    }
    sort_simplex();
  }
  // Checked again on the final simplex, so this is false when the iteration limit ended the
  // search.
  res.converged = converged();
  res.iterations = it;
  res.x = sim[0];
  res.fun = fv[0];
  return res;
}

}  // namespace mv::processing
