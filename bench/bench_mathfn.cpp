// The candidates for the elementary functions: the C library's long double
// functions against the x87 instructions behind unmathfn.h.
#include <benchmark/benchmark.h>

#include <cmath>

#include <satastro/unmathfn.h>

using namespace satastro;

namespace {

// Arguments spread like those of the series: a few radians, varying.
long double NEXTARG(long double& X) {
  // Steps the argument and wraps it, so X stays above -12 and at most 12 and differs on each call.
  // From 0.1 the 16th call gives about 11.93; the 17th reaches 12.66 and wraps to -11.34.
  X = X + 0.7390851332151606416L;
  if (X > 12.0L) X = X - 24.0L;
  return X;
}

// F is a template argument, so the call is direct rather than through a pointer held at run time.
// Each row's time also includes NEXTARG and the addition, the same for both libraries: compare
// differences between rows, since ratios are diluted.
template <long double (*F)(long double)>
void BM_UNARY(benchmark::State& STATE) {
  long double X = 0.1L, ACC = 0.0L;
  for (auto _ : STATE) {
    ACC = ACC + F(NEXTARG(X));
    benchmark::DoNotOptimize(ACC);
  }
}

long double LIBSIN(long double X) { return ::sinl(X); }
long double LIBCOS(long double X) { return ::cosl(X); }
long double LIBATAN(long double X) { return ::atanl(X); }
// NEXTARG also yields negative values, whose root would be NaN; fabs folds them to 0 to 12.
long double LIBSQRT(long double X) { return ::sqrtl(std::fabs(X)); }
long double LIBEXP(long double X) { return ::expl(X); }
// The 0.5 keeps the argument between 0.5 and 12.5, clear of the pole of the logarithm at zero.
long double LIBLOG(long double X) { return ::logl(std::fabs(X) + 0.5L); }
long double XSIN(long double X) { return xm::sin(X); }
long double XCOS(long double X) { return xm::cos(X); }
long double XATAN(long double X) { return xm::atan(X); }
long double XSQRT(long double X) { return xm::sqrt(std::fabs(X)); }
long double XLOG(long double X) { return xm::ln(std::fabs(X) + 0.5L); }

void BM_LIBSINCOS(benchmark::State& STATE) {
  long double X = 0.1L, ACC = 0.0L;
  for (auto _ : STATE) {
    // Taken once, so that sine and cosine share one argument, as in BM_XSINCOS; a second NEXTARG
    // would advance X again.
    long double A = NEXTARG(X);
    ACC = ACC + ::sinl(A) + ::cosl(A);
    benchmark::DoNotOptimize(ACC);
  }
}

void BM_XSINCOS(benchmark::State& STATE) {
  long double X = 0.1L, ACC = 0.0L;
  for (auto _ : STATE) {
    long double S, C;
    xm::sincos(NEXTARG(X), S, C);
    ACC = ACC + S + C;
    benchmark::DoNotOptimize(ACC);
  }
}

}  // namespace

BENCHMARK(BM_UNARY<LIBSIN>)->Name("libm/sinl");
BENCHMARK(BM_UNARY<XSIN>)->Name("x87/fsin");
BENCHMARK(BM_UNARY<LIBCOS>)->Name("libm/cosl");
BENCHMARK(BM_UNARY<XCOS>)->Name("x87/fcos");
BENCHMARK(BM_LIBSINCOS)->Name("libm/sinl+cosl");
BENCHMARK(BM_XSINCOS)->Name("x87/fsincos");
BENCHMARK(BM_UNARY<LIBATAN>)->Name("libm/atanl");
BENCHMARK(BM_UNARY<XATAN>)->Name("x87/fpatan");
BENCHMARK(BM_UNARY<LIBSQRT>)->Name("libm/sqrtl");
BENCHMARK(BM_UNARY<XSQRT>)->Name("x87/fsqrt");
// The exponential has no x87 row beside it.
BENCHMARK(BM_UNARY<LIBEXP>)->Name("libm/expl");
BENCHMARK(BM_UNARY<LIBLOG>)->Name("libm/logl");
BENCHMARK(BM_UNARY<XLOG>)->Name("x87/fyl2x");
