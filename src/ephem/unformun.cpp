#include <satastro/unformun.h>

#include <satastro/unforfun.h>
#include <satastro/unfornut.h>
#include <satastro/unforpnm.h>
#include <satastro/unmathfn.h>

namespace satastro {

// Periodic terms of the Moon series, in the order of summation:
// multipliers of D, l, l', F and the coefficient in arcseconds.
// Generated from the published tables of the theory; do not edit by hand.

// longitude, sine terms (71).
constexpr MOONTERM MOONLONTERMS[NMOONLON] = {
    {4, 0, 0, 0, 13.9L},
    {2, 0, 0, 0, 2369.92L},
    {4, 1, 0, 0, 1.98L},
    {2, 1, 0, 0, 191.96L},
    {-2, 1, 0, 0, -4586.47L},
    {-4, 1, 0, 0, -38.43L},
    {2, 0, 1, 0, -24.42L},
    {0, 0, 1, 0, -668.15L},
    {-2, 0, 1, 0, -165.15L},
    {-4, 0, 1, 0, -1.88L},
    {1, 0, 0, 0, -125.15L},
    {2, 2, 0, 0, 14.38L},
    {0, 2, 0, 0, 769.02L},
    {-2, 2, 0, 0, -211.66L},
    {-4, 2, 0, 0, -30.77L},
    {2, 1, 1, 0, -2.92L},
    {0, 1, 1, 0, -109.67L},
    {-2, 1, 1, 0, -205.96L},
    {-4, 1, 1, 0, -4.39L},
    {2, 1, -1, 0, 14.57L},
    {0, 1, -1, 0, 147.69L},
    {-2, 1, -1, 0, 28.47L},
    {0, 0, 2, 0, -7.49L},
    {-2, 0, 2, 0, -8.09L},
    {2, 0, 0, 2, -5.74L},
    {0, 0, 0, 2, -411.6L},
    {-2, 0, 0, 2, -55.17L},
    {1, 1, 0, 0, -8.46L},
    {-1, 1, 0, 0, 18.61L},
    {-3, 1, 0, 0, 3.21L},
    {1, 0, 1, 0, 18.02L},
    {-1, 0, 1, 0, 0.56L},
    {0, 3, 0, 0, 36.12L},
    {-2, 3, 0, 0, -13.19L},
    {0, 2, 1, 0, -7.65L},
    {0, 2, -1, 0, 9.7L},
    {-2, 2, -1, 0, -2.49L},
    {2, 1, 0, 2, -0.99L},
    {0, 1, 0, 2, -45.1L},
    {2, 1, 0, -2, -6.38L},
    {0, 1, 0, -2, 39.53L},
    {-1, 2, 0, 0, 1.75L},
    {0, 1, 0, 0, 22639.5L},
    {-6, 2, 0, 0, -0.57L},
    {-4, 1, -1, 0, 0.64L},
    {2, 3, 0, 0, 1.06L},
    {-4, 3, 0, 0, -1.19L},
    {-2, 2, 1, 0, -8.63L},
    {-4, 2, 1, 0, -2.74L},
    {2, 2, -1, 0, 1.18L},
    {0, 1, 2, 0, -1.17L},
    {-2, 1, 2, 0, -7.41L},
    {2, 1, -2, 0, 0.76L},
    {0, 1, -2, 0, 2.58L},
    {-2, 1, -2, 0, 2.53L},
    {-2, 1, 0, -2, 9.37L},
    {-2, 0, 1, 2, -2.15L},
    {2, 0, 1, -2, -1.44L},
    {1, 2, 0, 0, -0.59L},
    {-3, 2, 0, 0, 1.22L},
    {1, 1, 1, 0, 1.27L},
    {-1, 1, -1, 0, -1.09L},
    {-1, 0, 0, 2, 0.58L},
    {0, 4, 0, 0, 1.94L},
    {-2, 4, 0, 0, -0.95L},
    {0, 3, 1, 0, -0.55L},
    {0, 3, -1, 0, 0.67L},
    {0, 2, 0, 2, -4.0L},
    {-2, 2, 0, 2, 0.56L},
    {0, 2, 0, -2, -1.3L},
    {-2, 2, 0, -2, 0.54L},
};

// latitude, sine terms (45).
constexpr MOONTERM MOONLATTERMS[NMOONLAT] = {
    {2, 0, 0, 1, 117.26L},
    {0, 0, 0, 1, 18461.35L},
    {-2, 0, 0, 1, -623.66L},
    {-4, 0, 0, 1, -3.67L},
    {2, 1, 0, 1, 15.12L},
    {-2, 1, 0, 1, -166.58L},
    {-4, 1, 0, 1, -6.58L},
    {4, -1, 0, 1, 3.0L},
    {2, -1, 0, 1, 199.49L},
    {0, -1, 0, 1, -999.69L},
    {-2, -1, 0, 1, -33.36L},
    {0, 0, 1, 1, -6.48L},
    {-2, 0, 1, 1, -29.65L},
    {2, 0, -1, 1, 7.98L},
    {0, 0, -1, 1, 4.86L},
    {1, 0, 0, 1, -5.38L},
    {-1, 0, 0, 1, 4.81L},
    {-2, 2, 0, 1, -15.57L},
    {0, -2, 0, 1, -31.76L},
    {0, 1, 1, 1, -5.33L},
    {2, -1, -1, 1, 8.89L},
    {0, 1, -1, 1, 6.75L},
    {0, -1, 1, 1, -5.65L},
    {0, 1, 0, 3, -1.02L},
    {4, 0, 0, 1, 1.19L},
    {0, 1, 0, 1, 1010.16L},
    {2, 0, 1, 1, -1.26L},
    {-2, 0, -1, 1, 12.12L},
    {0, 0, 0, 3, -6.29L},
    {-2, 0, 0, 3, -2.18L},
    {2, 2, 0, 1, 1.51L},
    {0, 2, 0, 1, 61.91L},
    {4, -2, 0, 1, 2.41L},
    {2, -2, 0, 1, -1.62L},
    {-2, -2, 0, 1, -2.14L},
    {-2, 1, 1, 1, -7.45L},
    {0, -1, -1, 1, 5.08L},
    {2, 1, -1, 1, 1.13L},
    {2, -1, 1, 1, -1.32L},
    {-2, -1, 1, 1, -1.77L},
    {-2, 0, 2, 1, -1.09L},
    {0, -1, 0, 3, -2.79L},
    {0, 3, 0, 1, 3.98L},
    {-2, 3, 0, 1, -1.51L},
    {0, -3, 0, 1, -1.58L},
};

// parallax, cosine terms (37).
constexpr MOONTERM MOONPARTERMS[NMOONPAR] = {
    {4, 0, 0, 0, 0.260968L},
    {2, 0, 0, 0, 28.233869L},
    {4, 1, 0, 0, 0.043566L},
    {2, 1, 0, 0, 3.08589L},
    {0, 1, 0, 0, 186.539296L},
    {-2, 1, 0, 0, 34.311569L},
    {-4, 1, 0, 0, 0.60071L},
    {2, 0, 1, 0, -0.300334L},
    {0, 0, 1, 0, -0.399822L},
    {-2, 0, 1, 0, 1.916735L},
    {-4, 0, 1, 0, 0.034671L},
    {1, 0, 0, 0, -0.977818L},
    {2, 2, 0, 0, 0.282799L},
    {0, 2, 0, 0, 10.165933L},
    {-2, 2, 0, 0, -0.304041L},
    {-4, 2, 0, 0, 0.372337L},
    {0, 1, 1, 0, -0.949147L},
    {-2, 1, 1, 0, 1.443617L},
    {-4, 1, 1, 0, 0.067283L},
    {2, 1, -1, 0, 0.229935L},
    {0, 1, -1, 0, 1.152852L},
    {-2, 1, -1, 0, -0.225821L},
    {0, 0, 2, 0, -0.008639L},
    {-2, 0, 2, 0, 0.091646L},
    {0, 0, 0, 2, -0.012103L},
    {-2, 0, 0, 2, -0.105291L},
    {1, 1, 0, 0, -0.109456L},
    {-1, 1, 0, 0, 0.011715L},
    {-3, 1, 0, 0, -0.038258L},
    {1, 0, 1, 0, 0.149444L},
    {-2, 3, 0, 0, -0.118714L},
    {2, 1, 0, -2, -0.047853L},
    {0, 1, 0, -2, -0.708093L},
    {2, 1, 1, 0, -0.048117L},
    {0, 3, 0, 0, 0.621546L},
    {0, 2, 1, 0, -0.103337L},
    {-2, 1, 0, 2, -0.083228L},
};

namespace {

// The argument ID*D + IL*l + ILP*l' + IF*F of a term, summed in this order.
inline long double TERMARG(const MOONTERM& M, long double D, long double L, long double LP,
                           long double F) {
  return M.ID * D + M.IL * L + M.ILP * LP + M.IF * F;
}

// PARINLON[J]: the index of the longitude term with the multipliers of
// parallax term J, or -1 if there is none.
struct TPARINLON {
  int I[NMOONPAR];
  constexpr int operator[](int J) const { return I[J]; }
};
constexpr TPARINLON FINDPARINLON() {
  TPARINLON P{};
  for (int J = 0; J < NMOONPAR; ++J) {
    P.I[J] = -1;
    const MOONTERM& M = MOONPARTERMS[J];
    for (int K = 0; K < NMOONLON && P.I[J] < 0; ++K) {
      const MOONTERM& N = MOONLONTERMS[K];
      if (M.ID == N.ID && M.IL == N.IL && M.ILP == N.ILP && M.IF == N.IF) P.I[J] = K;
    }
  }
  return P;
}
constexpr TPARINLON PARINLON = FINDPARINLON();
static_assert([] {
  int N = 0;
  for (int J = 0; J < NMOONPAR; ++J) N += PARINLON[J] >= 0;
  return N;
}() == NMOONPAR - 1);

}  // namespace

void CORFUNDARG(long double T, const TFUNDARG& F, TFUNDARG& FA) {
  const long double DT = CENTURIES(T);
  const long double S1 = xm::sin(1.24614L + 0.35255L * DT);
  const long double S2 = xm::sin(1.75106L + 0.28325L * DT);
  const long double S3 = xm::sin(1.05727L - 2.31868L * DT);
  const long double S4 = xm::sin(2.1824L - 33.7571L * DT);
  const long double S5 = xm::sin(0.65961L - 33.79719L * DT);
  const long double S6 = xm::sin(2.68173L - 2.62983L * DT);
  const long double S7 = xm::sin(0.9389L - 33.77281L * DT);
  // Part common to the corrections of L, l, F and D, arcseconds.
  const long double DR = 0.31L * S2 + 14.27L * S3;
  FA[1] = F[1] + (0.84L * S1 + DR + 7.26L * S4 + 0.28L * S5 + 0.24L * S6) * SECRAD;
  FA[2] = F[2] + (2.94L * S1 + DR + 9.34L * S4 + 1.12L * S5 + 0.83L * S6) * SECRAD;
  FA[3] = F[3] - (6.40L * S1 + 1.89L * S6) * SECRAD;
  FA[4] = F[4] + (0.21L * S1 + DR - 88.70L * S4 - 15.30L * S5 + 0.24L * S6 - 1.86L * S7) * SECRAD;
  FA[5] = F[5] + (7.24L * S1 + DR + 7.26L * S4 + 0.28L * S5 + 2.13L * S6) * SECRAD;
}

void MOONECLPOS(long double T, long double& V, long double& B, long double& D) {
  TFUNDARG FA;
  CLCFUNDARG(T, FA);
  MOONECLPOSFROMARGS(T, FA, V, B, D);
}

void MOONECLPOSFROMARGS(long double T, const TFUNDARG& FA, long double& V, long double& B,
                        long double& D) {
  TFUNDARG FUNDA;
  CORFUNDARG(T, FA, FUNDA);
  const long double AL0 = FUNDA[1], L = FUNDA[2], LP = FUNDA[3], F = FUNDA[4], DD = FUNDA[5];
  // One sincos per longitude argument; a parallax term with the argument of
  // a longitude term takes that cosine (the same argument, the same bits).
  long double SL[NMOONLON], CL[NMOONLON];
  for (int I = 0; I < NMOONLON; ++I)
    xm::sincos(TERMARG(MOONLONTERMS[I], DD, L, LP, F), SL[I], CL[I]);
  long double AR = 0.0L;
  for (int J = 0; J < NMOONPAR; ++J) {
    const MOONTERM& M = MOONPARTERMS[J];
    const int I = PARINLON[J];
    AR += M.COEF * (I >= 0 ? CL[I] : xm::cos(TERMARG(M, DD, L, LP, F)));
  }
  long double AL = 0.0L;
  for (int I = 0; I < NMOONLON; ++I) AL += MOONLONTERMS[I].COEF * SL[I];
  long double AB = 0.0L;
  for (const MOONTERM& M : MOONLATTERMS) AB += M.COEF * xm::sin(TERMARG(M, DD, L, LP, F));
  V = AL0 + AL * SECRAD;
  B = AB * SECRAD;
  // 3422.7" is the constant term of the parallax, 6378.14 km the Earth's
  // equatorial radius of the theory; the factor is the theory's own
  // arcseconds-to-radians value, not SECRAD.
  D = 6378.14L / ((3422.7L + AR) * 4.847910175243851661e-6L);
}

void MOONEQUPOS(long double T, TVECT3& R) {
  const long double EP = TOGETEPSMEAN(T);
  long double SE, CE;
  xm::sincos(EP, SE, CE);
  long double AL, AB, RR;
  MOONECLPOS(T, AL, AB, RR);
  long double SL, CL, SB, CB;
  xm::sincos(AL, SL, CL);
  xm::sincos(AB, SB, CB);
  const long double XM = CL * CB;
  const long double YM = SL * CB * CE - SE * SB;
  const long double ZM = SL * CB * SE + CE * SB;
  R[1] = XM * RR;
  R[2] = YM * RR;
  R[3] = ZM * RR;
}

void BRMEQUPOS(long double T, long double V, long double B, long double D, TVECT3& R) {
  const long double EP = TOGETEPSMEAN(T);
  long double SE, CE;
  xm::sincos(EP, SE, CE);
  BRMEQUPOSSC(SE, CE, V, B, D, R);
}

void BRMEQUPOSSC(long double SE, long double CE, long double V, long double B, long double D,
                 TVECT3& R) {
  long double SL, CL, SB, CB;
  xm::sincos(V, SL, CL);
  xm::sincos(B, SB, CB);
  R[1] = CB * D * CL;
  R[2] = (SL * CB * CE - SE * SB) * D;
  R[3] = (SL * CB * SE + CE * SB) * D;
}

void BRMFIXPOS(long double T, long double V, long double B, long double D, TVECT3& R) {
  TVECT3 C;
  BRMEQUPOS(T, V, B, D, C);
  TMATR33 P;
  CLCPRECMATR(MJD2000, T, P);
  // R = transpose(P) * C: from the mean equator of T back to J2000.0.
  for (int I = 1; I <= 3; ++I) {
    R[I] = 0.0L;
    for (int J = 1; J <= 3; ++J) R[I] += P[J][I] * C[J];
  }
}

}  // namespace satastro
