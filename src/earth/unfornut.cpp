#include <satastro/unfornut.h>

#include <cmath>
#include <cstdint>

#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// The 106 terms of the 1980 IAU nutation series (Wahr), in the row order of
// the published table. Generated from the published series; do not edit.
//
// NUTARG: multipliers of the arguments, node first: Om, l, l', F, D.
// COEFNUT: arcseconds: sine coefficient in longitude and its rate per Julian
// century, cosine coefficient in obliquity and its rate per Julian century.
// Held in single precision: each value is the float nearest to the published
// decimal (hence the F literals), widened exactly to 80 bits when read.

constexpr int NNUTTERMS = 106;

constexpr std::int8_t NUTARG[NNUTTERMS][5] = {
    { 1,  0,  0,  0,  0},  // 1
    { 2,  0,  0,  0,  0},  // 2
    { 1, -2,  0,  2,  0},  // 3
    { 0,  2,  0, -2,  0},  // 4
    { 2, -2,  0,  2,  0},  // 5
    { 0,  1, -1,  0, -1},  // 6
    { 1,  0, -2,  2, -2},  // 7
    { 1,  2,  0, -2,  0},  // 8
    { 2,  0,  0,  2, -2},  // 9
    { 0,  0,  1,  0,  0},  // 10
    { 2,  0,  1,  2, -2},  // 11
    { 2,  0, -1,  2, -2},  // 12
    { 1,  0,  0,  2, -2},  // 13
    { 0,  2,  0,  0, -2},  // 14
    { 0,  0,  0,  2, -2},  // 15
    { 0,  0,  2,  0,  0},  // 16
    { 1,  0,  1,  0,  0},  // 17
    { 2,  0,  2,  2, -2},  // 18
    { 1,  0, -1,  0,  0},  // 19
    { 1, -2,  0,  0,  2},  // 20
    { 1,  0, -1,  2, -2},  // 21
    { 1,  2,  0,  0, -2},  // 22
    { 1,  0,  1,  2, -2},  // 23
    { 0,  1,  0,  0, -1},  // 24
    { 0,  2,  1,  0, -2},  // 25
    { 1,  0,  0, -2,  2},  // 26
    { 0,  0,  1, -2,  2},  // 27
    { 2,  0,  1,  0,  0},  // 28
    { 1, -1,  0,  0,  1},  // 29
    { 0,  0,  1,  2, -2},  // 30
    { 2,  0,  0,  2,  0},  // 31
    { 0,  1,  0,  0,  0},  // 32
    { 1,  0,  0,  2,  0},  // 33
    { 2,  1,  0,  2,  0},  // 34
    { 0,  1,  0,  0, -2},  // 35
    { 2, -1,  0,  2,  0},  // 36
    { 0,  0,  0,  0,  2},  // 37
    { 1,  1,  0,  0,  0},  // 38
    { 1, -1,  0,  0,  0},  // 39
    { 2, -1,  0,  2,  2},  // 40
    { 1,  1,  0,  2,  0},  // 41
    { 2,  0,  0,  2,  2},  // 42
    { 0,  2,  0,  0,  0},  // 43
    { 2,  1,  0,  2, -2},  // 44
    { 2,  2,  0,  2,  0},  // 45
    { 0,  0,  0,  2,  0},  // 46
    { 1, -1,  0,  2,  0},  // 47
    { 1, -1,  0,  0,  2},  // 48
    { 1,  1,  0,  0, -2},  // 49
    { 1, -1,  0,  2,  2},  // 50
    { 0,  1,  1,  0, -2},  // 51
    { 2,  0,  1,  2,  0},  // 52
    { 2,  0, -1,  2,  0},  // 53
    { 2,  1,  0,  2,  2},  // 54
    { 0,  1,  0,  0,  2},  // 55
    { 2,  2,  0,  2, -2},  // 56
    { 1,  0,  0,  0,  2},  // 57
    { 1,  0,  0,  2,  2},  // 58
    { 1,  1,  0,  2, -2},  // 59
    { 1,  0,  0,  0, -2},  // 60
    { 0,  1, -1,  0,  0},  // 61
    { 1,  2,  0,  2,  0},  // 62
    { 0,  0,  1,  0, -2},  // 63
    { 0,  1,  0, -2,  0},  // 64
    { 0,  0,  0,  0,  1},  // 65
    { 0,  1,  1,  0,  0},  // 66
    { 0,  1,  0,  2,  0},  // 67
    { 2,  1, -1,  2,  0},  // 68
    { 2, -1, -1,  2,  2},  // 69
    { 1, -2,  0,  0,  0},  // 70
    { 2,  3,  0,  2,  0},  // 71
    { 2,  0, -1,  2,  2},  // 72
    { 2,  1,  1,  2,  0},  // 73
    { 1, -1,  0,  2, -2},  // 74
    { 1,  2,  0,  0,  0},  // 75
    { 2,  1,  0,  0,  0},  // 76
    { 0,  3,  0,  0,  0},  // 77
    { 2,  0,  0,  2,  1},  // 78
    { 2, -1,  0,  0,  0},  // 79
    { 0,  1,  0,  0, -4},  // 80
    { 2, -2,  0,  2,  2},  // 81
    { 2, -1,  0,  2,  4},  // 82
    { 0,  2,  0,  0, -4},  // 83
    { 2,  1,  1,  2, -2},  // 84
    { 1,  1,  0,  2,  2},  // 85
    { 2, -2,  0,  2,  4},  // 86
    { 2, -1,  0,  4,  0},  // 87
    { 0,  1, -1,  0, -2},  // 88
    { 1,  2,  0,  2, -2},  // 89
    { 2,  2,  0,  2,  2},  // 90
    { 1,  1,  0,  0,  2},  // 91
    { 2,  0,  0,  4, -2},  // 92
    { 2,  3,  0,  2, -2},  // 93
    { 0,  1,  0,  2, -2},  // 94
    { 1,  0,  1,  2,  0},  // 95
    { 1, -1, -1,  0,  2},  // 96
    { 1,  0,  0, -2,  0},  // 97
    { 2,  0,  0,  2, -1},  // 98
    { 0,  0,  1,  0,  2},  // 99
    { 0,  1,  0, -2, -2},  // 100
    { 1,  0, -1,  2,  0},  // 101
    { 1,  1,  1,  0, -2},  // 102
    { 0,  1,  0, -2,  2},  // 103
    { 0,  2,  0,  0,  2},  // 104
    { 2,  0,  0,  2,  4},  // 105
    { 0,  0,  1,  0,  1},  // 106
};

