/*
 * Turns two objects' states and covariances near their closest approach into a probability that
 * they come within a given hard-body radius. encounter_plane checks both objects, brings their
 * position covariances into one fixed system, adds them and projects sum and miss onto the plane
 * normal to the relative velocity. collision_probability then treats the miss as the centre of a
 * plane Gaussian and finds its mass in a disc about the origin, by adaptive quadrature, by a
 * series, or by a search over covariance scales. The overload for two objects runs both stages in
 * turn. States come in km and km/s while the plane is in metres, so the factor 1000 enters once,
 * where the relative vectors are formed.
 */
#include <satastro/probability.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;

constexpr long double PI = 3.141592653589793238462643383279502884L;

// ---- small vectors and matrices -------------------------------------------------

long double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
long double norm(const Vec3& a) { return xm::sqrt(dot(a, a)); }
Vec3 scaled(const Vec3& a, long double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// The angle of (x, y) from the x axis, rad, in (-pi, pi].
long double angle_of(long double y, long double x) {
  if (x > 0.0L) return xm::atan(y / x);
  // The quotient loses the quadrant, so half a turn is put back on the side of y's sign: (x, y) =
  // (-1, 1) gives -pi/4 + pi = 3 pi/4, and (-1, -1) gives pi/4 - pi = -3 pi/4.
  if (x < 0.0L) return y >= 0.0L ? xm::atan(y / x) + PI : xm::atan(y / x) - PI;
  // The point (0, 0) gives 0 and not NaN; principal relies on this for a round covariance, where
  // both of its arguments vanish.
  return y > 0.0L ? PI / 2.0L : (y < 0.0L ? -PI / 2.0L : 0.0L);
}

// M C M^T for a 3x3 block C and a rotation M.
Mat33 rotated(const Mat33& m, const Mat33& c) {
  Mat33 mc{}, out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) mc[i][j] += m[i][k] * c[k][j];
  // The second factor is read as m[j][k], row before column, which is what makes it the transpose.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) out[i][j] += mc[i][k] * m[j][k];
  return out;
}

// The eigenvalues (ascending) and eigenvectors (columns of v) of a
// symmetric 3x3 matrix, by cyclic Jacobi rotations.
void eigen_symmetric(Mat33 a, std::array<long double, 3>& values, Mat33& v) {
  // v starts as the identity and gathers the product of the rotations, so its columns end as the
  // eigenvectors.
  v = Mat33{{{1.0L, 0.0L, 0.0L}, {0.0L, 1.0L, 0.0L}, {0.0L, 0.0L, 1.0L}}};
  for (int sweep = 0; sweep < 60; ++sweep) {
    const long double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const long double diag = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    // Both sums are of squares, so 1e-40 means off-diagonal elements about 1e-20 of the diagonal,
    // below what an 80-bit real resolves. An all-zero matrix leaves here at once.
    if (off == 0.0L || off <= 1.0e-40L * diag) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0L) continue;
        const long double theta = (a[q][q] - a[p][p]) / (2.0L * a[p][q]);
        // t is the tangent of the rotation that zeroes a[p][q], taken as the smaller root of t^2 +
        // 2 theta t - 1 = 0 so that the turn is at most 45 degrees and the sweeps converge. With
        // a[p][p] = a[q][q] = 2 and a[p][q] = 1, theta is 0 and t is 1, and the diagonal becomes 1
        // and 3.
        const long double t = (theta >= 0.0L ? 1.0L : -1.0L) / (std::fabs(theta) + xm::sqrt(theta * theta + 1.0L));
        const long double c = 1.0L / xm::sqrt(t * t + 1.0L), s = t * c;
        for (int k = 0; k < 3; ++k) {
          const long double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        // The rows are turned after the columns and must read the values just written; the two
        // passes together form J^T A J, which keeps the eigenvalues.
        for (int k = 0; k < 3; ++k) {
          const long double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const long double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  // Callers depend on the ascending order: position_covariance tests values[0] as the smallest,
  // and encounter_plane takes values[2] as the largest. The columns of v are moved along with
  // their values.
  std::array<int, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int i, int j) { return a[i][i] < a[j][j]; });
  Mat33 sorted{};
  for (int c = 0; c < 3; ++c) {
    values[c] = a[order[c]][order[c]];
    for (int r = 0; r < 3; ++r) sorted[r][c] = v[r][order[c]];
  }
  v = sorted;
}

// The principal axes of a symmetric 2x2 matrix: the larger and smaller
// eigenvalue and the angle of the larger's axis from the first axis.
struct Principal {
  long double major = 0.0L, minor = 0.0L, angle = 0.0L;
};

