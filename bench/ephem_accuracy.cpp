// The accuracy of the Sun and the Moon against ERFA on a dense sample:
// 20,000 moments spread evenly over 1980-2060 (TT), the worst and the rms
// difference in direction (arcseconds) and in distance (km), for the full
// series and the low-accuracy formulas. The Moon against eraMoon98, the Sun
// against the geocentric Sun of eraEpv00, both in the GCRS (the fixed system
// of J2000.0 to 0.02"). Prints one table:
//   build/bench/satastro_ephem_accuracy
#include <erfa.h>

#include <cmath>
#include <cstdio>

#include <satastro/uncontyp.h>
#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>

using namespace satastro;

namespace {

long double length(const TVECT3& x) { return std::sqrt(x[1] * x[1] + x[2] * x[2] + x[3] * x[3]); }

long double angle_arcsec(const TVECT3& a, const TVECT3& b) {
  const long double cx = a[2] * b[3] - a[3] * b[2];
  const long double cy = a[3] * b[1] - a[1] * b[3];
  const long double cz = a[1] * b[2] - a[2] * b[1];
  const long double dot = a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * RADSEC;
}

struct Stats {
  long double worst_dir = 0.0L, worst_dist = 0.0L, sum_dir2 = 0.0L, sum_dist2 = 0.0L;
  int n = 0;
  void add(const TVECT3& ours, const TVECT3& erfa) {
    const long double d = angle_arcsec(ours, erfa), r = std::fabs(length(ours) - length(erfa));
    worst_dir = std::fmax(worst_dir, d);
    worst_dist = std::fmax(worst_dist, r);
    sum_dir2 += d * d;
    sum_dist2 += r * r;
    ++n;
  }
  void print(const char* name) const {
    std::printf("| %-34s | %8.2Lf | %8.2Lf | %9.1Lf | %9.1Lf |\n", name, worst_dir, std::sqrt(sum_dir2 / n),
                worst_dist, std::sqrt(sum_dist2 / n));
  }
};

}  // namespace

int main() {
  constexpr long double FIRST = 44239.0L;  // 1980 January 1
  constexpr long double LAST = 66154.0L;   // 2060 January 1
  constexpr int N = 20000;
  Stats moon, moon_low, sun, sun_low;
  for (int k = 0; k < N; ++k) {
    const long double t = FIRST + (LAST - FIRST) * (static_cast<long double>(k) + 0.5L) / N;
    double pv[2][3], pvh[2][3], pvb[2][3];
    eraMoon98(2400000.5, static_cast<double>(t), pv);  // TT; TDB - TT is below 2 ms
    eraEpv00(2400000.5, static_cast<double>(t), pvh, pvb);
    TVECT3 em, es;
    for (int i = 1; i <= 3; ++i) {
      em[i] = pv[0][i - 1] * ASTRUNIT;
      es[i] = -pvh[0][i - 1] * ASTRUNIT;
    }
    long double v, b, d;
    TVECT3 r;
    MOONECLPOS(t, v, b, d);
    BRMFIXPOS(t, v, b, d, r);
    moon.add(r, em);
    SIMPLEMOON(t, v, b, d);
    BRMFIXPOS(t, v, b, d, r);
    moon_low.add(r, em);
    SUNNEWCOMB(t, v, b, d);
    BRMFIXPOS(t, v, b, d * ASTRUNIT, r);
    sun.add(r, es);
    SIMPLESUN(t, v, b, d);
    BRMFIXPOS(t, v, b, d * ASTRUNIT, r);
    sun_low.add(r, es);
  }
  std::printf("%d moments, 1980-2060, against ERFA\n", N);
  std::printf("| %-34s | %8s | %8s | %9s | %9s |\n", "body", "worst \"", "rms \"", "worst km", "rms km");
  std::printf("|---|---|---|---|---|\n");
  moon.print("Moon, full series (MOONECLPOS)");
  moon_low.print("Moon, low accuracy (SIMPLEMOON)");
  sun.print("Sun, Newcomb (SUNNEWCOMB)");
  sun_low.print("Sun, low accuracy (SIMPLESUN)");
  return 0;
}