constexpr float COEFNUT[NNUTTERMS][4] = {
    {-17.1996F, -0.01742F, 9.2025F, 0.00089F},  // 1
    {0.2062F, 0.00002F, -0.0895F, 0.00005F},  // 2
    {0.0046F, 0.0F, -0.0024F, 0.0F},  // 3
    {0.0011F, 0.0F, 0.0F, 0.0F},  // 4
    {-0.0003F, 0.0F, 0.0001F, 0.0F},  // 5
    {-0.0003F, 0.0F, 0.0F, 0.0F},  // 6
    {-0.0002F, 0.0F, 0.0001F, 0.0F},  // 7
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 8
    {-1.3187F, -0.00016F, 0.5736F, -0.00031F},  // 9
    {0.1426F, -0.00034F, 0.0054F, -0.00001F},  // 10
    {-0.0517F, 0.00012F, 0.0224F, -0.00006F},  // 11
    {0.0217F, -0.00005F, -0.0095F, 0.00003F},  // 12
    {0.0129F, 0.00001F, -0.007F, 0.0F},  // 13
    {0.0048F, 0.0F, 0.0001F, 0.0F},  // 14
    {-0.0022F, 0.0F, 0.0F, 0.0F},  // 15
    {0.0017F, -0.00001F, 0.0F, 0.0F},  // 16
    {-0.0015F, 0.0F, 0.0009F, 0.0F},  // 17
    {-0.0016F, 0.00001F, 0.0007F, 0.0F},  // 18
    {-0.0012F, 0.0F, 0.0006F, 0.0F},  // 19
    {-0.0006F, 0.0F, 0.0003F, 0.0F},  // 20
    {-0.0005F, 0.0F, 0.0003F, 0.0F},  // 21
    {0.0004F, 0.0F, -0.0002F, 0.0F},  // 22
    {0.0004F, 0.0F, -0.0002F, 0.0F},  // 23
    {-0.0004F, 0.0F, 0.0F, 0.0F},  // 24
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 25
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 26
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 27
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 28
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 29
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 30
    {-0.2274F, -0.00002F, 0.0977F, -0.00005F},  // 31
    {0.0712F, 0.00001F, -0.0007F, 0.0F},  // 32
    {-0.0386F, -0.00004F, 0.02F, 0.0F},  // 33
    {-0.0301F, 0.0F, 0.0129F, -0.00001F},  // 34
    {-0.0158F, 0.0F, -0.0001F, 0.0F},  // 35
    {0.0123F, 0.0F, -0.0053F, 0.0F},  // 36
    {0.0063F, 0.0F, -0.0002F, 0.0F},  // 37
    {0.0063F, 0.00001F, -0.0033F, 0.0F},  // 38
    {-0.0058F, -0.00001F, 0.0032F, 0.0F},  // 39
    {-0.0059F, 0.0F, 0.0026F, 0.0F},  // 40
    {-0.0051F, 0.0F, 0.0027F, 0.0F},  // 41
    {-0.0038F, 0.0F, 0.0016F, 0.0F},  // 42
    {0.0029F, 0.0F, -0.0001F, 0.0F},  // 43
    {0.0029F, 0.0F, -0.0012F, 0.0F},  // 44
    {-0.0031F, 0.0F, 0.0013F, 0.0F},  // 45
    {0.0026F, 0.0F, -0.0001F, 0.0F},  // 46
    {0.0021F, 0.0F, -0.001F, 0.0F},  // 47
    {0.0016F, 0.0F, -0.0008F, 0.0F},  // 48
    {-0.0013F, 0.0F, 0.0007F, 0.0F},  // 49
    {-0.001F, 0.0F, 0.0005F, 0.0F},  // 50
    {-0.0007F, 0.0F, 0.0F, 0.0F},  // 51
    {0.0007F, 0.0F, -0.0003F, 0.0F},  // 52
    {-0.0007F, 0.0F, 0.0003F, 0.0F},  // 53
    {-0.0008F, 0.0F, 0.0003F, 0.0F},  // 54
    {0.0006F, 0.0F, 0.0F, 0.0F},  // 55
    {0.0006F, 0.0F, -0.0003F, 0.0F},  // 56
    {-0.0006F, 0.0F, 0.0003F, 0.0F},  // 57
    {-0.0007F, 0.0F, 0.0003F, 0.0F},  // 58
    {0.0006F, 0.0F, -0.0003F, 0.0F},  // 59
    {-0.0005F, 0.0F, 0.0003F, 0.0F},  // 60
    {0.0005F, 0.0F, 0.0F, 0.0F},  // 61
    {-0.0005F, 0.0F, 0.0003F, 0.0F},  // 62
    {-0.0004F, 0.0F, 0.0F, 0.0F},  // 63
    {0.0004F, 0.0F, 0.0F, 0.0F},  // 64
    {-0.0004F, 0.0F, 0.0F, 0.0F},  // 65
    {-0.0003F, 0.0F, 0.0F, 0.0F},  // 66
    {0.0003F, 0.0F, 0.0F, 0.0F},  // 67
    {-0.0003F, 0.0F, 0.0001F, 0.0F},  // 68
    {-0.0003F, 0.0F, 0.0001F, 0.0F},  // 69
    {-0.0002F, 0.0F, 0.0001F, 0.0F},  // 70
    {-0.0003F, 0.0F, 0.0001F, 0.0F},  // 71
    {-0.0003F, 0.0F, 0.0001F, 0.0F},  // 72
    {0.0002F, 0.0F, -0.0001F, 0.0F},  // 73
    {-0.0002F, 0.0F, 0.0001F, 0.0F},  // 74
    {0.0002F, 0.0F, -0.0001F, 0.0F},  // 75
    {-0.0002F, 0.0F, 0.0001F, 0.0F},  // 76
    {0.0002F, 0.0F, 0.0F, 0.0F},  // 77
    {0.0002F, 0.0F, -0.0001F, 0.0F},  // 78
    {0.0001F, 0.0F, -0.0001F, 0.0F},  // 79
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 80
    {0.0001F, 0.0F, -0.0001F, 0.0F},  // 81
    {-0.0002F, 0.0F, 0.0001F, 0.0F},  // 82
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 83
    {0.0001F, 0.0F, -0.0001F, 0.0F},  // 84
    {-0.0001F, 0.0F, 0.0001F, 0.0F},  // 85
    {-0.0001F, 0.0F, 0.0001F, 0.0F},  // 86
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 87
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 88
    {0.0001F, 0.0F, -0.0001F, 0.0F},  // 89
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 90
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 91
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 92
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 93
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 94
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 95
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 96
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 97
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 98
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 99
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 100
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 101
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 102
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 103
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 104
    {-0.0001F, 0.0F, 0.0F, 0.0F},  // 105
    {0.0001F, 0.0F, 0.0F, 0.0F},  // 106
};