// For [[5, 2], [2, 2]] half is 1.5 and root 2.5, so major is 6, minor is (10 - 4) / 6 = 1, and the
// angle is half that of (3, 4), about 26.6 degrees. The lower off-diagonal element is not read, so
// the matrix must already be symmetric.
Principal principal(const Mat22& c) {
  const long double a = c[0][0], b = c[0][1], d = c[1][1];
  const long double half = (a - d) / 2.0L;
  const long double root = xm::sqrt(half * half + b * b);
  Principal p;
  p.major = (a + d) / 2.0L + root;
  // The smaller from the determinant, without the cancellation of a sum.
  p.minor = p.major > 0.0L ? (a * d - b * b) / p.major : (a + d) / 2.0L - root;
  p.angle = angle_of(2.0L * b, a - d) / 2.0L;
  return p;
}

// The inverse of principal, as R diag(major, minor) R^T. encounter_plane uses it to rebuild a
// covariance whose smaller eigenvalue it has raised.
Mat22 from_principal(const Principal& p) {
  long double s, c;
  xm::sincos(p.angle, s, c);
  Mat22 m{};
  m[0][0] = p.major * c * c + p.minor * s * s;
  m[1][1] = p.major * s * s + p.minor * c * c;
  m[0][1] = m[1][0] = (p.major - p.minor) * s * c;
  return m;
}

// ---- the objects ------------------------------------------------------------------

// The rotation from an object's RTN axes into the fixed system: its columns
// R, T, N.
Mat33 rtn_to_fixed(const EncounterObject& o, const std::string& who, const char* name) {
  const long double r = norm(o.position_km);
  const Vec3 h = cross(o.position_km, o.velocity_kms);
  const long double hn = norm(h);
  // Written as negated comparisons so that a NaN is refused too. Both norms are divisors just
  // below.
  if (!(r > 0.0L) || !(hn > 0.0L) || !std::isfinite(hn))
    throw error(who + ": " + name +
                ": the RTN axes are undefined (a zero position, or a velocity along the position): give the "
                "covariance in the fixed system");
  const Vec3 R = scaled(o.position_km, 1.0L / r);
  const Vec3 N = scaled(h, 1.0L / hn);
  // N and R are perpendicular unit vectors, so T is of unit length without scaling and points to
  // the side of the velocity.
  const Vec3 T = cross(N, R);
  Mat33 m{};
  for (int i = 0; i < 3; ++i) {
    m[i][0] = R[i];
    m[i][1] = T[i];
    m[i][2] = N[i];
  }
  return m;
}

// The order of the tests matters: a NaN would slip through the later comparisons, and the symmetry
// test takes the root of a product of variances that must not be negative. Zero variances are
// accepted, as a covariance may be absent.
void check_object(const EncounterObject& o, const std::string& who, const char* name) {
  const std::string n = name;
  internal::require_finite(who, (n + ".position_km").c_str(), o.position_km);
  internal::require_finite(who, (n + ".velocity_kms").c_str(), o.velocity_kms);
  const Mat66& c = o.covariance;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      if (!std::isfinite(c[i][j]))
        throw error(who + ": " + n + ".covariance[" + std::to_string(i) + "][" + std::to_string(j) +
                    "] = " + num(c[i][j]) + " is not a finite number");
  for (int i = 0; i < 6; ++i)
    if (c[i][i] < 0.0L)
      throw error(who + ": " + n + ".covariance[" + std::to_string(i) + "][" + std::to_string(i) + "] = " +
                  num(c[i][i]) + " is a negative variance");
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) {
      // The allowance follows the size of the two variances and so has the unit of the element
      // compared, whether m^2 or a mixed one. With variances of 100 and 400 the scale is 200 and
      // the halves may differ by 2e-7.
      const long double scale = xm::sqrt(c[i][i] * c[j][j]);
      if (std::fabs(c[i][j] - c[j][i]) > 1.0e-9L * scale + std::numeric_limits<long double>::min())
        throw error(who + ": " + n + ".covariance is not symmetric: [" + std::to_string(i) + "][" +
                    std::to_string(j) + "] = " + num(c[i][j]) + ", [" + std::to_string(j) + "][" +
                    std::to_string(i) + "] = " + num(c[j][i]));
    }
}

// Takes the diagonal block that starts at row and column `at`: 0 for position, 3 for velocity.
// Averaging the two halves removes the small asymmetry that check_object lets through, since
// eigen_symmetric needs exact symmetry.
Mat33 block(const Mat66& c, int at) {
  Mat33 b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = (c[at + i][at + j] + c[at + j][at + i]) / 2.0L;
  return b;
}

