// The state transition matrix and the parameter Jacobian of the Propagator:
// against central differences of the propagator itself, Liouville's and
// the symplectic identities for conservative forces, the states' bits, and
// the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <satastro/elements.h>
#include <satastro/propagator.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"
#include "test_states.h"

using namespace satastro;

namespace {

const Time T0 = Time::parse("2026-03-20T00:00:00Z");

struct Orbit {
  const char* name;
  long double a_km, e, i_deg, step_s;
};

const Orbit ORBITS[] = {
    {"LEO 500 km", GEOR0 + 500.0L, 0.001L, 51.6L, 60.0L},
    {"Molniya", 26554.0L, 0.72L, 63.4L, 120.0L},
    {"GEO", 42164.0L, 0.0002L, 0.05L, 600.0L},
};

// Every force: the harmonics, the Moon and the Sun, drag of Harris-Priester
// in the turning air, radiation pressure in the Earth's shadow.
ForceModel all_forces(long double cd = 2.2L, long double cr = 1.3L) {
  return ForceModel::all()
      .with_drag(10.0L, 1000.0L, cd)
      .with_radiation_pressure(cr, 10.0L, 1000.0L)
      .with_atmosphere(Atmosphere::HarrisPriester, true)
      .with_shadow();
}

State start_of(const Orbit& o) { return from_elements(T0, o.a_km, o.e, o.i_deg, 40.0L, 250.0L, 10.0L); }

long double norm3(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The relative difference of the position part and of the velocity part of
// a column against the finite difference (fd), the larger of the two.
long double column_error(const Sensitivity& s, int j, const std::array<long double, 6>& fd) {
  long double er = 0.0L, nr = 0.0L, ev = 0.0L, nv = 0.0L;
  for (std::size_t i = 0; i < 3; ++i) {
    const long double r = s.stm[i][static_cast<std::size_t>(j)], v = s.stm[i + 3][static_cast<std::size_t>(j)];
    er += (fd[i] - r) * (fd[i] - r);
    nr += r * r;
    ev += (fd[i + 3] - v) * (fd[i + 3] - v);
    nv += v * v;
  }
  return std::fmax(std::sqrt(er / nr), std::sqrt(ev / nv));
}

// The central difference of the end state for a change of +-d.
std::array<long double, 6> central(const State& plus, const State& minus, long double d) {
  std::array<long double, 6> c{};
  for (std::size_t i = 0; i < 3; ++i) {
    c[i] = (plus.position[i] - minus.position[i]) / (2.0L * d);
    c[i + 3] = (plus.velocity[i] - minus.velocity[i]) / (2.0L * d);
  }
  return c;
}

// The perturbation rule of the differences: 1e-7 of |r0| for a position
// component, 1e-7 of |v0| for a velocity one (0.7 m and 0.8 mm/s in LEO):
// the third-order term of the difference stays below 1e-9 of the column
// and the rounding of the states below 1e-10 after a day.
long double perturbation(const State& s0, int j) { return 1.0E-7L * (j < 3 ? norm3(s0.position) : norm3(s0.velocity)); }

}  // namespace

TEST(Variational, EveryColumnOfPhiMatchesCentralDifferencesAfterOneDay) {
  const ForceModel m = all_forces();
  const Time t1 = T0.plus_seconds(86400.0L);
  for (const Orbit& o : ORBITS) {
    SCOPED_TRACE(o.name);
    const State s0 = start_of(o);
    Propagator p(m, o.step_s);
    p.set_variational(true);
    p.propagate(s0, t1);
    const Sensitivity s = p.sensitivities().at(0);
    Propagator q(m, o.step_s);
    for (int j = 0; j < 6; ++j) {
      const long double d = perturbation(s0, j);
      State a = s0, b = s0;
      (j < 3 ? a.position : a.velocity)[static_cast<std::size_t>(j % 3)] += d;
      (j < 3 ? b.position : b.velocity)[static_cast<std::size_t>(j % 3)] -= d;
      const std::array<long double, 6> fd = central(q.propagate(a, t1), q.propagate(b, t1), d);
      EXPECT_LT(column_error(s, j, fd), 1.0E-6L) << "column " << j;
    }
  }
}

// The drag and radiation coefficients: their forces are linear in them, so
// the rule is a change of 1e-2 of the coefficient (the rounding of the
// states stays below 1e-7 of the column).
TEST(Variational, ParameterColumnsMatchCentralDifferences) {
  const Time t1 = T0.plus_seconds(86400.0L);
  const long double cd = 2.2L, cr = 1.3L;
  for (const Orbit& o : ORBITS) {
    SCOPED_TRACE(o.name);
    const State s0 = start_of(o);
    Propagator p(all_forces(cd, cr), o.step_s);
    p.set_variational(true, {ForceParameter::DragCoefficient, ForceParameter::RadiationCoefficient});
    p.propagate(s0, t1);
    const Sensitivity s = p.sensitivities().at(0);
    ASSERT_EQ(s.parameters.size(), 2U);
    for (int k = 0; k < 2; ++k) {
      const long double d = (k == 0 ? cd : cr) * 1.0E-2L;
      Propagator plus(k == 0 ? all_forces(cd + d, cr) : all_forces(cd, cr + d), o.step_s);
      Propagator minus(k == 0 ? all_forces(cd - d, cr) : all_forces(cd, cr - d), o.step_s);
      const std::array<long double, 6> fd = central(plus.propagate(s0, t1), minus.propagate(s0, t1), d);
      long double e = 0.0L, n = 0.0L;
      for (std::size_t i = 0; i < 3; ++i) {
        e += (fd[i] - s.parameters[static_cast<std::size_t>(k)][i]) * (fd[i] - s.parameters[static_cast<std::size_t>(k)][i]);
        n += fd[i] * fd[i];
      }
      // GEO feels no drag to speak of: both are (next to) zero.
      if (n < 1.0E-30L) EXPECT_LT(std::sqrt(e), 1.0E-15L) << "parameter " << k;
      else EXPECT_LT(std::sqrt(e / n), 1.0E-6L) << "parameter " << k;
    }
  }
}

// For conservative forces (the geopotential; the Moon and the Sun, which
// depend on time but not on the velocity) the flow preserves volume and is
// symplectic: det Phi = 1 and Phi^T J Phi = J, measured in units of the
// start's radius and its circular period (where Phi's entries are of order
// one to a few hundred).
TEST(Variational, ConservativeFlowHasUnitDeterminantAndIsSymplectic) {
  const Time t1 = T0.plus_seconds(86400.0L);
  for (const ForceModel& m : {ForceModel::geopotential(), ForceModel::all()}) {
    for (const Orbit& o : ORBITS) {
      SCOPED_TRACE(std::string(o.name) + " " + m.selection());
      const State s0 = start_of(o);
      Propagator p(m, o.step_s);
      p.set_variational(true);
      p.propagate(s0, t1);
      Matrix6 phi = p.sensitivities().at(0).stm;
      const long double du = norm3(s0.position), tu = std::sqrt(du * du * du / GEOFM);
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
          const long double si = i < 3 ? 1.0L / du : tu / du, sj = j < 3 ? 1.0L / du : tu / du;
          phi[i][j] *= si / sj;
        }
      // The determinant by Gaussian elimination with partial pivoting.
      Matrix6 a = phi;
      long double det = 1.0L;
      for (std::size_t c = 0; c < 6; ++c) {
        std::size_t piv = c;
        for (std::size_t r = c + 1; r < 6; ++r)
          if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
        if (piv != c) {
          std::swap(a[piv], a[c]);
          det = -det;
        }
        det *= a[c][c];
        for (std::size_t r = c + 1; r < 6; ++r) {
          const long double f = a[r][c] / a[c][c];
          for (std::size_t k = c; k < 6; ++k) a[r][k] -= f * a[c][k];
        }
      }
      EXPECT_NEAR(static_cast<double>(det), 1.0, 1.0E-9);
      // Phi^T J Phi with J = [[0, I], [-I, 0]].
      long double worst = 0.0L;
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = 0; j < 6; ++j) {
          long double sum = 0.0L;
          for (std::size_t k = 0; k < 3; ++k) sum += phi[k][i] * phi[k + 3][j] - phi[k + 3][i] * phi[k][j];
          const long double want = (i < 3 && j == i + 3) ? 1.0L : ((i >= 3 && j + 3 == i) ? -1.0L : 0.0L);
          worst = std::fmax(worst, std::fabs(sum - want));
        }
      EXPECT_LT(worst, 1.0E-8L);
    }
  }
}

