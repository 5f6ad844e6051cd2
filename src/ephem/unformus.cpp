#include <satastro/unformus.h>

#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

// Elliptic and planetary terms of the Sun, one row per term, in the order of
// summation: body (0 elliptic, 2 Venus, 4 Mars, 5 Jupiter, 6 Saturn), the
// multipliers of the Earth's and the planet's mean anomalies, the power of T,
// then cos and sin coefficients of the longitude (arcseconds), the distance
// (1E-6 au) and the latitude (arcseconds); empty cells are zero.
// Generated from the published table of the theory; do not edit by hand.

const SUNTERM SUNTERMS[NSUNTERMS] = {
    {0, 1, 0, 0, -0.22L, 6892.76L, -16707.37L, -0.54L, 0.0L, 0.0L},
    {0, 1, 0, 1, -0.06L, -17.35L, 42.04L, -0.15L, 0.0L, 0.0L},
    {0, 1, 0, 2, -0.01L, -0.05L, 0.13L, -0.02L, 0.0L, 0.0L},
    {0, 2, 0, 0, 0.0L, 71.98L, -139.57L, 0.0L, 0.0L, 0.0L},
    {0, 2, 0, 1, 0.0L, -0.36L, 0.7L, 0.0L, 0.0L, 0.0L},
    {0, 3, 0, 0, 0.0L, 1.04L, -1.75L, 0.0L, 0.0L, 0.0L},
    {2, 0, -1, 0, 0.03L, -0.07L, -0.16L, -0.07L, 0.02L, -0.02L},
    {2, 1, -1, 0, 2.35L, -4.23L, -4.75L, -2.64L, 0.0L, 0.0L},
    {2, 1, -2, 0, -0.1L, 0.06L, 0.12L, 0.2L, 0.02L, 0.0L},
    {2, 2, -1, 0, -0.06L, -0.03L, 0.2L, -0.01L, 0.01L, -0.09L},
    {2, 2, -2, 0, -4.7L, 2.9L, 8.28L, 13.42L, 0.01L, -0.01L},
    {2, 3, -2, 0, 1.8L, -1.74L, -1.44L, -1.57L, 0.04L, -0.06L},
    {2, 3, -3, 0, -0.67L, 0.03L, 0.11L, 2.43L, 0.01L, 0.0L},
    {2, 4, -2, 0, 0.03L, -0.03L, 0.1L, 0.09L, 0.01L, -0.01L},
    {2, 4, -3, 0, 1.51L, -0.4L, -0.88L, -3.36L, 0.18L, -0.1L},
    {2, 4, -4, 0, -0.19L, -0.09L, -0.38L, 0.77L, 0.0L, 0.0L},
    {2, 5, -3, 0, 0.76L, -0.68L, 0.3L, 0.37L, 0.01L, 0.0L},
    {2, 5, -4, 0, -0.14L, -0.04L, -0.11L, 0.43L, -0.03L, 0.0L},
    {2, 5, -5, 0, -0.05L, -0.07L, -0.31L, 0.21L, 0.0L, 0.0L},
    {2, 6, -4, 0, 0.15L, -0.04L, -0.06L, -0.21L, 0.01L, 0.0L},
    {2, 6, -5, 0, -0.03L, -0.03L, -0.09L, 0.09L, -0.01L, 0.0L},
    {2, 6, -6, 0, 0.0L, -0.04L, -0.18L, 0.02L, 0.0L, 0.0L},
    {2, 7, -5, 0, -0.12L, -0.03L, -0.08L, 0.31L, -0.02L, -0.01L},
    {4, 1, -1, 0, -0.22L, 0.17L, -0.21L, -0.27L, 0.0L, 0.0L},
    {4, 1, -2, 0, -1.66L, 0.62L, 0.16L, 0.28L, 0.0L, 0.0L},
    {4, 2, -2, 0, 1.96L, 0.57L, -1.32L, 4.55L, 0.0L, 0.01L},
    {4, 2, -3, 0, 0.4L, 0.15L, -0.17L, 0.46L, 0.0L, 0.0L},
    {4, 2, -4, 0, 0.53L, 0.26L, 0.09L, -0.22L, 0.0L, 0.0L},
    {4, 3, -3, 0, 0.05L, 0.12L, -0.35L, 0.15L, 0.0L, 0.0L},
    {4, 3, -4, 0, -0.13L, -0.48L, 1.06L, -0.29L, 0.01L, 0.0L},
    {4, 3, -5, 0, -0.04L, -0.2L, 0.2L, -0.04L, 0.0L, 0.0L},
    {4, 4, -4, 0, 0.0L, -0.03L, 0.1L, 0.04L, 0.0L, 0.0L},
    {4, 4, -5, 0, 0.05L, -0.07L, 0.2L, 0.14L, 0.0L, 0.0L},
    {4, 4, -6, 0, -0.1L, 0.11L, -0.23L, -0.22L, 0.0L, 0.0L},
    {4, 5, -7, 0, -0.05L, 0.0L, 0.01L, -0.14L, 0.0L, 0.0L},
    {4, 5, -8, 0, 0.05L, 0.01L, -0.02L, 0.1L, 0.0L, 0.0L},
    {5, -1, -1, 0, 0.01L, 0.07L, 0.18L, -0.02L, 0.0L, -0.02L},
    {5, 0, -1, 0, -0.31L, 2.58L, 0.52L, 0.34L, 0.02L, 0.0L},
    {5, 1, -1, 0, -7.21L, -0.06L, 0.13L, -16.27L, 0.0L, -0.02L},
    {5, 1, -2, 0, -0.54L, -1.52L, 3.09L, -1.12L, 0.01L, -0.17L},
    {5, 1, -3, 0, -0.03L, -0.21L, 0.38L, -0.06L, 0.0L, -0.02L},
    {5, 2, -1, 0, -0.16L, 0.05L, -0.18L, -0.31L, 0.01L, 0.0L},
    {5, 2, -2, 0, 0.14L, -2.73L, 9.23L, 0.48L, 0.0L, 0.0L},
    {5, 2, -3, 0, 0.07L, -0.55L, 1.83L, 0.25L, 0.01L, 0.0L},
    {5, 2, -4, 0, 0.02L, -0.08L, 0.25L, 0.06L, 0.0L, 0.0L},
    {5, 3, -2, 0, 0.01L, -0.07L, 0.16L, 0.04L, 0.0L, 0.0L},
    {5, 3, -3, 0, -0.16L, -0.03L, 0.08L, -0.64L, 0.0L, 0.0L},
    {5, 3, -4, 0, -0.04L, -0.01L, 0.03L, -0.17L, 0.0L, 0.0L},
    {6, 0, -1, 0, 0.0L, 0.32L, 0.01L, 0.0L, 0.0L, 0.0L},
    {6, 1, -1, 0, -0.08L, -0.41L, 0.97L, -0.18L, 0.0L, -0.01L},
    {6, 1, -2, 0, 0.04L, 0.1L, -0.23L, 0.1L, 0.0L, 0.0L},
    {6, 2, -2, 0, 0.04L, 0.1L, -0.35L, 0.13L, 0.0L, 0.0L},
};