// An object's position covariance in the fixed system, repaired or refused
// when it is not positive semidefinite; repaired tells.
Mat33 position_covariance(const EncounterObject& o, const Mat33& to_fixed, const PcOptions& options,
                          const std::string& who, const char* name, bool& repaired) {
  // The test is made in the object's own axes, before any rotation, because a rotation does not
  // change the eigenvalues.
  Mat33 c = block(o.covariance, 0);
  std::array<long double, 3> values{};
  Mat33 vectors{};
  eigen_symmetric(c, values, vectors);
  if (values[0] < 0.0L) {
    if (options.repair == CovarianceRepair::Refuse)
      throw error(who + ": the " + name + "'s position covariance is not positive semidefinite: eigenvalue " +
                  num(values[0]) + " m^2 (the largest " + num(values[2]) + " m^2)");
    // Set here but not cleared, so that one variable can serve both objects in turn.
    repaired = true;
    // The matrix is rebuilt from its eigenvectors with the negative eigenvalues put to 0: -0.5, 4
    // and 9 become 0, 4 and 9, and the axes stay as they were.
    Mat33 fixed{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) fixed[i][j] += vectors[i][k] * std::max(values[k], 0.0L) * vectors[j][k];
    c = fixed;
  }
  // to_fixed is a zero matrix for an object that is not in RTN axes, so it must not be applied
  // there.
  return o.frame == CovarianceFrame::RTN ? rotated(to_fixed, c) : c;
}

// The two-body period, with the semi-major axis from the energy: 1/a = 2/r - v^2/GEOFM.
long double period_s(const EncounterObject& o) {
  const long double r = norm(o.position_km), v2 = dot(o.velocity_kms, o.velocity_kms);
  const long double inverse_a = 2.0L / r - v2 / GEOFM;
  // An open orbit has no period. Infinity lets the caller's minimum pick the other object's
  // period, and the long-encounter test is skipped when both are open.
  if (!(inverse_a > 0.0L)) return std::numeric_limits<long double>::infinity();
  const long double a = 1.0L / inverse_a;
  return 2.0L * PI * xm::sqrt(a * a * a / GEOFM);
}

// Keeps each flag once, in the order of first appearance; collision_probability adds to a list
// that already holds the plane's flags.
void add_flag(std::vector<PcFlag>& flags, PcFlag f) {
  if (std::find(flags.begin(), flags.end(), f) == flags.end()) flags.push_back(f);
}

// ---- the integral -----------------------------------------------------------------

// The 10-point Gauss-Legendre rule on [-1, 1]: the positive nodes and their
// weights.
constexpr long double GL_NODE[5] = {0.973906528517171720077964L, 0.8650633666889845107320967L,
                                    0.6794095682990244062343274L, 0.4333953941292471907992659L,
                                    0.148874338981631210884826L};
// Each weight serves the node of both signs, so these five add up to 1, half the length of [-1,
// 1].
constexpr long double GL_WEIGHT[5] = {0.06667134430868813759356881L, 0.1494513491505805931457763L,
                                      0.2190863625159820439955349L, 0.2692667193099963550912269L,
                                      0.295524224714752870173893L};

// The Gaussian in the covariance's principal axes: the miss (xm, ym) and
// the standard deviations sx (major) and sy (minor), m; the disc's radius r.
struct Disc {
  // The disc is centred on the origin and the Gaussian on the miss. sx, sy and r must be above 0,
  // since all three are used as divisors.
  long double xm, ym, sx, sy, r;

  // The probability of the band |y| <= h, y ~ N(ym, sy^2).
  long double band(long double h) const {
    if (!(h > 0.0L)) return 0.0L;
    const long double s = 1.4142135623730950488016887242096981L * sy;
    const long double ay = std::fabs(ym);
    // With the centre inside the band the two erf terms add up, or differ by little of their size.
    // Outside it they would be two numbers near 1 whose difference is lost, hence erfc: for |ym| =
    // 10 sy and h = sy the result is about 1.1e-19, as small as the rounding of 1 itself.
    if (ay < h) return (xm::erf((h - ay) / s) + xm::erf((h + ay) / s)) / 2.0L;
    return (xm::erfc((ay - h) / s) - xm::erfc((ay + h) / s)) / 2.0L;
  }

  // The integrand in t, x = r sin t: the density in x times the band's
  // probability times dx/dt.
  long double operator()(long double t) const {
    long double s, c;
    xm::sincos(t, s, c);
    // h is half the disc's chord at x and also dx/dt, which is why it appears again as the last
    // factor. In x the chord has a square-root edge at both ends of the disc that would slow the
    // Gauss rule; in t the integrand is smooth there.
    const long double x = r * s, h = r * c;
    const long double z = (x - xm) / sx;
    const long double density = xm::exp(-z * z / 2.0L) / (2.5066282746310005024157652848110453L * sx);
    return density * band(h) * h;
  }

  long double rule(long double a, long double b) const {
    const long double mid = (a + b) / 2.0L, half = (b - a) / 2.0L;
    long double sum = 0.0L;
    for (int k = 0; k < 5; ++k) sum += GL_WEIGHT[k] * ((*this)(mid - half * GL_NODE[k]) + (*this)(mid + half * GL_NODE[k]));
    return sum * half;
  }
};

struct Panel {
  long double a, b, value, error;
  // Orders by error so that the priority queue's top is the panel most in need of splitting.
  bool operator<(const Panel& o) const { return error < o.error; }
};

