#include <satastro/harris_priester.h>

#include <cmath>

#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// Height (km), the antapex and the apex density (g/km^3), mean solar
// activity.
struct HPROW {
  long double H, MIN, MAX;
};

constexpr HPROW HPTABLE[HPROWS] = {
    {100.0L, 497400.0L, 497400.0L}, {120.0L, 24900.0L, 24900.0L},   {130.0L, 8377.0L, 8710.0L},
    {140.0L, 3899.0L, 4059.0L},     {150.0L, 2122.0L, 2215.0L},     {160.0L, 1263.0L, 1344.0L},
    {170.0L, 800.8L, 875.8L},       {180.0L, 528.3L, 601.0L},       {190.0L, 361.7L, 429.7L},
    {200.0L, 255.7L, 316.2L},       {210.0L, 183.9L, 239.6L},       {220.0L, 134.1L, 185.3L},
    {230.0L, 99.49L, 145.5L},       {240.0L, 74.88L, 115.7L},       {250.0L, 57.09L, 93.08L},
    {260.0L, 44.03L, 75.55L},       {270.0L, 34.30L, 61.82L},       {280.0L, 26.97L, 50.95L},
    {290.0L, 21.39L, 42.26L},       {300.0L, 17.08L, 35.26L},       {320.0L, 10.99L, 25.11L},
    {340.0L, 7.214L, 18.19L},       {360.0L, 4.824L, 13.37L},       {380.0L, 3.274L, 9.955L},
    {400.0L, 2.249L, 7.492L},       {420.0L, 1.558L, 5.684L},       {440.0L, 1.091L, 4.355L},
    {460.0L, 0.7701L, 3.362L},      {480.0L, 0.5474L, 2.612L},      {500.0L, 0.3916L, 2.042L},
    {520.0L, 0.2819L, 1.605L},      {540.0L, 0.2042L, 1.267L},      {560.0L, 0.1488L, 1.005L},
    {580.0L, 0.1092L, 0.7997L},     {600.0L, 0.08070L, 0.6390L},    {620.0L, 0.06012L, 0.5123L},
    {640.0L, 0.04519L, 0.4121L},    {660.0L, 0.03430L, 0.3325L},    {680.0L, 0.02632L, 0.2691L},
    {700.0L, 0.02043L, 0.2185L},    {720.0L, 0.01607L, 0.1779L},    {740.0L, 0.01281L, 0.1452L},
    {760.0L, 0.01036L, 0.1190L},    {780.0L, 0.008496L, 0.09776L},  {800.0L, 0.007069L, 0.08059L},
    {840.0L, 0.004680L, 0.05741L},  {880.0L, 0.003200L, 0.04210L},  {920.0L, 0.002210L, 0.03130L},
    {960.0L, 0.001560L, 0.02360L},  {1000.0L, 0.001150L, 0.01810L},
};

constexpr long double GKM3 = 1.0E-15L;  // g/cm^3 per g/km^3

// rho0 exp((h0 - h) / H) with H = (h0 - h1) / ln(rho1 / rho0): the
// exponential through (h0, rho0) and (h1, rho1), g/km^3.
long double EXPONENTIAL(long double H, long double H0, long double RHO0, long double H1, long double RHO1) {
  const long double SCALE = (H0 - H1) / xm::ln(RHO1 / RHO0);
  return RHO0 * xm::exp((H0 - H) / SCALE);
}

}  // namespace

void HPTABLEROW(int K, long double& HEIGHT, long double& RHOMIN, long double& RHOMAX) {
  if (K < 0 || K >= HPROWS) {
    HEIGHT = RHOMIN = RHOMAX = NOTANUMBER;
    return;
  }
  HEIGHT = HPTABLE[K].H;
  RHOMIN = HPTABLE[K].MIN;
  RHOMAX = HPTABLE[K].MAX;
}

void HPMINMAX(long double HEIGHT, long double& RHOMIN, long double& RHOMAX) {
  if (std::isnan(HEIGHT)) {
    RHOMIN = RHOMAX = NOTANUMBER;
    return;
  }
  // The interval [h_i, h_(i+1)) holding the height; the end intervals go on.
  int I = 0;
  while (I + 2 < HPROWS && HEIGHT >= HPTABLE[I + 1].H) ++I;
  const HPROW& A = HPTABLE[I];
  const HPROW& B = HPTABLE[I + 1];
  if (HEIGHT == A.H) {
    RHOMIN = A.MIN * GKM3;
    RHOMAX = A.MAX * GKM3;
    return;
  }
  RHOMIN = EXPONENTIAL(HEIGHT, A.H, A.MIN, B.H, B.MIN) * GKM3;
  RHOMAX = EXPONENTIAL(HEIGHT, A.H, A.MAX, B.H, B.MAX) * GKM3;
}

long double HPDENSITY(long double HEIGHT, const TVECT3& RSAT, const TVECT3& RSUN, int N, const TVECT3& POLE) {
  if (N < 2 || N > 6) return NOTANUMBER;
  const long double RS = xm::sqrt(RSAT[1] * RSAT[1] + RSAT[2] * RSAT[2] + RSAT[3] * RSAT[3]);
  const long double RU = xm::sqrt(RSUN[1] * RSUN[1] + RSUN[2] * RSUN[2] + RSUN[3] * RSUN[3]);
  if (!(RS > 0.0L) || !(RU > 0.0L)) return NOTANUMBER;
  long double SL, CL;
  xm::sincos(HPLAG, SL, CL);
  // The apex: the Sun's unit vector u turned by the lag about the pole p
  // (Rodrigues): u cos + (p x u) sin + p (p . u)(1 - cos).
  const long double UX = RSUN[1] / RU, UY = RSUN[2] / RU, UZ = RSUN[3] / RU;
  const long double PX = POLE[1], PY = POLE[2], PZ = POLE[3];
  const long double PU = (PX * UX + PY * UY + PZ * UZ) * (1.0L - CL);
  const long double BX = UX * CL + (PY * UZ - PZ * UY) * SL + PX * PU;
  const long double BY = UY * CL + (PZ * UX - PX * UZ) * SL + PY * PU;
  const long double BZ = UZ * CL + (PX * UY - PY * UX) * SL + PZ * PU;
  const long double COSPSI = (RSAT[1] * BX + RSAT[2] * BY + RSAT[3] * BZ) / RS;
  // cos^2(psi/2) = (1 + cos psi)/2, held to [0, 1] against rounding.
  long double HALF = 0.5L * (1.0L + COSPSI);
  if (HALF < 0.0L) HALF = 0.0L;
  if (HALF > 1.0L) HALF = 1.0L;
  long double W = 1.0L;
  for (int K = 0; K < N / 2; ++K) W *= HALF;
  if (N % 2 == 1) W *= xm::sqrt(HALF);
  long double RMIN, RMAX;
  HPMINMAX(HEIGHT, RMIN, RMAX);
  return RMIN + (RMAX - RMIN) * W;
}

}  // namespace satastro
