// The IAU 2006/2000A Earth orientation (iau2006.h) against ERFA at 10,000
// moments of TT spread evenly over 1900-2100, and the cost of one GCRS ->
// ITRS matrix against eraC2t06a.
//
//   build/bench/satastro_iau2006_accuracy          the table of differences, then the costs
//   build/bench/satastro_iau2006_accuracy ours     10,000 GCRS -> ITRS matrices, 80 bits (for hyperfine)
//   build/bench/satastro_iau2006_accuracy erfa     the same by eraC2t06a
//
// The differences are the largest over the sample: of the matrices'
// elements (rad, shown in microarcseconds), of X, Y, s, the Earth rotation
// angle and s'. The chain with Earth orientation is GCRS -> ITRS with made-up
// pole coordinates, UT1 - TT and celestial pole offsets of the real ones'
// size, against ERFA's routines put together the same way (eraXys06a plus
// dX, dY, eraC2ixys with eraS06, eraEra00, eraSp00, eraPom00, eraC2tcio).
// Each moment is a double on a grid of 2^-16 day and UT1 is given to ERFA
// as two doubles, so both see the same moments.
#include <erfa.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <satastro/iau2006.h>
#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>

using namespace satastro;

namespace {

constexpr int N = 10000;
constexpr long double UAS = 4.8481368110953599359e-12L;
constexpr double AS = 4.848136811095359935899141e-6;

struct Moment {
  double tt;             // MJD, TT
  double ut1_whole;      // 2400000.5 + the whole days of UT1
  double ut1_fraction;   // the fraction
  long double ut1;       // MJD, UT1
  double xp, yp, dx, dy; // rad
};

std::vector<Moment> moments() {
  std::vector<Moment> m;
  for (int k = 0; k < N; ++k) {
    Moment a;
    a.tt = std::round((15020.0 + (88069.0 - 15020.0) * k / (N - 1)) * 65536.0) / 65536.0;
    a.ut1 = static_cast<long double>(a.tt) - (64.0L + 0.37L * (k % 13)) / 86400.0L;
    const long double whole = std::floor(a.ut1);
    a.ut1_whole = 2400000.5 + static_cast<double>(whole);
    a.ut1_fraction = static_cast<double>(a.ut1 - whole);
    a.xp = (0.03 + 0.2 * std::sin(0.7 * k)) * AS;
    a.yp = (0.35 + 0.1 * std::cos(0.3 * k)) * AS;
    a.dx = 0.3e-3 * std::sin(1.1 * k) * AS;
    a.dy = -0.2e-3 * std::cos(0.9 * k) * AS;
    m.push_back(a);
  }
  return m;
}

long double maxdiff(const TMATR33& a, const double b[3][3]) {
  long double d = 0.0L;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) d = std::max(d, std::fabs(a[i + 1][j + 1] - static_cast<long double>(b[i][j])));
  return d;
}

long double angle(long double a) {
  a = std::fmod(a, PI22);
  if (a > PI) a -= PI22;
  if (a <= -PI) a += PI22;
  return a;
}

struct Worst {
  const char* what;
  long double value = 0.0L;
  double at = 0.0;
  void add(long double d, double tt) {
    if (d > value) value = d, at = tt;
  }
};

// The GCRS -> ITRS matrix of a moment, 80 bits: the series once per moment.
void ours(const Moment& a, TMATR33& c2t) {
  TCIPMOMENT06 m;
  CIPMOMENT06(a.tt, m);
  TMATR33 c2i, pom;
  C2I06(m, a.dx, a.dy, c2i);
  POLMOTMATR00(a.xp, a.yp, TIOLOCSP00(m.T), pom);
  C2TCIO(c2i, ERA00(a.ut1), pom, c2t);
}

void erfa(const Moment& a, double c2t[3][3]) {
  eraC2t06a(2400000.5, a.tt, a.ut1_whole, a.ut1_fraction, a.xp, a.yp, c2t);
}

