#include <satastro/iau2006.h>

#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

constexpr long double TURNAS = 1296000.0L;  // arcseconds in a full turn
constexpr long double UASRAD = SECRAD / 1000000.0L;

// A polynomial in arcseconds reduced by whole turns toward zero, in rad.
long double reduced_arcsec(long double a) { return (a - TURNAS * xm::intpart(a / TURNAS)) * SECRAD; }

// An angle in rad reduced by whole turns toward zero.
long double reduced_rad(long double a) { return a - PI22 * xm::intpart(a / PI22); }

// The argument of a term: its multipliers times the fundamental arguments,
// the first NARG of them (5 for a luni-solar term).
template <int NARG>
long double argument(const std::int8_t* n, const TFUNDARG03& f) {
  long double a = 0.0L;
  for (int k = 0; k < NARG; ++k)
    if (n[k] != 0) a += static_cast<long double>(n[k]) * f[k + 1];
  return a;
}

// Sum of S sin ARG + C cos ARG over the terms, from the last (smallest) up.
template <int NARG>
long double sum_terms(const TSERIESTERM06* terms, int count, const TFUNDARG03& f) {
  long double sum = 0.0L;
  for (int i = count - 1; i >= 0; --i) {
    long double s, c;
    xm::sincos(argument<NARG>(terms[i].N, f), s, c);
    sum += terms[i].S * s + terms[i].C * c;
  }
  return sum;
}

// A series of TSERIES06 at T with its arguments F, microarcseconds.
long double series_value(const TSERIES06& series, long double T, const TFUNDARG03& f) {
  long double poly = 0.0L;
  for (int j = 5; j >= 0; --j) poly = poly * T + series.POLY[j];
  long double periodic = 0.0L;
  for (int j = 4; j >= 0; --j) {
    long double part = 0.0L;
    if (series.NPLANETARY[j] > 0) part += sum_terms<NFUNDARG03>(series.PLANETARY[j], series.NPLANETARY[j], f);
    if (series.NLUNISOLAR[j] > 0) part += sum_terms<5>(series.LUNISOLAR[j], series.NLUNISOLAR[j], f);
    periodic = periodic * T + part;
  }
  return poly + periodic;
}

// The nutation sums of one part, microarcseconds.
template <int NARG>
void nutation_part(const TNUTTERM06* terms, int count, long double T, const TFUNDARG03& f, long double& dpsi,
                   long double& deps) {
  // The out-of-phase rates of the tables (PC1, ES1) are left out: see
  // NUT06A.
  long double p = 0.0L, e = 0.0L;
  for (int i = count - 1; i >= 0; --i) {
    const TNUTTERM06& u = terms[i];
    long double s, c;
    xm::sincos(argument<NARG>(u.N, f), s, c);
    p += (u.PS0 + u.PS1 * T) * s + u.PC0 * c;
    e += (u.EC0 + u.EC1 * T) * c + u.ES0 * s;
  }
  dpsi = p;
  deps = e;
}

}  // namespace

void FUNDARG03(long double T, TFUNDARG03& F) {
  // The luni-solar arguments, arcseconds (Conventions eq. 5.43).
  F[1] = reduced_arcsec(485868.249036L + T * (1717915923.2178L + T * (31.8792L + T * (0.051635L + T * -0.00024470L))));
  F[2] = reduced_arcsec(1287104.79305L + T * (129596581.0481L + T * (-0.5532L + T * (0.000136L + T * -0.00001149L))));
  F[3] = reduced_arcsec(335779.526232L + T * (1739527262.8478L + T * (-12.7512L + T * (-0.001037L + T * 0.00000417L))));
  F[4] = reduced_arcsec(1072260.70369L + T * (1602961601.2090L + T * (-6.3706L + T * (0.006593L + T * -0.00003169L))));
  F[5] = reduced_arcsec(450160.398036L + T * (-6962890.5431L + T * (7.4722L + T * (0.007702L + T * -0.00005939L))));
  // The mean longitudes of the planets, rad (eq. 5.44), and the general
  // precession in longitude.
  F[6] = reduced_rad(4.402608842L + 2608.7903141574L * T);
  F[7] = reduced_rad(3.176146697L + 1021.3285546211L * T);
  F[8] = reduced_rad(1.753470314L + 628.3075849991L * T);
  F[9] = reduced_rad(6.203480913L + 334.0612426700L * T);
  F[10] = reduced_rad(0.599546497L + 52.9690962641L * T);
  F[11] = reduced_rad(0.874016757L + 21.3299104960L * T);
  F[12] = reduced_rad(5.481293872L + 7.4781598567L * T);
  F[13] = reduced_rad(5.311886287L + 3.8133035638L * T);
  F[14] = (0.02438175L + 0.00000538691L * T) * T;
}