// The error is the difference between one rule over the panel and two over its halves. The value
// kept is the finer one, so the estimate tends to be larger than its true error.
Panel panel(const Disc& f, long double a, long double b) {
  const long double mid = (a + b) / 2.0L;
  const long double whole = f.rule(a, b), halves = f.rule(a, mid) + f.rule(mid, b);
  return {a, b, halves, std::fabs(halves - whole)};
}

struct Integral {
  long double value = 0.0L, error = 0.0L;
};

// Foster's integral over the disc, to a relative tolerance.
Integral foster_integral(const Disc& f, long double tolerance) {
  // The panels' first ends: where x = r sin t passes the density's peak
  // and its flanks, and where the disc's chord h = r cos t passes the
  // minor axis' band about |ym|.
  std::vector<long double> ends{-PI / 2.0L, PI / 2.0L};
  // Cuts in standard deviations from the peak. Without them a Gaussian much narrower than the disc
  // could fall between the nodes, both rules would see about 0, and the refinement would stop at
  // once with a tiny error.
  const long double steps[] = {-8, -4, -2, -1, 0, 1, 2, 4, 8};
  for (const long double k : steps) {
    const long double u = (f.xm + k * f.sx) / f.r;
    // This is asin(u); the product (1 - u)(1 + u) keeps its digits where u nears 1 or -1. With xm
    // = 100, r = 200 and k = 0, u is 0.5 and the cut lies at pi/6.
    if (u > -1.0L && u < 1.0L) ends.push_back(angle_of(u, xm::sqrt((1.0L - u) * (1.0L + u))));
    const long double w = (std::fabs(f.ym) + k * f.sy) / f.r;
    if (w > 0.0L && w < 1.0L) {
      // This is acos(w). The chord has the same height at t and -t, so both become cuts.
      const long double t = angle_of(xm::sqrt((1.0L - w) * (1.0L + w)), w);
      ends.push_back(t);
      ends.push_back(-t);
    }
  }
  std::sort(ends.begin(), ends.end());
  std::priority_queue<Panel> panels;
  Integral total;
  for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
    // Cuts that coincide, or nearly so, would give empty panels.
    if (!(ends[k + 1] - ends[k] > 1.0e-15L)) continue;
    const Panel p = panel(f, ends[k], ends[k + 1]);
    total.value += p.value;
    total.error += p.error;
    panels.push(p);
  }
  // Bisect the panel of the largest error until the sum of the errors is
  // within the tolerance (or the panels are as fine as 80 bits resolve).
  for (int n = 0; n < 20000 && total.error > tolerance * total.value && !panels.empty(); ++n) {
    const Panel worst = panels.top();
    const long double mid = (worst.a + worst.b) / 2.0L;
    // The midpoint has rounded onto an end, so the worst panel can't be split any further and the
    // loop gives up on the tolerance; the error returned shows what is left.
    if (!(mid > worst.a && mid < worst.b)) break;
    panels.pop();
    const Panel left = panel(f, worst.a, mid), right = panel(f, mid, worst.b);
    total.value += left.value + right.value - worst.value;
    total.error += left.error + right.error - worst.error;
    panels.push(left);
    panels.push(right);
  }
  // The running sums drift by rounding over many updates: sum once more.
  Integral sum;
  while (!panels.empty()) {
    sum.value += panels.top().value;
    sum.error += panels.top().error;
    panels.pop();
  }
  // Rounding can carry a probability near 1 slightly past it.
  sum.value = std::clamp(sum.value, 0.0L, 1.0L);
  return sum;
}

