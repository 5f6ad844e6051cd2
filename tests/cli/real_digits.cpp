// The command line's reals against the C++ library's own %.*Lg formatting
// (std::to_chars, general, with the precision): the same characters for every
// digit count, over the magnitudes of orbits and of their small terms, at the
// exact ties and carries where a rounding slip would show, and at the edges
// where the formatter hands over to the library. Exit status 0 passed, 1 failed.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "output.h"

namespace {

int failures = 0;

std::string reference(long double x, int digits) {
  char buf[128];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, digits);
  return std::string(buf, r.ptr);
}

void check(long double x, int digits) {
  const satastro::cli::Formatter f(satastro::cli::Format::Csv, digits);
  const std::string got = f.real(x, "x");
  const std::string want = reference(x, digits);
  if (got != want && ++failures <= 20) {
    unsigned char bytes[10];
    std::memcpy(bytes, &x, sizeof bytes);
    std::printf("FAIL: digits %d: %s, want %s (bytes", digits, got.c_str(), want.c_str());
    for (int k = 9; k >= 0; --k) std::printf(" %02x", bytes[k]);
    std::printf(")\n");
  }
}

// An 80-bit real from its significand (the integer bit set) and exponent.
long double make(std::uint64_t m, int e) { return std::ldexp(static_cast<long double>(m | (std::uint64_t{1} << 63)), e - 63); }

}  // namespace

int main() {
  std::mt19937_64 random(20270103);
  // Every digit count over magnitudes from 1e-60 to 1e25: random significands.
  for (int digits = 1; digits <= 21; ++digits)
    for (int e = -200; e <= 85; ++e)
      for (int k = 0; k < 40; ++k) {
        const long double x = make(random(), e);
        check(x, digits);
        check(-x, digits);
      }
  // Exact ties: integers and binary fractions ending in a 5 one digit past
  // the kept ones (half to even, as printf), and their neighbours.
  for (int digits = 1; digits <= 19; ++digits)
    for (int k = 0; k < 3000; ++k) {
      const std::uint64_t whole = random() % 100000000000000000ULL;
      const int shift = static_cast<int>(random() % 40);
      const long double tie = std::ldexp(static_cast<long double>(whole * 10 + 5), -shift);
      for (const long double x : {tie, std::nextafter(tie, 0.0L), std::nextafter(tie, 1e30L)}) check(x, digits);
    }
  // Carries into a new power of ten (9.99...), the powers of ten, the
  // numbers of few digits the tables are full of.
  for (int digits = 1; digits <= 21; ++digits) {
    long double p = 1.0E-40L;
    for (int k = -40; k <= 30; ++k, p *= 10.0L) {
      for (const long double x : {p, std::nextafter(p, 0.0L), std::nextafter(p, 1e4000L), p * (1.0L - 1.0E-19L),
                                  p * (1.0L - 5.0E-19L), p * 0.99999999999999999L, p * 0.5L, p * 0.25L}) {
        check(x, digits);
        check(-x, digits);
      }
    }
    for (int k = 0; k <= 1000; ++k) {
      check(static_cast<long double>(k), digits);
      check(static_cast<long double>(k) / 8.0L, digits);
      check(static_cast<long double>(k) / 1000.0L, digits);
    }
  }
  // Where the library formats: zeros, subnormals, the largest and smallest.
  const long double edges[] = {0.0L,
                               -0.0L,
                               std::numeric_limits<long double>::denorm_min(),
                               std::numeric_limits<long double>::min(),
                               std::numeric_limits<long double>::max(),
                               std::numeric_limits<long double>::epsilon(),
                               9223372036854775807.0L,
                               9223372036854775808.0L,
                               18446744073709551615.0L};
  for (int digits = 1; digits <= 21; ++digits)
    for (const long double x : edges) {
      check(x, digits);
      check(-x, digits);
    }
  if (failures) std::printf("%d failures\n", failures);
  return failures ? 1 : 0;
}
