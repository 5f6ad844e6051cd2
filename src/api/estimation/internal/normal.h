// The normal equations of the estimators and their Cholesky solution.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace satastro::estimation_internal {

// A symmetric positive definite system A x = b, A row-major n x n.
struct Normal {
  std::size_t n = 0;
  std::vector<long double> a;
  std::vector<long double> b;

  explicit Normal(std::size_t size) : n(size), a(size * size, 0.0L), b(size, 0.0L) {}
};

// Solves (A + lambda diag A) x = b after scaling A by the square roots of
// its diagonal, and with inverse non-null also gives A^-1 (symmetrized).
// Throws estimation_error (SingularNormalMatrix) "WHO: ..." naming the
// parameter (names[i]) whose pivot vanishes.
std::vector<long double> solve(const Normal& ne, long double lambda, const std::vector<std::string>& names,
                               std::vector<long double>* inverse, const std::string& who);

}  // namespace satastro::estimation_internal
