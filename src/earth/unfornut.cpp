#include <satastro/unfornut.h>

#include <cmath>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// The 106 terms of the 1980 IAU nutation series (Wahr), in the row order of
// the published table. Generated from the published series; do not edit.

constexpr int NNUTTERMS = 106;

// One row of the series: the multipliers of the arguments, node first
// (Om, l, l', F, D), then, in arcseconds, the sine coefficient in longitude
// and its rate per Julian century, the cosine coefficient in obliquity and
// its rate per Julian century. All are single-precision floats: the
// multipliers are small integers, held exactly, and a float widens to 80
// bits exactly and in the multiplication itself; each coefficient is the
// float nearest to the published decimal (hence the F literals).
struct NUTROW {
  float ARG[5];
  float PSI0, PSI1, EPS0, EPS1;
};

constexpr NUTROW NUTTERMS[NNUTTERMS] = {
    {{ 1,  0,  0,  0,  0}, -17.1996F, -0.01742F, 9.2025F, 0.00089F},  // 1
    {{ 2,  0,  0,  0,  0}, 0.2062F, 0.00002F, -0.0895F, 0.00005F},  // 2
    {{ 1, -2,  0,  2,  0}, 0.0046F, 0.0F, -0.0024F, 0.0F},  // 3
    {{ 0,  2,  0, -2,  0}, 0.0011F, 0.0F, 0.0F, 0.0F},  // 4
    {{ 2, -2,  0,  2,  0}, -0.0003F, 0.0F, 0.0001F, 0.0F},  // 5
    {{ 0,  1, -1,  0, -1}, -0.0003F, 0.0F, 0.0F, 0.0F},  // 6
    {{ 1,  0, -2,  2, -2}, -0.0002F, 0.0F, 0.0001F, 0.0F},  // 7
    {{ 1,  2,  0, -2,  0}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 8
    {{ 2,  0,  0,  2, -2}, -1.3187F, -0.00016F, 0.5736F, -0.00031F},  // 9
    {{ 0,  0,  1,  0,  0}, 0.1426F, -0.00034F, 0.0054F, -0.00001F},  // 10
    {{ 2,  0,  1,  2, -2}, -0.0517F, 0.00012F, 0.0224F, -0.00006F},  // 11
    {{ 2,  0, -1,  2, -2}, 0.0217F, -0.00005F, -0.0095F, 0.00003F},  // 12
    {{ 1,  0,  0,  2, -2}, 0.0129F, 0.00001F, -0.007F, 0.0F},  // 13
    {{ 0,  2,  0,  0, -2}, 0.0048F, 0.0F, 0.0001F, 0.0F},  // 14
    {{ 0,  0,  0,  2, -2}, -0.0022F, 0.0F, 0.0F, 0.0F},  // 15
    {{ 0,  0,  2,  0,  0}, 0.0017F, -0.00001F, 0.0F, 0.0F},  // 16
    {{ 1,  0,  1,  0,  0}, -0.0015F, 0.0F, 0.0009F, 0.0F},  // 17
    {{ 2,  0,  2,  2, -2}, -0.0016F, 0.00001F, 0.0007F, 0.0F},  // 18
    {{ 1,  0, -1,  0,  0}, -0.0012F, 0.0F, 0.0006F, 0.0F},  // 19
    {{ 1, -2,  0,  0,  2}, -0.0006F, 0.0F, 0.0003F, 0.0F},  // 20
    {{ 1,  0, -1,  2, -2}, -0.0005F, 0.0F, 0.0003F, 0.0F},  // 21
    {{ 1,  2,  0,  0, -2}, 0.0004F, 0.0F, -0.0002F, 0.0F},  // 22
    {{ 1,  0,  1,  2, -2}, 0.0004F, 0.0F, -0.0002F, 0.0F},  // 23
    {{ 0,  1,  0,  0, -1}, -0.0004F, 0.0F, 0.0F, 0.0F},  // 24
    {{ 0,  2,  1,  0, -2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 25
    {{ 1,  0,  0, -2,  2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 26
    {{ 0,  0,  1, -2,  2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 27
    {{ 2,  0,  1,  0,  0}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 28
    {{ 1, -1,  0,  0,  1}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 29
    {{ 0,  0,  1,  2, -2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 30
    {{ 2,  0,  0,  2,  0}, -0.2274F, -0.00002F, 0.0977F, -0.00005F},  // 31
    {{ 0,  1,  0,  0,  0}, 0.0712F, 0.00001F, -0.0007F, 0.0F},  // 32
    {{ 1,  0,  0,  2,  0}, -0.0386F, -0.00004F, 0.02F, 0.0F},  // 33
    {{ 2,  1,  0,  2,  0}, -0.0301F, 0.0F, 0.0129F, -0.00001F},  // 34
    {{ 0,  1,  0,  0, -2}, -0.0158F, 0.0F, -0.0001F, 0.0F},  // 35
    {{ 2, -1,  0,  2,  0}, 0.0123F, 0.0F, -0.0053F, 0.0F},  // 36
    {{ 0,  0,  0,  0,  2}, 0.0063F, 0.0F, -0.0002F, 0.0F},  // 37
    {{ 1,  1,  0,  0,  0}, 0.0063F, 0.00001F, -0.0033F, 0.0F},  // 38
    {{ 1, -1,  0,  0,  0}, -0.0058F, -0.00001F, 0.0032F, 0.0F},  // 39
    {{ 2, -1,  0,  2,  2}, -0.0059F, 0.0F, 0.0026F, 0.0F},  // 40
    {{ 1,  1,  0,  2,  0}, -0.0051F, 0.0F, 0.0027F, 0.0F},  // 41
    {{ 2,  0,  0,  2,  2}, -0.0038F, 0.0F, 0.0016F, 0.0F},  // 42
    {{ 0,  2,  0,  0,  0}, 0.0029F, 0.0F, -0.0001F, 0.0F},  // 43
    {{ 2,  1,  0,  2, -2}, 0.0029F, 0.0F, -0.0012F, 0.0F},  // 44
    {{ 2,  2,  0,  2,  0}, -0.0031F, 0.0F, 0.0013F, 0.0F},  // 45
    {{ 0,  0,  0,  2,  0}, 0.0026F, 0.0F, -0.0001F, 0.0F},  // 46
    {{ 1, -1,  0,  2,  0}, 0.0021F, 0.0F, -0.001F, 0.0F},  // 47
    {{ 1, -1,  0,  0,  2}, 0.0016F, 0.0F, -0.0008F, 0.0F},  // 48
    {{ 1,  1,  0,  0, -2}, -0.0013F, 0.0F, 0.0007F, 0.0F},  // 49
    {{ 1, -1,  0,  2,  2}, -0.001F, 0.0F, 0.0005F, 0.0F},  // 50
    {{ 0,  1,  1,  0, -2}, -0.0007F, 0.0F, 0.0F, 0.0F},  // 51
    {{ 2,  0,  1,  2,  0}, 0.0007F, 0.0F, -0.0003F, 0.0F},  // 52
    {{ 2,  0, -1,  2,  0}, -0.0007F, 0.0F, 0.0003F, 0.0F},  // 53
    {{ 2,  1,  0,  2,  2}, -0.0008F, 0.0F, 0.0003F, 0.0F},  // 54
    {{ 0,  1,  0,  0,  2}, 0.0006F, 0.0F, 0.0F, 0.0F},  // 55
    {{ 2,  2,  0,  2, -2}, 0.0006F, 0.0F, -0.0003F, 0.0F},  // 56
    {{ 1,  0,  0,  0,  2}, -0.0006F, 0.0F, 0.0003F, 0.0F},  // 57
    {{ 1,  0,  0,  2,  2}, -0.0007F, 0.0F, 0.0003F, 0.0F},  // 58
    {{ 1,  1,  0,  2, -2}, 0.0006F, 0.0F, -0.0003F, 0.0F},  // 59
    {{ 1,  0,  0,  0, -2}, -0.0005F, 0.0F, 0.0003F, 0.0F},  // 60
    {{ 0,  1, -1,  0,  0}, 0.0005F, 0.0F, 0.0F, 0.0F},  // 61
    {{ 1,  2,  0,  2,  0}, -0.0005F, 0.0F, 0.0003F, 0.0F},  // 62
    {{ 0,  0,  1,  0, -2}, -0.0004F, 0.0F, 0.0F, 0.0F},  // 63
    {{ 0,  1,  0, -2,  0}, 0.0004F, 0.0F, 0.0F, 0.0F},  // 64
    {{ 0,  0,  0,  0,  1}, -0.0004F, 0.0F, 0.0F, 0.0F},  // 65
    {{ 0,  1,  1,  0,  0}, -0.0003F, 0.0F, 0.0F, 0.0F},  // 66
    {{ 0,  1,  0,  2,  0}, 0.0003F, 0.0F, 0.0F, 0.0F},  // 67
    {{ 2,  1, -1,  2,  0}, -0.0003F, 0.0F, 0.0001F, 0.0F},  // 68
    {{ 2, -1, -1,  2,  2}, -0.0003F, 0.0F, 0.0001F, 0.0F},  // 69
    {{ 1, -2,  0,  0,  0}, -0.0002F, 0.0F, 0.0001F, 0.0F},  // 70
    {{ 2,  3,  0,  2,  0}, -0.0003F, 0.0F, 0.0001F, 0.0F},  // 71
    {{ 2,  0, -1,  2,  2}, -0.0003F, 0.0F, 0.0001F, 0.0F},  // 72
    {{ 2,  1,  1,  2,  0}, 0.0002F, 0.0F, -0.0001F, 0.0F},  // 73
    {{ 1, -1,  0,  2, -2}, -0.0002F, 0.0F, 0.0001F, 0.0F},  // 74
    {{ 1,  2,  0,  0,  0}, 0.0002F, 0.0F, -0.0001F, 0.0F},  // 75
    {{ 2,  1,  0,  0,  0}, -0.0002F, 0.0F, 0.0001F, 0.0F},  // 76
    {{ 0,  3,  0,  0,  0}, 0.0002F, 0.0F, 0.0F, 0.0F},  // 77
    {{ 2,  0,  0,  2,  1}, 0.0002F, 0.0F, -0.0001F, 0.0F},  // 78
    {{ 2, -1,  0,  0,  0}, 0.0001F, 0.0F, -0.0001F, 0.0F},  // 79
    {{ 0,  1,  0,  0, -4}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 80
    {{ 2, -2,  0,  2,  2}, 0.0001F, 0.0F, -0.0001F, 0.0F},  // 81
    {{ 2, -1,  0,  2,  4}, -0.0002F, 0.0F, 0.0001F, 0.0F},  // 82
    {{ 0,  2,  0,  0, -4}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 83
    {{ 2,  1,  1,  2, -2}, 0.0001F, 0.0F, -0.0001F, 0.0F},  // 84
    {{ 1,  1,  0,  2,  2}, -0.0001F, 0.0F, 0.0001F, 0.0F},  // 85
    {{ 2, -2,  0,  2,  4}, -0.0001F, 0.0F, 0.0001F, 0.0F},  // 86
    {{ 2, -1,  0,  4,  0}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 87
    {{ 0,  1, -1,  0, -2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 88
    {{ 1,  2,  0,  2, -2}, 0.0001F, 0.0F, -0.0001F, 0.0F},  // 89
    {{ 2,  2,  0,  2,  2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 90
    {{ 1,  1,  0,  0,  2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 91
    {{ 2,  0,  0,  4, -2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 92
    {{ 2,  3,  0,  2, -2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 93
    {{ 0,  1,  0,  2, -2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 94
    {{ 1,  0,  1,  2,  0}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 95
    {{ 1, -1, -1,  0,  2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 96
    {{ 1,  0,  0, -2,  0}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 97
    {{ 2,  0,  0,  2, -1}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 98
    {{ 0,  0,  1,  0,  2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 99
    {{ 0,  1,  0, -2, -2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 100
    {{ 1,  0, -1,  2,  0}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 101
    {{ 1,  1,  1,  0, -2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 102
    {{ 0,  1,  0, -2,  2}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 103
    {{ 0,  2,  0,  0,  2}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 104
    {{ 2,  0,  0,  2,  4}, -0.0001F, 0.0F, 0.0F, 0.0F},  // 105
    {{ 0,  0,  1,  0,  1}, 0.0001F, 0.0F, 0.0F, 0.0F},  // 106
};

// The rows printed with the description of the series, as stored.
constexpr bool ROWIS(const NUTROW& W, const int (&ARG)[5], float PSI0, float PSI1, float EPS0,
                     float EPS1) {
  for (int K = 0; K < 5; ++K)
    if (W.ARG[K] != static_cast<float>(ARG[K])) return false;
  return W.PSI0 == PSI0 && W.PSI1 == PSI1 && W.EPS0 == EPS0 && W.EPS1 == EPS1;
}
static_assert(sizeof(NUTTERMS) / sizeof(NUTTERMS[0]) == 106);
static_assert(ROWIS(NUTTERMS[0], {1, 0, 0, 0, 0}, -17.1996F, -0.01742F, 9.2025F, 0.00089F));
static_assert(ROWIS(NUTTERMS[1], {2, 0, 0, 0, 0}, 0.2062F, 0.00002F, -0.0895F, 0.00005F));
static_assert(ROWIS(NUTTERMS[2], {1, -2, 0, 2, 0}, 0.0046F, 0.0F, -0.0024F, 0.0F));
static_assert(ROWIS(NUTTERMS[8], {2, 0, 0, 2, -2}, -1.3187F, -0.00016F, 0.5736F, -0.00031F));
static_assert(ROWIS(NUTTERMS[9], {0, 0, 1, 0, 0}, 0.1426F, -0.00034F, 0.0054F, -0.00001F));
static_assert(ROWIS(NUTTERMS[30], {2, 0, 0, 2, 0}, -0.2274F, -0.00002F, 0.0977F, -0.00005F));
static_assert(ROWIS(NUTTERMS[105], {0, 0, 1, 0, 1}, 0.0001F, 0.0F, 0.0F, 0.0F));

// R with its whole turns of 360 degrees removed toward zero: R - 360 K with
// K = R/360 truncated. K is a 16-bit count in the method; it is held here in
// a long double, which gives the same K and the same bits wherever the
// 16-bit count holds, and goes on without a wrap beyond. Past 2^62 turns
// (where 360 K may no longer be exact) the exact remainder is taken.
long double REDUCEDEGREES(long double R) {
  const long double Q = R / 360.0L;
  if (!(std::fabs(Q) < 4611686018427387904.0L)) return std::fmod(R, 360.0L);  // 2^62; NaN, inf
  const long double K = xm::intpart(Q);
  return R - 360.0L * K;
}

}  // namespace

long double TOGETEPSMEAN(long double TMJD) {
  const long double T = CENTURIES(TMJD);
  const long double T2 = T * T;
  const long double T3 = T2 * T;
  return ((84381.448L - 46.815L * T) - 0.00059L * T2 + 0.001813L * T3) * SECRAD;
}

void CLCFUNDARG(long double TMJD, TFUNDARG& FUNDARG) {
  const long double T = CENTURIES(TMJD);
  const long double T2 = T * T;
  const long double T3 = T2 * T;
  // Degrees. L is the 1980 IAU F plus the node
  // (125.04452222 - 1934.1362608 T + 0.00207083 T^2 + 0.00000222 T^3).
  FUNDARG[1] = (481267.8812772222L * T + 218.3164325L) - 0.00161167L * T2 + 0.00000528L * T3;
  FUNDARG[2] = (477198.8673980556L * T + 134.96298139L) + 0.00869722L * T2 + 0.00001778L * T3;
  FUNDARG[3] = (35999.05034L * T + 357.52772333L) - 0.00016028L * T2 - 0.00000333L * T3;
  FUNDARG[4] = (483202.0175380555L * T + 93.27191028L) - 0.0036825L * T2 + 0.00000306L * T3;
  FUNDARG[5] = (445267.11148L * T + 297.85036306L) - 0.00191417L * T2 + 0.00000528L * T3;
  for (int i = 1; i <= 5; ++i) FUNDARG[i] = REDUCEDEGREES(FUNDARG[i]) * GRARAD;
}

void CLCNUT(long double TMJD, long double& DELTAPSI, long double& DELTAEPS) {
  TFUNDARG FUNDARG;
  CLCFUNDARG(TMJD, FUNDARG);
  CLCNUTFROMARGS(TMJD, FUNDARG, DELTAPSI, DELTAEPS);
}

void CLCNUTFROMARGS(long double TMJD, const TFUNDARG& FUNDARG, long double& DELTAPSI,
                    long double& DELTAEPS) {
  const long double T = CENTURIES(TMJD);
  // The arguments and the sums in locals: the outputs may alias FUNDARG.
  const long double OM = FUNDARG[1] - FUNDARG[4], AL = FUNDARG[2], ALP = FUNDARG[3],
                    AF = FUNDARG[4], AD = FUNDARG[5];
  long double PSI = 0.0L, EPS = 0.0L;
  for (const NUTROW& W : NUTTERMS) {
    const float* M = W.ARG;
    const long double THETA = M[0] * OM + M[1] * AL + M[2] * ALP + M[3] * AF + M[4] * AD;
    long double S, C;
    xm::sincos(THETA, S, C);
    // Single-precision coefficients, widened exactly.
    const long double PSI0 = W.PSI0, PSI1 = W.PSI1;
    const long double EPS0 = W.EPS0, EPS1 = W.EPS1;
    PSI += (PSI0 + PSI1 * T) * S;
    EPS += (EPS0 + EPS1 * T) * C;
  }
  DELTAPSI = PSI * SECRAD;
  DELTAEPS = EPS * SECRAD;
}

}  // namespace satastro