// Chan's series in the principal axes; the error estimate is the bound of
// the terms left out.
Integral chan_series(const Disc& f, const std::string& who) {
  // U is half the squared radius in units of the mean deviation sqrt(sx sy), V half the squared
  // miss in deviations. The result is the sum over m of Poisson(m; V) times the chance that a
  // Poisson(U) count exceeds m. With r = 20, sx = 100, sy = 50 and a miss of 100 along the major
  // axis, U = 0.04 and V = 0.5: m = 0 gives 0.6065 * 0.0392 = 0.02378, m = 1 adds 0.00024, in all
  // about 0.0240.
  const long double U = f.r * f.r / (f.sx * f.sy) / 2.0L;
  const long double V = (f.xm * f.xm / (f.sx * f.sx) + f.ym * f.ym / (f.sy * f.sy)) / 2.0L;
  // The sum peaks near exp(-(sqrt V - sqrt U)^2): below the 80-bit range
  // it is 0.
  const long double gap = xm::sqrt(V) - xm::sqrt(U);
  // Applies just to V > U; with V below U the sum is not small, however wide the gap. Leaving here
  // also spares the walk up to V terms that would all underflow.
  if (gap > 0.0L && gap * gap > 11400.0L) return {0.0L, 0.0L};
  const long double lnU = xm::ln(U);
  const long double lnV = V > 0.0L ? xm::ln(V) : -std::numeric_limits<long double>::infinity();
  // ln w_m and ln p_m: the Poisson weights of V and of U at m.
  const auto ln_w = [&](long double m, long double lf) { return m == 0.0L ? -V : -V + m * lnV - lf; };
  // lf is ln m!, kept as a running sum of logarithms by the loops below. The powers and factorials
  // themselves would overflow for large m, while their logarithms do not.
  const auto ln_p = [&](long double m, long double lf) { return -U + m * lnU - lf; };
  constexpr long MOST = 20000000;
  // Forward: the terms m < U, where the head H_m = sum_{k<=m} p_k is not
  // near 1 and b_m = 1 - H_m keeps its precision; and the last term needed,
  // from the bound b_m <= p_{m+1} / (1 - U/(m+2)) once m + 2 > U.
  long double sum_low = 0.0L, head = 0.0L, lf = 0.0L, bound_sum = 0.0L, left_out = 0.0L;
  long m = 0;
  for (;; ++m) {
    if (m > MOST)
      throw error(who + ": Chan's series needs more than 2e7 terms (u = " + num(2.0L * U) + ", v = " +
                  num(2.0L * V) + "): use foster");
    const long double mm = static_cast<long double>(m);
    if (m > 0) lf += xm::ln(mm);
    // With V = 0 the weight sits wholly at m = 0; the formula is bypassed because lnV is then
    // minus infinity.
    const long double w = V > 0.0L ? xm::exp(ln_w(mm, lf)) : (m == 0 ? 1.0L : 0.0L);
    const long double lf1 = lf + xm::ln(mm + 1.0L);
    long double b_bound = 1.0L;
    // From m + 1 on each p is at most U/(m+2) times the one before, so a geometric series bounds
    // the tail. Before that ratio falls below 1 the bound is just 1, the most a probability can
    // be.
    if (mm + 2.0L > U) b_bound = std::min(1.0L, xm::exp(ln_p(mm + 1.0L, lf1)) / (1.0L - U / (mm + 2.0L)));
    const long double t = w * b_bound;
    bound_sum += t;
    if (mm < U) {
      head += xm::exp(ln_p(mm, lf));
      sum_low += w * std::max(0.0L, 1.0L - head);
    }
    // Both peaks must be behind: while m is below V the weights still grow, and a tiny early term
    // would end the sum before its main part.
    if (mm > U && mm > V && t <= 1.0e-22L * bound_sum) {
      left_out = t;
      break;
    }
  }
  // Backward from m: the tails T_j = sum_{k>j} p_k for U <= j <= m, each
  // the next one plus a positive term.
  long double tail = 0.0L;
  {
    // A copy, because the backward loop starts at m again and needs lf to be ln m! still.
    long double lfk = lf;
    for (long k = m + 1; k < m + 100000; ++k) {
      const long double kk = static_cast<long double>(k);
      lfk += xm::ln(kk);
      const long double p = xm::exp(ln_p(kk, lfk));
      tail += p;
      if (p <= 1.0e-25L * tail || p == 0.0L) break;
    }
  }
  long double sum_high = 0.0L;
  for (long j = m; j >= 0; --j) {
    const long double jj = static_cast<long double>(j);
    // The exact complement of the forward loop's mm < U, so no term is counted twice or left out
    // between the two.
    if (jj < U) break;
    const long double w = V > 0.0L ? xm::exp(ln_w(jj, lf)) : (j == 0 ? 1.0L : 0.0L);
    sum_high += w * tail;
    // On entry to each turn tail is T_j and lf is ln j!. The tail must therefore be used before
    // p_j is added, and p_j computed before lf steps down to ln (j-1)!.
    tail += xm::exp(ln_p(jj, lf));  // T_{j-1} = T_j + p_j
    if (j > 0) lf -= xm::ln(jj);
  }
  return {std::clamp(sum_low + sum_high, 0.0L, 1.0L), left_out};
}

// Turns the miss by minus the principal angle, so that the Gaussian's axes lie along x and y; the
// disc is round and needs no turning.
Disc disc_of(const EncounterPlane& plane, const Mat22& covariance, long double hbr) {
  const Principal p = principal(covariance);
  long double s, c;
  xm::sincos(p.angle, s, c);
  const long double x = plane.miss_plane_m[0], y = plane.miss_plane_m[1];
  return {c * x + s * y, -s * x + c * y, xm::sqrt(p.major), xm::sqrt(std::max(p.minor, 0.0L)), hbr};
}