// The matrix rides along: every state of a run with it is the same bits as
// without, for fixed and adaptive steps, and an ephemeris gives one
// sensitivity per moment, the identity at the start.
TEST(Variational, StatesKeepTheirBitsAndEachMomentHasItsMatrix) {
  const State s0 = start_of(ORBITS[0]);
  std::vector<Time> at;
  for (int k = 0; k <= 6; ++k) at.push_back(T0.plus_seconds(3600.0L * k + (k == 3 ? 17.5L : 0.0L)));
  for (bool adaptive : {false, true}) {
    SCOPED_TRACE(adaptive ? "adaptive" : "fixed");
    Propagator plain = adaptive ? Propagator(all_forces(), Tolerance{1.0E-9L}) : Propagator(all_forces(), 60.0L);
    Propagator with = adaptive ? Propagator(all_forces(), Tolerance{1.0E-9L}) : Propagator(all_forces(), 60.0L);
    with.set_variational(true, {ForceParameter::RadiationCoefficient});
    const std::vector<State> a = plain.ephemeris(s0, at), b = with.ephemeris(s0, at);
    ASSERT_EQ(with.sensitivities().size(), at.size());
    EXPECT_TRUE(plain.sensitivities().empty());
    for (std::size_t k = 0; k < at.size(); ++k) EXPECT_TRUE(same_state(a[k], b[k])) << k;
    EXPECT_EQ(plain.evaluations(), with.evaluations());
    const Sensitivity& first = with.sensitivities().front();
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j) EXPECT_EQ(first.stm[i][j], i == j ? 1.0L : 0.0L);
    EXPECT_EQ(first.parameters.at(0), (std::array<long double, 6>{}));
    EXPECT_TRUE(with.sensitivities()[3].epoch == at[3]);
  }
}

