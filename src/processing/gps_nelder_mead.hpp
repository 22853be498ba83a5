// Derivative-free minimiser (Nelder-Mead simplex) for small parameter vectors.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace mv::processing {

struct NelderMeadResult {
  std::vector<double> x;
  double fun = 0.0;
  int iterations = 0;
  bool converged = false;
};

struct NelderMeadOptions {
  // Converged when every vertex lies within xatol of the best one in each coordinate and
  // every function value within fatol of the best value.
  double xatol = 1e-6;
  double fatol = 1e-6;
  int max_iterations = 0;  // 0: 1000 per parameter
};

// Minimises f from x0. The start simplex moves each coordinate by 5 % (0.00025 for a zero
// coordinate). A NaN function value counts as worse than any number.
NelderMeadResult nelder_mead(const std::function<double(std::span<const double>)>& f, std::vector<double> x0,
                             const NelderMeadOptions& opt = {});

}  // namespace mv::processing