void PRECFW06(long double T, long double& GAMB, long double& PHIB, long double& PSIB, long double& EPSA) {
  GAMB = (-0.052928L + T * (10.556378L + T * (0.4932044L + T * (-0.00031238L + T * (-0.000002788L + T * 0.0000000260L))))) *
         SECRAD;
  PHIB = (84381.412819L +
          T * (-46.811016L + T * (0.0511268L + T * (0.00053289L + T * (-0.000000440L + T * -0.0000000176L))))) *
         SECRAD;
  PSIB = (-0.041775L +
          T * (5038.481484L + T * (1.5584175L + T * (-0.00018522L + T * (-0.000026452L + T * -0.0000000148L))))) *
         SECRAD;
  EPSA = OBLIQ06(T);
}

long double OBLIQ06(long double T) {
  return (84381.406L +
          T * (-46.836769L + T * (-0.0001831L + T * (0.00200340L + T * (-0.000000576L + T * -0.0000000434L))))) *
         SECRAD;
}

void NUT06AFROMARGS(long double T, const TFUNDARG03& F, long double& DPSI, long double& DEPS) {
  long double pl = 0.0L, el = 0.0L, pp = 0.0L, ep = 0.0L;
  nutation_part<NFUNDARG03>(NUT06.PLANETARY, NUT06.NPLANETARY, T, F, pp, ep);
  nutation_part<5>(NUT06.LUNISOLAR, NUT06.NLUNISOLAR, T, F, pl, el);
  DPSI = (pp + pl) * UASRAD;
  DEPS = (ep + el) * UASRAD;
}

void NUT06A(long double T, long double& DPSI, long double& DEPS) {
  TFUNDARG03 F;
  FUNDARG03(T, F);
  NUT06AFROMARGS(T, F, DPSI, DEPS);
}

void FW2MATR(long double GAMB, long double PHIB, long double PSI, long double EPS, TMATR33& R) {
  TMATR33 A;
  FORROTMATR(3, GAMB, R);
  FORROTMATR(1, PHIB, A);
  TOMULTMATR(A, R, R);
  FORROTMATR(3, -PSI, A);
  TOMULTMATR(A, R, R);
  FORROTMATR(1, -EPS, A);
  TOMULTMATR(A, R, R);
}

void BIASMATR06(TMATR33& RB) { PRECMATR06(0.0L, RB); }

void PRECMATR06(long double T, TMATR33& RBP) {
  long double gamb, phib, psib, epsa;
  PRECFW06(T, gamb, phib, psib, epsa);
  FW2MATR(gamb, phib, psib, epsa, RBP);
}

void PNMATR06A(long double T, TMATR33& RNPB) {
  long double gamb, phib, psib, epsa, dpsi, deps;
  PRECFW06(T, gamb, phib, psib, epsa);
  NUT06A(T, dpsi, deps);
  FW2MATR(gamb, phib, psib + dpsi, epsa + deps, RNPB);
}

void CIPXYFROMMATR(const TMATR33& RNPB, long double& X, long double& Y) {
  X = RNPB[3][1];
  Y = RNPB[3][2];
}

void CIPXYSERIES06(long double T, long double& X, long double& Y) {
  TFUNDARG03 F;
  FUNDARG03(T, F);
  X = series_value(CIPX06, T, F) * UASRAD;
  Y = series_value(CIPY06, T, F) * UASRAD;
}

long double CIOLOCS06(long double T, long double X, long double Y) {
  TFUNDARG03 F;
  FUNDARG03(T, F);
  return series_value(CIOS06, T, F) * UASRAD - X * Y / 2.0L;
}

