// The trajectory of an ephemeris message: Lagrange or Hermite interpolation
// within each segment, in seconds from the first state of the window used.
#include <algorithm>
#include <cmath>

#include <satastro/error.h>
#include <satastro/oem.h>

#include "internal/odm_text.h"

namespace satastro {

namespace {

// Turns the segments of an Oem into pieces of moments and states, and interpolates within one
// piece when called with a moment. The constructor checks the frame, the centre, the method and
// the order of the epochs, and fixes how many states a window takes; the call operator relies on
// those checks, picks the piece and the window, and hands seconds from the window's first state to
// lagrange or hermite. The pieces do not change after construction.
std::string segment_name(std::size_t k) { return "OemTrajectory: segment " + std::to_string(k + 1); }

// The Lagrange polynomial through (x_i, y_i) at x.
long double lagrange(const long double* x, const long double* y, std::size_t n, long double at) {
  long double sum = 0.0L;
  for (std::size_t i = 0; i < n; ++i) {
    // The weight is 1 at x[i] and 0 at the other nodes, which must be distinct. For nodes 0 and 60
    // at 15, the weights are 0.75 and 0.25.
    long double w = 1.0L;
    for (std::size_t j = 0; j < n; ++j)
      if (j != i) w *= (at - x[j]) / (x[i] - x[j]);
    sum += w * y[i];
  }
  return sum;
}

// The Hermite polynomial through the values f_i and derivatives d_i at
// x_i (Newton's divided differences on the doubled nodes), its value and
// derivative at x.
void hermite(const long double* x, const long double* f, const long double* d, std::size_t n, long double at,
             long double& value, long double& slope) {
  const std::size_t m = 2 * n;
  // Room for 16 doubled nodes; the limit on the degree in the constructor keeps n within it.
  long double z[32], q[32];
  for (std::size_t i = 0; i < n; ++i) {
    z[2 * i] = z[2 * i + 1] = x[i];
    q[2 * i] = q[2 * i + 1] = f[i];
  }
  // In place: q[k] becomes the coefficient f[z_0 .. z_k].
  for (std::size_t level = 1; level < m; ++level)
    for (std::size_t k = m - 1; k >= level; --k) {
      // At level 1 an odd k pairs a node with its own double, where the quotient would be 0 / 0,
      // so the derivative stands in. k runs downwards because q[k - 1] must still be of the level
      // before.
      if (level == 1 && k % 2 == 1) q[k] = d[k / 2];
      else q[k] = (q[k] - q[k - 1]) / (z[k] - z[k - level]);
    }
  value = q[m - 1];
  slope = 0.0L;
  for (std::size_t k = m - 1; k-- > 0;) {
    // The slope comes first, as it needs the value from before this step.
    slope = slope * (at - z[k]) + value;
    value = value * (at - z[k]) + q[k];
  }
}

}  // namespace

OemTrajectory::OemTrajectory(const Oem& oem) {
  for (std::size_t k = 0; k < oem.segments.size(); ++k) {
    const OemSegment& s = oem.segments[k];
    const OemMetadata& m = s.metadata;
    if (odm_internal::upper(m.center_name) != "EARTH")
      throw error(segment_name(k) + ": CENTER_NAME " + odm_internal::quoted(m.center_name) + " is not EARTH");
    if (odm_internal::upper(m.ref_frame) != "EME2000")
      throw error(segment_name(k) + ": REF_FRAME " + odm_internal::quoted(m.ref_frame) +
                  " is not EME2000 (the fixed system of J2000.0)");
    Piece p;
    const std::string method = odm_internal::upper(m.interpolation);
    int degree = m.interpolation_degree > 0 ? m.interpolation_degree : 7;
    if (method.empty() || method == "LAGRANGE") {
      p.method = OemInterpolation::Lagrange;
    } else if (method == "LINEAR") {
      p.method = OemInterpolation::Lagrange;
      degree = 1;
    } else if (method == "HERMITE") {
      p.method = OemInterpolation::Hermite;
    } else {
      throw error(segment_name(k) + ": INTERPOLATION " + odm_internal::quoted(m.interpolation) +
                  " is not LAGRANGE, HERMITE or LINEAR");
    }
    // Lagrange of degree 15 uses 16 states, the size of the arrays in operator().
    if (degree > 15) throw error(segment_name(k) + ": INTERPOLATION_DEGREE " + std::to_string(degree) + " is above 15");
    // A Hermite state gives two conditions, position and velocity, so half as many serve, rounded
    // up: degree 7 takes 4 states, degree 4 takes 3.
    p.points = p.method == OemInterpolation::Lagrange ? degree + 1 : (degree + 2) / 2;
    for (const OemState& st : s.states) {
      Time t = [&] {
        try {
          return odm_time(st.epoch, m.time_system);
        } catch (const error& e) {
          throw error(segment_name(k) + ": TIME_SYSTEM " + m.time_system + ": " + e.what());
        }
      }();
      // Checked here as well as in parse_oem, since an Oem may be filled in by hand; the search
      // and the divisions need increasing times.
      if (!p.at.empty() && !(t.seconds_since(p.at.back()) > 0.0L))
        throw error(segment_name(k) + ": the epoch " + odm_internal::quoted(st.epoch) + " is not after the one before");
      p.states.push_back(State{t, st.position_km, st.velocity_kms});
      p.at.push_back(std::move(t));
    }
    if (p.at.empty()) throw error(segment_name(k) + ": no state");
    pieces_.push_back(std::move(p));
  }
  if (pieces_.empty()) throw error("OemTrajectory: a message without a segment");
}

const Time& OemTrajectory::start() const { return pieces_.front().at.front(); }

const Time& OemTrajectory::end() const {
  // A later segment may end before an earlier one, so the ends are compared.
  const Time* last = &pieces_.front().at.back();
  for (const Piece& p : pieces_)
    if (p.at.back().seconds_since(*last) > 0.0L) last = &p.at.back();
  return *last;
}

State OemTrajectory::operator()(const Time& t) const {
  const Piece* piece = nullptr;
  // Both ends count as inside, and a later piece replaces an earlier one, so a moment shared by
  // two segments takes the later.
  for (const Piece& p : pieces_)
    if (t.seconds_since(p.at.front()) >= 0.0L && t.seconds_since(p.at.back()) <= 0.0L) piece = &p;
  if (piece == nullptr)
    throw error("OemTrajectory: " + t.iso_utc(9) + " is outside the segments of the message (" + start().iso_utc(9) +
                " to " + end().iso_utc(9) + ")");
  const Piece& p = *piece;
  const std::size_t n = p.at.size();
  // The first state after t, and a window of the points about t.
  const std::size_t after = static_cast<std::size_t>(
      std::upper_bound(p.at.begin(), p.at.end(), t, [](const Time& a, const Time& b) { return a.seconds_since(b) < 0.0L; }) -
      p.at.begin());
  const std::size_t points = std::min(n, static_cast<std::size_t>(p.points));
  // The test keeps the unsigned difference from wrapping. With 20 states, 8 points and after = 10
  // the window is 6 to 13; after = 3 gives 0, and after = 20 gives 16, drawn back to 12 by the
  // next line.
  std::size_t first = after >= points / 2 ? after - points / 2 : 0;
  first = std::min(first, n - points);
  // A moment that falls on a state returns its numbers untouched by arithmetic.
  for (std::size_t i = first; i < first + points; ++i)
    if (p.at[i] == t) return State{t, p.states[i].position, p.states[i].velocity};
  const Time& origin = p.at[first];
  long double x[16], y[6][16];
  for (std::size_t i = 0; i < points; ++i) {
    x[i] = p.at[first + i].seconds_since(origin);
    for (int c = 0; c < 3; ++c) {
      y[c][i] = p.states[first + i].position[c];
      y[c + 3][i] = p.states[first + i].velocity[c];
    }
  }
  const long double at = t.seconds_since(origin);
  State out{t, {}, {}};
  for (int c = 0; c < 3; ++c) {
    // Lagrange treats the velocity as three more components; Hermite uses it as the slope of the
    // position, which fits because x is in seconds and the velocity in km/s.
    if (p.method == OemInterpolation::Lagrange) {
      out.position[c] = lagrange(x, y[c], points, at);
      out.velocity[c] = lagrange(x, y[c + 3], points, at);
    } else {
      hermite(x, y[c], y[c + 3], points, at, out.position[c], out.velocity[c]);
    }
  }
  return out;
}

}  // namespace satastro
