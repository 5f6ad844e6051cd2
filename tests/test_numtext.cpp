// The fixed-point number text of the listings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "unjoblst.h"

using namespace satastro;

namespace {

struct NUMCASE {
  long double X;
  int W, D;
  const char* TEXT;
};

}  // namespace

TEST(NumberText, Table) {
  const long double INF = std::numeric_limits<long double>::infinity();
  const NUMCASE CASES[] = {
      // The 17-digit cap: 5 integer digits leave 12 produced decimals.
      {51544.1L, 19, 15, "51544.100000000000000"},
      // Rounds to zero from below and keeps the sign.
      {-0.0001L, 14, 3, "        -0.000"},
      // A pure fraction just below 1 rounds up through the carry.
      {1.0L - 1.0E-17L, 20, 15, "   1.000000000000000"},
      // The carry runs from the fraction into the integer digits.
      {9.9996L, 10, 3, "    10.000"},
      {0.0L, 6, 2, "  0.00"},
      {-0.0L, 6, 2, " -0.00"},
      // Wider than the field: printed whole.
      {123456.789L, 4, 2, "123456.79"},
      {1.5L, 0, 0, "2"},
      {-2.5L, 5, 0, "   -3"},
      {0.5L, 5, 2, " 0.50"},
      {0.25L, 6, 1, "   0.3"},
      // Scaling of pure fractions: z leading zeros, d - z produced digits.
      {0.0123456789L, 12, 5, "     0.01235"},
      {0.0006L, 7, 3, "  0.001"},
      {0.0004L, 7, 3, "  0.000"},
      {0.00004L, 7, 3, "  0.000"},
      {0.0999999L, 7, 3, "  0.100"},
      {-0.587785252292473142L, 20, 15, "  -0.587785252292473"},
      // d above 17 counts as 17: 9 leading zeros leave 8 produced digits.
      {1.234567890123456789E-10L, 25, 20, "      0.00000000012345679"},
      // d above 17 counts as 17.
      {0.125L, 0, 20, "0.12500000000000000"},
      // A value just below 1 gives the single integer digit 0.
      {1.0L - 5.0E-20L, 0, 3, "1.000"},
      {12345678901234567.0L, 0, 2, "12345678901234567.00"},
      {100.0L, 8, 3, " 100.000"},
      {-1.0E-30L, 0, 4, "-0.0000"},
      {INF, 6, 2, "  +Inf"},
      {-INF, 0, 2, "-Inf"},
      {std::numeric_limits<long double>::quiet_NaN(), 5, 2, "  Nan"},
  };
  for (const NUMCASE& C : CASES)
    EXPECT_EQ(FIXEDTEXT(C.X, C.W, C.D), C.TEXT) << "X = " << static_cast<double>(C.X) << " [" << C.W << ":"
                                                << C.D << "]";
}

TEST(NumberText, SeventeenDigitsThenZeros) {
  // 1/3 with 17 decimals: 17 produced digits; with 3 integer digits, 14.
  EXPECT_EQ(FIXEDTEXT(1.0L / 3.0L, 0, 17), "0.33333333333333333");
  EXPECT_EQ(FIXEDTEXT(100.0L + 1.0L / 3.0L, 0, 17), "100.33333333333333000");
}

TEST(NumberText, HugeValuesAreDefined) {
  // No listing prints these; the text must still be well formed.
  EXPECT_EQ(FIXEDTEXT(1.0E20L, 0, 2), "100000000000000000000.00");
  EXPECT_EQ(FIXEDTEXT(-1.0E40L, 0, 2).substr(0, 3), "-1.");
  EXPECT_LE(FIXEDTEXT(std::numeric_limits<long double>::max(), 0, 17).size(), FIXEDTEXTMAX);
}
