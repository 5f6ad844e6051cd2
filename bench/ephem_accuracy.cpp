// The accuracy of the Sun and the Moon against ERFA, hourly over 1900-2100
// (TT): the worst and the rms difference in direction (arcseconds) and in
// distance (km), and the worst length of the difference vector (km), for the full series and the low-accuracy formulas, over the
// whole span and over 1980-2060, with the moment of each worst case. The
// Moon against eraMoon98, the Sun against the geocentric Sun of eraEpv00,
// both in the GCRS (the fixed system of J2000.0 to 0.02"). The moments are
// the whole hours from 1900 January 1, 0 h, to 2100 January 1, 0 h (1,753,177
// of them), shared among four threads; about half a minute. Prints the
// tables of docs/guide/accuracy.md:
//   build/bench/satastro_ephem_accuracy
#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/unformun.h>
#include <satastro/unformup.h>
#include <satastro/unformus.h>

using namespace satastro;

namespace {

constexpr long double FIRST = 15020.0L;  // 1900 January 1, 0 h TT
constexpr long double LAST = 88069.0L;   // 2100 January 1, 0 h TT
constexpr long double INNERFIRST = 44239.0L;  // 1980 January 1
constexpr long double INNERLAST = 73459.0L;   // 2060 January 1
constexpr long HOURS = static_cast<long>((LAST - FIRST) * 24.0L) + 1;

long double length(const TVECT3& x) { return std::sqrt(x[1] * x[1] + x[2] * x[2] + x[3] * x[3]); }

long double angle_arcsec(const TVECT3& a, const TVECT3& b) {
  const long double cx = a[2] * b[3] - a[3] * b[2];
  const long double cy = a[3] * b[1] - a[1] * b[3];
  const long double cz = a[1] * b[2] - a[2] * b[1];
  const long double dot = a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
  return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * RADSEC;
}

struct Stats {
  long double worst_dir = 0.0L, worst_dist = 0.0L, worst_pos = 0.0L, sum_dir2 = 0.0L, sum_dist2 = 0.0L;
  long double at_dir = 0.0L, at_dist = 0.0L, at_pos = 0.0L;
  long n = 0;
  void add(long double t, const TVECT3& ours, const TVECT3& erfa) {
    const long double d = angle_arcsec(ours, erfa), r = std::fabs(length(ours) - length(erfa));
    if (d > worst_dir) worst_dir = d, at_dir = t;
    if (r > worst_dist) worst_dist = r, at_dist = t;
    const TVECT3 diff{{ours[1] - erfa[1], ours[2] - erfa[2], ours[3] - erfa[3]}};
    const long double p = length(diff);
    if (p > worst_pos) worst_pos = p, at_pos = t;
    sum_dir2 += d * d;
    sum_dist2 += r * r;
    ++n;
  }
  void merge(const Stats& o) {
    if (o.worst_dir > worst_dir) worst_dir = o.worst_dir, at_dir = o.at_dir;
    if (o.worst_dist > worst_dist) worst_dist = o.worst_dist, at_dist = o.at_dist;
    if (o.worst_pos > worst_pos) worst_pos = o.worst_pos, at_pos = o.at_pos;
    sum_dir2 += o.sum_dir2;
    sum_dist2 += o.sum_dist2;
    n += o.n;
  }
};

// The models, each a span: 0..3 the whole span, 4..7 1980-2060.
enum { MOON, MOONLOW, SUN, SUNLOW, MODELS };

struct Part {
  Stats s[2][MODELS];
};

void run(long first, long last, Part& part) {
  for (long k = first; k < last; ++k) {
    const long double t = FIRST + static_cast<long double>(k) / 24.0L;
    const bool inner = t >= INNERFIRST && t <= INNERLAST;
    double pv[2][3], pvh[2][3], pvb[2][3];
    const double day = std::floor(static_cast<double>(t));
    eraMoon98(2400000.5 + day, static_cast<double>(t - day), pv);  // TT; TDB - TT is below 2 ms
    eraEpv00(2400000.5 + day, static_cast<double>(t - day), pvh, pvb);
    TVECT3 em, es;
    for (int i = 1; i <= 3; ++i) {
      em[i] = pv[0][i - 1] * ASTRUNIT;
      es[i] = -pvh[0][i - 1] * ASTRUNIT;
    }
    long double v, b, d;
    TVECT3 r[MODELS];
    MOONECLPOS(t, v, b, d);
    BRMFIXPOS(t, v, b, d, r[MOON]);
    SIMPLEMOON(t, v, b, d);
    BRMFIXPOS(t, v, b, d, r[MOONLOW]);
    SUNNEWCOMB(t, v, b, d);
    BRMFIXPOS(t, v, b, d * ASTRUNIT, r[SUN]);
    SIMPLESUN(t, v, b, d);
    BRMFIXPOS(t, v, b, d * ASTRUNIT, r[SUNLOW]);
    for (int m = 0; m < MODELS; ++m) {
      const TVECT3& ref = m == MOON || m == MOONLOW ? em : es;
      part.s[0][m].add(t, r[m], ref);
      if (inner) part.s[1][m].add(t, r[m], ref);
    }
  }
}

// The calendar date of an MJD, "YYYY-MM-DD".
const char* date(long double mjd, char* buf) {
  int y, m, d;
  double f;
  eraJd2cal(2400000.5, static_cast<double>(mjd), &y, &m, &d, &f);
  std::snprintf(buf, 16, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

int main() {
  constexpr int THREADS = 4;
  std::vector<Part> parts(THREADS);
  std::vector<std::thread> pool;
  for (int p = 0; p < THREADS; ++p)
    pool.emplace_back(run, HOURS * p / THREADS, HOURS * (p + 1) / THREADS, std::ref(parts[static_cast<std::size_t>(p)]));
  for (std::thread& t : pool) t.join();
  Part all;
  for (const Part& p : parts)
    for (int s = 0; s < 2; ++s)
      for (int m = 0; m < MODELS; ++m) all.s[s][m].merge(p.s[s][m]);

  const char* names[MODELS] = {"Moon, full series (MOONECLPOS)", "Moon, low accuracy (SIMPLEMOON)",
                               "Sun, Newcomb (SUNNEWCOMB)", "Sun, low accuracy (SIMPLESUN)"};
  const char* refs[MODELS] = {"eraMoon98", "eraMoon98", "eraEpv00", "eraEpv00"};
  const char* spans[2] = {"1900-2100", "1980-2060"};
  std::printf("hourly, %ld moments 1900-2100 (%ld of them 1980-2060), against ERFA\n\n", all.s[0][0].n,
              all.s[1][0].n);
  std::printf("| model | span | grid | reference | worst angle | rms angle | worst distance | rms distance | worst "
              "position |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  char b1[16], b2[16], b3[16];
  for (int m = 0; m < MODELS; ++m)
    for (int s = 0; s < 2; ++s) {
      const Stats& x = all.s[s][m];
      std::printf("| %s | %s | 1 h | %s | %.2Lf\" (%s) | %.2Lf\" | %.1Lf km (%s) | %.1Lf km | %.1Lf km (%s) |\n",
                  names[m], spans[s], refs[m], x.worst_dir, date(x.at_dir, b1),
                  std::sqrt(x.sum_dir2 / static_cast<long double>(x.n)), x.worst_dist, date(x.at_dist, b2),
                  std::sqrt(x.sum_dist2 / static_cast<long double>(x.n)), x.worst_pos, date(x.at_pos, b3));
    }
  return 0;
}