// Adaptive steps: the columns follow the state's steps; the differences of
// the propagator (whose perturbed runs choose steps of their own) agree to
// the tolerance's level.
TEST(Variational, AdaptiveStepsFollowTheState) {
  const Time t1 = T0.plus_seconds(86400.0L);
  const State s0 = start_of(ORBITS[1]);
  Propagator p(all_forces(), Tolerance{1.0E-12L});
  p.set_variational(true);
  p.propagate(s0, t1);
  const Sensitivity s = p.sensitivities().at(0);
  Propagator fixed(all_forces(), 120.0L);
  fixed.set_variational(true);
  fixed.propagate(s0, t1);
  const Sensitivity f = fixed.sensitivities().at(0);
  for (int j = 0; j < 6; ++j) {
    std::array<long double, 6> col{};
    for (std::size_t i = 0; i < 6; ++i) col[i] = f.stm[i][static_cast<std::size_t>(j)];
    EXPECT_LT(column_error(s, j, col), 1.0E-7L) << "column " << j;
  }
}

TEST(Variational, RefusesWhatTheModelLacks) {
  struct Case {
    ForceModel model;
    std::vector<ForceParameter> parameters;
    bool on;
    const char* says;
  } cases[] = {
      {ForceModel::geopotential(), {ForceParameter::DragCoefficient}, true, "parameters[0] = cd: the force model has no drag"},
      {ForceModel::all(), {ForceParameter::RadiationCoefficient}, true, "parameters[0] = cr: the force model has no radiation"},
      {all_forces(), {ForceParameter::DragCoefficient, ForceParameter::DragCoefficient}, true, "parameters[1] = cd is given twice"},
      {all_forces(), {ForceParameter::DragCoefficient}, false, "parameters are given with the matrix off"},
  };
  for (const Case& c : cases) {
    Propagator p(c.model, 60.0L);
    const std::string msg = MESSAGEOF<error>([&] { p.set_variational(c.on, c.parameters); });
    EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    EXPECT_FALSE(p.variational());
  }
}