// Alfano's maximum: the largest Foster probability over the factors k of
// the base covariance, by golden-section search on ln k.
PcResult alfano_max(const EncounterPlane& plane, const Mat22& base, long double hbr, long double tolerance) {
  // The miss must not be zero, or the logarithm of the squared distance below is minus infinity.
  // collision_probability sees to it by answering a miss within hbr itself.
  const Disc unit = disc_of(plane, base, hbr);
  const long double mahalanobis2 = unit.xm * unit.xm / (unit.sx * unit.sx) + unit.ym * unit.ym / (unit.sy * unit.sy);
  const auto pc_at = [&](long double ln_k) {
    // k multiplies the covariance, so the deviations grow by its root; the shape and orientation
    // stay fixed.
    const long double root = xm::sqrt(xm::exp(ln_k));
    Disc d = unit;
    d.sx *= root;
    d.sy *= root;
    return foster_integral(d, tolerance);
  };
  // For a small disc the probability goes as exp(-d^2 / (2k)) / k, which peaks at k = d^2 / 2, so
  // the bracket is centred there. With unit variances and a miss of 1000 m, d^2 is 1e6, k is 5e5
  // (a deviation of about 707 m), and ln k = 13.1 gives a bracket from 8.1 to 18.1.
  long double lo = xm::ln(mahalanobis2 / 2.0L) - 5.0L, hi = lo + 10.0L;
  // Widen the bracket until the maximum lies inside it.
  for (int n = 0; n < 40 && pc_at(lo).value > pc_at(lo + 0.5L).value; ++n) lo -= 5.0L;
  for (int n = 0; n < 40 && pc_at(hi).value > pc_at(hi - 0.5L).value; ++n) hi += 5.0L;
  const long double g = 0.6180339887498948482045868343656381L;
  long double a = lo, b = hi;
  long double c = b - g * (b - a), d = a + g * (b - a);
  Integral fc = pc_at(c), fd = pc_at(d);
  for (int n = 0; n < 200 && b - a > 1.0e-9L; ++n) {
    // fc and fd belong to c and d, with a < c < d < b. The golden ratio makes one inner point of
    // the shrunken bracket fall on an old one, so each step costs one new integral. The method
    // takes the curve to have a single peak.
    if (fc.value > fd.value) {
      b = d;
      d = c;
      fd = fc;
      c = b - g * (b - a);
      fc = pc_at(c);
    } else {
      a = c;
      c = d;
      fc = fd;
      d = a + g * (b - a);
      fd = pc_at(d);
    }
  }
  const Integral best = fc.value > fd.value ? fc : fd;
  PcResult r;
  r.pc = best.value;
  r.error_estimate = best.error;
  r.covariance_scale = xm::exp(fc.value > fd.value ? c : d);
  return r;
}

}  // namespace

const char* pc_method_name(PcMethod method) {
  switch (method) {
    case PcMethod::Foster: return "foster";
    case PcMethod::Chan: return "chan";
    case PcMethod::AlfanoMax: return "alfano-max";
  }
  return "?";
}

PcMethod pc_method_from_name(std::string_view name) {
  std::string n(name);
  // Lowers ASCII letters alone, whatever the locale; the error message quotes the name as given.
  for (char& c : n)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (n == "foster") return PcMethod::Foster;
  if (n == "chan") return PcMethod::Chan;
  if (n == "alfano-max" || n == "alfano") return PcMethod::AlfanoMax;
  throw error("pc_method_from_name: method = \"" + std::string(name) + "\" is not one of foster, chan, alfano-max");
}

const char* pc_flag_name(PcFlag flag) {
  switch (flag) {
    case PcFlag::LowRelativeSpeed: return "low_relative_speed";
    case PcFlag::LongEncounter: return "long_encounter";
    case PcFlag::CovarianceRepaired: return "covariance_repaired";
    case PcFlag::NoCovariance: return "no_covariance";
    case PcFlag::MissWithinHardBody: return "miss_within_hbr";
  }
  return "?";
}