// The rows printed with the description of the series, as stored.
static_assert(sizeof(NUTARG) / sizeof(NUTARG[0]) == 106 && sizeof(COEFNUT) / sizeof(COEFNUT[0]) == 106);
static_assert(NUTARG[0][0] == 1 && NUTARG[0][1] == 0 && NUTARG[0][2] == 0 && NUTARG[0][3] == 0 &&
              NUTARG[0][4] == 0);
static_assert(COEFNUT[0][0] == -17.1996F && COEFNUT[0][1] == -0.01742F && COEFNUT[0][2] == 9.2025F &&
              COEFNUT[0][3] == 0.00089F);
static_assert(NUTARG[1][0] == 2 && NUTARG[1][1] == 0 && NUTARG[1][2] == 0 && NUTARG[1][3] == 0 &&
              NUTARG[1][4] == 0);
static_assert(COEFNUT[1][0] == 0.2062F && COEFNUT[1][1] == 0.00002F && COEFNUT[1][2] == -0.0895F &&
              COEFNUT[1][3] == 0.00005F);
static_assert(NUTARG[2][0] == 1 && NUTARG[2][1] == -2 && NUTARG[2][2] == 0 && NUTARG[2][3] == 2 &&
              NUTARG[2][4] == 0);
static_assert(COEFNUT[2][0] == 0.0046F && COEFNUT[2][1] == 0.0F && COEFNUT[2][2] == -0.0024F &&
              COEFNUT[2][3] == 0.0F);