namespace {

// 2pi * frac(A + B*T), radians; keeps the sign of A + B*T.
inline long double MEANANGLE(long double A, long double B, long double T) {
  return PI22 * xm::frac(A + B * T);
}

}  // namespace

void SUNNEWCOMB(long double TMJD, long double& V, long double& B, long double& R) {
  const long double T = CENTURIES(TMJD);
  // Mean anomalies of the planets (index as SUNTERM::BODY; 3 is the Earth).
  long double UM[7] = {};
  UM[2] = MEANANGLE(0.1387306L, 162.5485917L, T);
  UM[3] = MEANANGLE(0.9931266L, 99.9973604L, T);
  UM[4] = MEANANGLE(0.054325L, 53.1666028L, T);
  UM[5] = MEANANGLE(0.055175L, 8.4293972L, T);
  UM[6] = MEANANGLE(0.88165L, 3.3938722L, T);
  // Lunar arguments: elongation, mean anomaly, argument of latitude.
  const long double DAD = MEANANGLE(0.8274L, 1236.8531L, T);
  const long double DAL = MEANANGLE(0.3749L, 1325.5524L, T);
  const long double DAF = MEANANGLE(0.2591L, 1342.2278L, T);
  const long double UM3 = UM[3];

  long double DL = 0.0L;  // longitude, arcseconds
  long double DR = 0.0L;  // distance, 1E-6 au
  long double DB = 0.0L;  // latitude, arcseconds
  long double C = 0.0L, S = 0.0L;
  for (int K = 0; K < NSUNTERMS; ++K) {
    const SUNTERM& W = SUNTERMS[K];
    // Rows of one argument with successive powers of T share its sine and cosine.
    const bool SAMEARG = K > 0 && W.BODY == SUNTERMS[K - 1].BODY && W.I3 == SUNTERMS[K - 1].I3 &&
                         W.IP == SUNTERMS[K - 1].IP;
    if (!SAMEARG) {
      const long double U = W.BODY == 0 ? W.I3 * UM3 : W.I3 * UM3 + W.IP * UM[W.BODY];
      xm::sincos(U, S, C);
    }
    long double TN = 1.0L;
    for (int P = 1; P <= W.N; ++P) TN *= T;  // 1, T, T*T
    DL += TN * (W.DLCOS * C + W.DLSIN * S);
    DR += TN * (W.DRCOS * C + W.DRSIN * S);
    DB += TN * (W.DBCOS * C + W.DBSIN * S);
  }

  // Terms of the Moon.
  long double SD, CD, SDMA, CDMA, SDPA, CDPA, SDM3, CDM3, SDP3, CDP3;
  xm::sincos(DAD, SD, CD);
  xm::sincos(DAD - DAL, SDMA, CDMA);
  xm::sincos(DAD + DAL, SDPA, CDPA);
  xm::sincos(DAD - UM3, SDM3, CDM3);
  xm::sincos(DAD + UM3, SDP3, CDP3);
  DL += 6.45L * SD - 0.42L * SDMA + 0.18L * SDPA + 0.17L * SDM3 - 0.06L * SDP3;
  DR += 30.76L * CD - 3.06L * CDMA + 0.85L * CDPA - 0.58L * CDP3 + 0.57L * CDM3;
  DB += 0.576L * xm::sin(DAF);

  // Long-period terms of the longitude.
  DL += 6.40L * xm::sin(PI22 * (0.6983L + 0.0561L * T)) +
        1.87L * xm::sin(PI22 * (0.5764L + 0.4174L * T)) +
        0.27L * xm::sin(PI22 * (0.4189L + 0.3306L * T)) +
        0.20L * xm::sin(PI22 * (0.3581L + 2.4814L * T));

  // 1296000 arcseconds make a full circle.
  V = PI22 * xm::frac(0.7859453L + UM3 / PI22 + ((6191.2L + 1.1L * T) * T + DL) / 1296000.0L);
  R = 1.0001398L - 0.0000007L * T + DR * 0.000001L;
  B = DB * SECRAD;
}

void SIMPLESUN(long double TMJD, long double& V, long double& B, long double& R) {
  const long double DT = CENTURIES(TMJD);
  const long double U3 = MEANANGLE(0.993133L, 99.997361L, DT);  // mean anomaly of the Sun
  long double S1, C1, S2, C2;
  xm::sincos(U3, S1, C1);
  xm::sincos(2.0L * U3, S2, C2);
  V = PI22 * xm::frac(0.7859453L + U3 / PI22 + (6893.0L * S1 + 72.0L * S2 + 6191.2L * DT) / 1296000.0L);
  B = 0.0L;
  const long double D = MEANANGLE(0.8274L, 1236.8531L, DT);  // mean elongation of the Moon
  R = 1.0001398L + 0.000001L * (30.76L * xm::cos(D) + (42.04L * DT - 16707.37L) * C1 - 139.57L * C2);
}

}  // namespace satastro