void C2IXYS(long double X, long double Y, long double S, TMATR33& RC2I) {
  const long double r2 = X * X + Y * Y;
  const long double Z = xm::sqrt(1.0L - r2);
  const long double a = 1.0L / (1.0L + Z);
  TMATR33 Q;  // Q transposed, without R3(s)
  Q[1][1] = 1.0L - a * X * X;
  Q[1][2] = -a * X * Y;
  Q[1][3] = -X;
  Q[2][1] = -a * X * Y;
  Q[2][2] = 1.0L - a * Y * Y;
  Q[2][3] = -Y;
  Q[3][1] = X;
  Q[3][2] = Y;
  Q[3][3] = Z;
  TMATR33 R;
  FORROTMATR(3, -S, R);
  TOMULTMATR(R, Q, RC2I);
}

long double ERA00(long double UT1) {
  const long double tu = UT1 - MJD2000;
  // The fraction of the day of Tu, then the turns of the rest.
  long double turns = xm::frac(tu) + 0.7790572732640L + 0.00273781191135448L * tu;
  turns -= xm::intpart(turns);
  if (turns < 0.0L) turns += 1.0L;
  return PI22 * turns;
}

long double TIOLOCSP00(long double T) { return -47.0L * UASRAD * T; }

void POLMOTMATR00(long double XP, long double YP, long double SP, TMATR33& RPOM) {
  TMATR33 A;
  FORROTMATR(3, SP, RPOM);
  FORROTMATR(2, -XP, A);
  TOMULTMATR(A, RPOM, RPOM);
  FORROTMATR(1, -YP, A);
  TOMULTMATR(A, RPOM, RPOM);
}

void C2TCIO(const TMATR33& RC2I, long double ERA, const TMATR33& RPOM, TMATR33& RC2T) {
  TMATR33 R;
  FORROTMATR(3, ERA, R);
  TOMULTMATR(R, RC2I, RC2T);
  TOMULTMATR(RPOM, RC2T, RC2T);
}

long double EORS06(const TMATR33& RNPB, long double S) {
  // The CIO in the GCRS is the direction of the GCRS x axis moved along the
  // meridian of the CIP (to first order in s, which R3(s) then corrects):
  // with X, Y, Z the CIP and a = X / (1 + Z), it is (1 - aX, -aY, -X)
  // turned by s. Its right ascension on the true equator of date, from the
  // equinox, is atan2(q, p) of its true-of-date x and y.
  const long double x = RNPB[3][1], y = RNPB[3][2];
  const long double ax = x / (1.0L + RNPB[3][3]);
  const long double xs = 1.0L - ax * x, ys = -ax * y, zs = -x;
  const long double p = RNPB[1][1] * xs + RNPB[1][2] * ys + RNPB[1][3] * zs;
  const long double q = RNPB[2][1] * xs + RNPB[2][2] * ys + RNPB[2][3] * zs;
  long double eo = S;
  if (p != 0.0L || q != 0.0L) eo -= ANOMALYDIFF(q, p);
  if (eo > PI) eo -= PI22;
  if (eo <= -PI) eo += PI22;
  return eo;
}

long double EOSERIES06(long double T, long double DPSI, long double EPSA) {
  TFUNDARG03 F;
  FUNDARG03(T, F);
  return -(series_value(EO06, T, F) * UASRAD + DPSI * xm::cos(EPSA));
}

void CIPMOMENT06(long double TT, TCIPMOMENT06& M) {
  if (M.TT == TT) return;
  const long double T = CENTURIES(TT);
  TFUNDARG03 F;
  FUNDARG03(T, F);
  long double gamb, phib, psib, epsa, dpsi, deps;
  PRECFW06(T, gamb, phib, psib, epsa);
  NUT06AFROMARGS(T, F, dpsi, deps);
  M.T = T;
  M.DPSI = dpsi;
  M.DEPS = deps;
  M.EPSA = epsa;
  FW2MATR(gamb, phib, psib + dpsi, epsa + deps, M.RNPB);
  CIPXYFROMMATR(M.RNPB, M.X, M.Y);
  M.S = series_value(CIOS06, T, F) * UASRAD - M.X * M.Y / 2.0L;
  M.TT = TT;
}

void C2I06(const TCIPMOMENT06& M, long double DX, long double DY, TMATR33& RC2I) {
  if (DX == 0.0L && DY == 0.0L) {
    C2IXYS(M.X, M.Y, M.S, RC2I);
    return;
  }
  // s + XY/2 is the series; only the XY/2 moves with the pole.
  const long double x = M.X + DX, y = M.Y + DY;
  C2IXYS(x, y, M.S + M.X * M.Y / 2.0L - x * y / 2.0L, RC2I);
}

}  // namespace satastro