EncounterPlane encounter_plane(const EncounterObject& primary, const EncounterObject& secondary,
                               const PcOptions& options) {
  const std::string who = "encounter_plane";
  check_object(primary, who, "primary");
  check_object(secondary, who, "secondary");
  const EncounterObject* objects[2] = {&primary, &secondary};
  const char* names[2] = {"primary", "secondary"};
  EncounterPlane e;
  bool repaired = false;
  Mat33 velocity{};
  for (int k = 0; k < 2; ++k) {
    const EncounterObject& o = *objects[k];
    // The axes are built just for RTN covariances, so an object whose RTN axes are undefined can
    // still be used with a covariance in the fixed system.
    const Mat33 to_fixed = o.frame == CovarianceFrame::RTN ? rtn_to_fixed(o, who, names[k]) : Mat33{};
    const Mat33 p = position_covariance(o, to_fixed, options, who, names[k], repaired);
    // The velocity block is neither tested nor repaired: it serves just to judge the relative
    // speed's uncertainty, where a negative largest eigenvalue is taken as 0.
    const Mat33 v = o.frame == CovarianceFrame::RTN ? rotated(to_fixed, block(o.covariance, 3)) : block(o.covariance, 3);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Adding the covariances takes the two objects' errors as independent.
        e.combined_m2[i][j] += p[i][j];
        velocity[i][j] += v[i][j];
      }
  }
  const Vec3 r = scaled(minus(secondary.position_km, primary.position_km), 1000.0L);
  const Vec3 v = scaled(minus(secondary.velocity_kms, primary.velocity_kms), 1000.0L);
  e.miss_m = norm(r);
  e.vrel_mps = norm(v);
  if (!(e.vrel_mps > 0.0L))
    throw error(who + ": the objects' velocities are equal: no relative motion, no encounter plane");
  if (!std::isfinite(e.miss_m) || !std::isfinite(e.vrel_mps))
    throw error(who + ": the relative position or velocity overflows");
  e.along = scaled(v, 1.0L / e.vrel_mps);
  // At the exact closest approach the relative position is already normal to the relative
  // velocity; this removes what lies along it when the states are slightly off that moment.
  const Vec3 normal_part = minus(r, scaled(e.along, dot(r, e.along)));
  const long double normal_miss = norm(normal_part);
  if (normal_miss > 0.0L) {
    e.xi = scaled(normal_part, 1.0L / normal_miss);
  } else {
    // Any direction normal to the relative velocity.
    Vec3 axis{0.0L, 0.0L, 0.0L};
    // The coordinate axis least aligned with the velocity leaves the largest remainder. The
    // smallest component of a unit vector is at most 0.577, so the norm divided by below is at
    // least about 0.816.
    int least = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(e.along[i]) < std::fabs(e.along[least])) least = i;
    axis[least] = 1.0L;
    const Vec3 n = minus(axis, scaled(e.along, dot(axis, e.along)));
    e.xi = scaled(n, 1.0L / norm(n));
  }
  e.zeta = cross(e.xi, e.along);
  // xi was laid along the miss, so the second coordinate is 0 by construction. Without
  // project_miss the full distance is put there instead, including any part along the velocity.
  e.miss_plane_m = {options.project_miss ? normal_miss : e.miss_m, 0.0L};
  // The combined covariance in the plane.
  const Vec3* axes[2] = {&e.xi, &e.zeta};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      long double s = 0.0L;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) s += (*axes[i])[a] * e.combined_m2[a][b] * (*axes[j])[b];
      e.covariance_m2[i][j] = s;
    }
  e.covariance_m2[0][1] = e.covariance_m2[1][0] = (e.covariance_m2[0][1] + e.covariance_m2[1][0]) / 2.0L;
  Principal p = principal(e.covariance_m2);
  if (p.major > 0.0L) {
    e.has_covariance = true;
    // Keeps the minor deviation at no less than a millionth of the major, as it is a divisor in
    // the integrals. A major variance of 1e6 m^2 gives a floor of 1e-6 m^2, a deviation of 1 mm.
    const long double floor = 1.0e-12L * p.major;
    if (p.minor < floor) {
      // Refuse throws for a negative eigenvalue alone. One that is zero or positive but under the
      // floor is raised under either setting, and the result is flagged as repaired.
      if (p.minor < 0.0L && options.repair == CovarianceRepair::Refuse)
        throw error(who + ": the combined covariance in the encounter plane is not positive semidefinite: eigenvalue " +
                    num(p.minor) + " m^2 (the larger " + num(p.major) + " m^2)");
      repaired = true;
      p.minor = floor;
      // Written back because collision_probability derives the principal axes from this matrix
      // again, not from the sigmas.
      e.covariance_m2 = from_principal(p);
    }
    e.sigma_major_m = xm::sqrt(p.major);
    e.sigma_minor_m = xm::sqrt(p.minor);
  } else {
    // No spread in the plane is not an error here: the plane goes back without a usable
    // covariance, which alfano-max accepts and the other methods refuse.
    e.covariance_m2 = Mat22{};
  }
  // The flags of a short encounter's assumptions.
  const long double along_var = std::max(0.0L, [&] {
    long double s = 0.0L;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s += e.along[a] * e.combined_m2[a][b] * e.along[b];
    return s;
  }());
  // The time to cross the combined uncertainty along the relative velocity, from -n to +n
  // deviations. With n = 3, a deviation of 200 m and 10000 m/s it is 2 * 3 * 200 / 10000 = 0.12 s.
  e.encounter_s = 2.0L * options.encounter_sigmas * xm::sqrt(along_var) / e.vrel_mps;
  e.period_s = std::min(period_s(primary), period_s(secondary));
  std::array<long double, 3> values{};
  Mat33 vectors{};
  eigen_symmetric(velocity, values, vectors);
  e.velocity_sigma_mps = xm::sqrt(std::max(values[2], 0.0L));
  // Either a slow pass or a speed poorly known against its own size raises the flag. The flags
  // warn and do not stop the computation, so a caller must read them.
  if (e.vrel_mps < options.low_speed_mps || e.velocity_sigma_mps > options.speed_uncertainty_ratio * e.vrel_mps)
    add_flag(e.flags, PcFlag::LowRelativeSpeed);
  if (std::isfinite(e.period_s) && e.encounter_s > options.long_encounter_fraction * e.period_s)
    add_flag(e.flags, PcFlag::LongEncounter);
  if (repaired) add_flag(e.flags, PcFlag::CovarianceRepaired);
  return e;
}