static_assert(NUTARG[8][0] == 2 && NUTARG[8][1] == 0 && NUTARG[8][2] == 0 && NUTARG[8][3] == 2 &&
              NUTARG[8][4] == -2);
static_assert(COEFNUT[8][0] == -1.3187F && COEFNUT[8][1] == -0.00016F && COEFNUT[8][2] == 0.5736F &&
              COEFNUT[8][3] == -0.00031F);
static_assert(NUTARG[9][0] == 0 && NUTARG[9][1] == 0 && NUTARG[9][2] == 1 && NUTARG[9][3] == 0 &&
              NUTARG[9][4] == 0);
static_assert(COEFNUT[9][0] == 0.1426F && COEFNUT[9][1] == -0.00034F && COEFNUT[9][2] == 0.0054F &&
              COEFNUT[9][3] == -0.00001F);
static_assert(NUTARG[30][0] == 2 && NUTARG[30][1] == 0 && NUTARG[30][2] == 0 && NUTARG[30][3] == 2 &&
              NUTARG[30][4] == 0);
static_assert(COEFNUT[30][0] == -0.2274F && COEFNUT[30][1] == -0.00002F && COEFNUT[30][2] == 0.0977F &&
              COEFNUT[30][3] == -0.00005F);
static_assert(NUTARG[105][0] == 0 && NUTARG[105][1] == 0 && NUTARG[105][2] == 1 && NUTARG[105][3] == 0 &&
              NUTARG[105][4] == 1);
static_assert(COEFNUT[105][0] == 0.0001F && COEFNUT[105][1] == 0.0F && COEFNUT[105][2] == 0.0F &&
              COEFNUT[105][3] == 0.0F);

// Julian centuries of TMJD from J2000.0.
long double CENTURIES(long double TMJD) { return (TMJD - MJD2000) / JULIANC; }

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
  DELTAPSI = 0.0L;
  DELTAEPS = 0.0L;
  for (int i = 0; i < NNUTTERMS; ++i) {
    const std::int8_t* M = NUTARG[i];
    const long double THETA = M[0] * (FUNDARG[1] - FUNDARG[4]) + M[1] * FUNDARG[2] +
                              M[2] * FUNDARG[3] + M[3] * FUNDARG[4] + M[4] * FUNDARG[5];
    long double S, C;
    xm::sincos(THETA, S, C);
    // Single-precision coefficients, widened exactly.
    const long double PSI0 = COEFNUT[i][0], PSI1 = COEFNUT[i][1];
    const long double EPS0 = COEFNUT[i][2], EPS1 = COEFNUT[i][3];
    DELTAPSI += (PSI0 + PSI1 * T) * S;
    DELTAEPS += (EPS0 + EPS1 * T) * C;
  }
  DELTAPSI = DELTAPSI * SECRAD;
  DELTAEPS = DELTAEPS * SECRAD;
}

}  // namespace satastro