double seconds_of(void (*run)(const std::vector<Moment>&, double&), const std::vector<Moment>& m) {
  double best = 1e30, sink = 0.0;
  for (int rep = 0; rep < 5; ++rep) {
    const auto t0 = std::chrono::steady_clock::now();
    run(m, sink);
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  if (sink == 12345.0) std::puts("");
  return best;
}

void run_ours(const std::vector<Moment>& m, double& sink) {
  for (const Moment& a : m) {
    TMATR33 c2t;
    ours(a, c2t);
    sink += static_cast<double>(c2t[1][1]);
  }
}

void run_erfa(const std::vector<Moment>& m, double& sink) {
  for (const Moment& a : m) {
    double c2t[3][3];
    erfa(a, c2t);
    sink += c2t[0][0];
  }
}

// A second matrix at each moment, the series held (the cost of the CIO
// chain alone once a moment's pole is known).
void run_ours_cached(const std::vector<Moment>& m, double& sink) {
  TCIPMOMENT06 p;
  for (const Moment& a : m) {
    CIPMOMENT06(a.tt, p);
    for (int k = 0; k < 2; ++k) {
      TMATR33 c2i, pom, c2t;
      C2I06(p, a.dx, a.dy, c2i);
      POLMOTMATR00(a.xp, a.yp, TIOLOCSP00(p.T), pom);
      C2TCIO(c2i, ERA00(a.ut1 + k * 1e-5L), pom, c2t);
      sink += static_cast<double>(c2t[1][1]);
    }
  }
}

void accuracy(const std::vector<Moment>& moments) {
  Worst npb{"bias-precession-nutation matrix (eraPnm06a)"}, bp{"bias-precession matrix (eraBp06)"},
      nut{"nutation dpsi, deps (eraNut06a)"}, xy{"CIP X, Y (eraXys06a)"}, s{"CIO locator s (eraXys06a)"},
      era{"Earth rotation angle (eraEra00)"}, sp{"TIO locator s' (eraSp00)"}, eo{"equation of the origins (eraEo06a)"},
      c2t{"GCRS -> ITRS, no offsets (eraC2t06a)"}, full{"GCRS -> ITRS with dX, dY, pole (ERFA chain)"},
      series{"X, Y by tables 5.2a, 5.2b against the matrix"};
  for (const Moment& a : moments) {
    const long double T = CENTURIES(static_cast<long double>(a.tt));
    TCIPMOMENT06 m;
    CIPMOMENT06(a.tt, m);
    double e[3][3], rb[3][3], rp[3][3], ebp[3][3];
    eraPnm06a(2400000.5, a.tt, e);
    npb.add(maxdiff(m.RNPB, e), a.tt);
    TMATR33 rbp;
    PRECMATR06(T, rbp);
    eraBp06(2400000.5, a.tt, rb, rp, ebp);
    bp.add(maxdiff(rbp, ebp), a.tt);
    double edp, ede;
    eraNut06a(2400000.5, a.tt, &edp, &ede);
    nut.add(std::max(std::fabs(m.DPSI - edp), std::fabs(m.DEPS - ede)), a.tt);
    double ex, ey, es;
    eraXys06a(2400000.5, a.tt, &ex, &ey, &es);
    xy.add(std::max(std::fabs(m.X - ex), std::fabs(m.Y - ey)), a.tt);
    s.add(std::fabs(m.S - es), a.tt);
    era.add(std::fabs(angle(ERA00(a.ut1) - eraEra00(a.ut1_whole, a.ut1_fraction))), a.tt);
    sp.add(std::fabs(TIOLOCSP00(T) - eraSp00(2400000.5, a.tt)), a.tt);
    eo.add(std::fabs(EORS06(m.RNPB, m.S) - eraEo06a(2400000.5, a.tt)), a.tt);
    long double xs, ys;
    CIPXYSERIES06(T, xs, ys);
    series.add(std::max(std::fabs(xs - m.X), std::fabs(ys - m.Y)), a.tt);

    TMATR33 c2i, pom, r;
    POLMOTMATR00(a.xp, a.yp, TIOLOCSP00(T), pom);
    C2I06(m, 0.0L, 0.0L, c2i);
    C2TCIO(c2i, ERA00(a.ut1), pom, r);
    erfa(a, e);
    c2t.add(maxdiff(r, e), a.tt);

    ours(a, r);
    double ec2i[3][3], epom[3][3];
    const double x = ex + a.dx, y = ey + a.dy;
    eraC2ixys(x, y, eraS06(2400000.5, a.tt, x, y), ec2i);
    eraPom00(a.xp, a.yp, eraSp00(2400000.5, a.tt), epom);
    eraC2tcio(ec2i, eraEra00(a.ut1_whole, a.ut1_fraction), epom, e);
    full.add(maxdiff(r, e), a.tt);
  }
  std::printf("IAU 2006/2000A against ERFA at %d moments of TT, 1900-2100 (largest difference)\n\n", N);
  std::printf("| quantity | largest difference | microarcseconds | at (TT MJD) |\n|---|---|---|---|\n");
  for (const Worst* w : {&npb, &bp, &nut, &xy, &s, &eo, &era, &sp, &c2t, &full, &series})
    std::printf("| %s | %.3Le rad | %.4Lf | %.1f |\n", w->what, w->value, w->value / UAS, w->at);
  std::printf("\nGCRS -> ITRS with EOP at 7000 km: %.2Le m\n", full.value * 7.0e6L);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Moment> m = moments();
  double sink = 0.0;
  if (argc > 1 && std::strcmp(argv[1], "ours") == 0) {
    run_ours(m, sink);
    return sink == 12345.0;
  }
  if (argc > 1 && std::strcmp(argv[1], "erfa") == 0) {
    run_erfa(m, sink);
    return sink == 12345.0;
  }
  accuracy(m);
  const double to = seconds_of(run_ours, m), te = seconds_of(run_erfa, m), tc = seconds_of(run_ours_cached, m);
  std::printf("\nOne GCRS -> ITRS matrix, a new moment each (best of 5 runs of %d):\n", N);
  std::printf("| routine | microseconds |\n|---|---|\n");
  std::printf("| CIPMOMENT06 + C2I06 + POLMOTMATR00 + C2TCIO (80 bits) | %.2f |\n", to / N * 1e6);
  std::printf("| eraC2t06a (double) | %.2f |\n", te / N * 1e6);
  std::printf("| ratio | %.2f |\n", to / te);
  std::printf("| a further matrix at a moment held (TCIPMOMENT06), 80 bits | %.2f |\n", (tc - to) / N * 1e6);
  return 0;
}