PcResult collision_probability(const EncounterPlane& plane, long double hbr_m, const PcOptions& options) {
  const std::string who = "collision_probability";
  if (!std::isfinite(hbr_m) || !(hbr_m > 0.0L))
    throw error(who + ": hbr_m = " + num(hbr_m) + " is not a finite number > 0");
  // The negated form also refuses a NaN.
  if (!(options.tolerance >= 1.0e-15L && options.tolerance <= 1.0e-3L))
    throw error(who + ": tolerance = " + num(options.tolerance) + " is not in [1e-15, 1e-3]");
  for (int i = 0; i < 2; ++i) {
    if (!std::isfinite(plane.miss_plane_m[i]))
      throw error(who + ": miss_plane_m[" + std::to_string(i) + "] = " + num(plane.miss_plane_m[i]) +
                  " is not a finite number");
    for (int j = 0; j < 2; ++j)
      if (!std::isfinite(plane.covariance_m2[i][j]))
        throw error(who + ": covariance_m2[" + std::to_string(i) + "][" + std::to_string(j) + "] = " +
                    num(plane.covariance_m2[i][j]) + " is not a finite number");
  }
  PcResult result;
  result.method = options.method;
  result.hbr_m = hbr_m;
  result.plane = plane;
  result.flags = plane.flags;
  const long double miss = xm::sqrt(plane.miss_plane_m[0] * plane.miss_plane_m[0] +
                                    plane.miss_plane_m[1] * plane.miss_plane_m[1]);
  if (miss < hbr_m) add_flag(result.flags, PcFlag::MissWithinHardBody);
  // Tested along with has_covariance because a plane can also be filled in by the caller, and its
  // matrix may not match the flag.
  const auto usable = [&](const Principal& p) { return p.major > 0.0L && p.minor > 0.0L; };
  const Principal p = principal(plane.covariance_m2);
  if (options.method == PcMethod::AlfanoMax) {
    const bool given = plane.has_covariance && usable(p);
    if (!given) add_flag(result.flags, PcFlag::NoCovariance);
    // With the miss inside the disc, shrinking the covariance towards 0 gathers the whole Gaussian
    // in it, so the largest probability is 1 at scale 0 and there is no inner maximum to search
    // for.
    if (miss < hbr_m) {
      result.pc = 1.0L;
      result.covariance_scale = 0.0L;
      return result;
    }
    // Without a covariance a round one of 1 m^2 stands in, and covariance_scale then reads
    // directly as the variance in m^2 of the worst case.
    const Mat22 base = given ? plane.covariance_m2 : Mat22{{{1.0L, 0.0L}, {0.0L, 1.0L}}};
    const PcResult best = alfano_max(plane, base, hbr_m, options.tolerance);
    result.pc = best.pc;
    result.error_estimate = best.error_estimate;
    result.covariance_scale = best.covariance_scale;
    return result;
  }
  if (!plane.has_covariance || !usable(p))
    throw error(who + ": no covariance (the combined covariance in the encounter plane is zero or degenerate): use "
                      "alfano-max");
  const Disc d = disc_of(plane, plane.covariance_m2, hbr_m);
  // The tolerance acts on Foster's integral alone; the series stops by its own fixed bound.
  const Integral i = options.method == PcMethod::Chan ? chan_series(d, who) : foster_integral(d, options.tolerance);
  result.pc = i.value;
  result.error_estimate = i.error;
  return result;
}

PcResult collision_probability(const EncounterObject& primary, const EncounterObject& secondary, long double hbr_m,
                               const PcOptions& options) {
  return collision_probability(encounter_plane(primary, secondary, options), hbr_m, options);
}

EncounterObject encounter_object(const CdmObject& object) {
  EncounterObject e;
  e.position_km = object.position_km;
  e.velocity_kms = object.velocity_kms;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) e.covariance[i][j] = object.covariance[i][j];
  // The covariance is copied as it stands and marked RTN, so encounter_plane does the rotation
  // from the object's own state.
  e.frame = CovarianceFrame::RTN;
  return e;
}

// The labels written into the message differ from those of pc_method_name, and pc_method_from_name
// does not read them back.
const char* cdm_method_name(PcMethod method) {
  switch (method) {
    case PcMethod::Foster: return "FOSTER-1992";
    case PcMethod::Chan: return "CHAN-1997";
    case PcMethod::AlfanoMax: return "ALFANO-2005";
  }
  return "?";
}

// Overwrites any earlier probability in the message. The flags, the error estimate and the
// covariance scale are not carried over, so a caller who needs them must keep the PcResult.
void record_probability(Cdm& cdm, const PcResult& pc) {
  cdm.collision_probability = pc.pc;
  cdm.collision_probability_method = cdm_method_name(pc.method);
  cdm.hbr_m = pc.hbr_m;
}

}  // namespace satastro
