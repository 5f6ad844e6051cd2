// propagate's states with their covariance and state transition matrix, and
// as an orbit ephemeris message.
#include "propagate_uncertainty.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include <satastro/covariance.h>
#include <satastro/error.h>
#include <satastro/oem.h>
#include <satastro/opm.h>

#include "args.h"

namespace satastro::cli {

namespace {

const char* const RTN_AXES[6] = {"r", "t", "n", "rd", "td", "nd"};
const char* const FIXED_AXES[6] = {"x", "y", "z", "vx", "vy", "vz"};

// The units of covariance term (i, j): km^2, km^2/s, km^2/s^2.
int velocity_axes(int i, int j) { return (i >= 3) + (j >= 3); }

Columns covariance_columns(CovarianceFrame frame) {
  const char* const* axes = frame == CovarianceFrame::RTN ? RTN_AXES : FIXED_AXES;
  const char* name = frame == CovarianceFrame::RTN ? "RTN" : "J2000";
  static const char* const KEY_UNITS[3] = {"km2", "km2_s", "km2_s2"};
  static const char* const UNITS[3] = {"km^2", "km^2/s", "km^2/s^2"};
  Columns c;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j <= i; ++j) {
      const int v = velocity_axes(i, j);
      c.push_back({std::string("cov_") + axes[i] + "_" + axes[j] + "_" + KEY_UNITS[v],
                   std::string("cov ") + axes[i] + "," + axes[j] + " (" + name + ")", UNITS[v]});
    }
  return c;
}

Columns stm_columns() {
  Columns c;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const std::string ij = std::to_string(i) + "_" + std::to_string(j);
      c.push_back({"stm_" + ij, "stm " + std::to_string(i) + "," + std::to_string(j), ""});
    }
  return c;
}

// The covariance of the start: RTN sigmas, or an OPM's block.
Covariance start_covariance(const UncertaintyArgs& u, const State& start) {
  if (!u.covariance.empty()) {
    const std::vector<long double> v = parse_reals(u.covariance, 6, "R,T,N,RD,TD,ND", "--covariance");
    for (std::size_t k = 0; k < 6; ++k)
      if (!(v[k] >= 0.0L)) throw BadInput("--covariance", "a sigma below 0 (" + split_commas(u.covariance)[k] + ")");
    return for_argument("--covariance", [&] {
      return Covariance::from_sigmas(start, CovarianceFrame::RTN, {v[0], v[1], v[2], v[3], v[4], v[5]});
    });
  }
  const Opm opm = for_argument("--covariance-file", [&] { return read_opm_file(u.covariance_file); });
  if (!opm.covariance) throw BadInput("--covariance-file", u.covariance_file + ": the message has no covariance");
  const Time epoch = for_argument("--covariance-file", [&] { return odm_time(opm.epoch, opm.time_system); });
  const long double apart = epoch.seconds_since(start.epoch);
  if (!(std::fabs(apart) <= 1.0e-3L))
    throw BadInput("--covariance-file", u.covariance_file + ": its EPOCH " + opm.epoch + " is not the start's, " +
                                            start.epoch.iso_utc(3) + " (a covariance is of the start state)");
  return for_argument("--covariance-file", [&] { return odm_covariance(*opm.covariance, start, opm.ref_frame); });
}

// P(t) = Phi P0 Phi^T in the fixed system, in the start's axes.
Covariance carried(const Covariance& fixed0, const Matrix6& phi, const State& at, CovarianceFrame frame) {
  const std::vector<long double>& p0 = fixed0.matrix();
  std::array<long double, 36> tmp{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      long double s = 0.0L;
      for (int k = 0; k < 6; ++k) s += phi[i][k] * p0[k * 6 + j];
      tmp[i * 6 + j] = s;
    }
  std::vector<long double> p(36);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      long double s = 0.0L;
      for (int k = 0; k < 6; ++k) s += tmp[i * 6 + k] * phi[j][k];
      p[i * 6 + j] = s;
    }
  const Covariance fixed(at, CovarianceFrame::Fixed, std::move(p));
  return frame == CovarianceFrame::Fixed ? fixed : fixed.to(frame);
}

// The moment the message is made: SOURCE_DATE_EPOCH (seconds of Unix time,
// for output that is the same at every run) or the clock.
Time creation_time() {
  long double unix_s = 0.0L;
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed != nullptr && *fixed != '\0') {
    // Read as every real of the command line is, whatever the C locale.
    unix_s = parse_real(fixed, "SOURCE_DATE_EPOCH");
  } else {
    unix_s = static_cast<long double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  }
  return for_argument("SOURCE_DATE_EPOCH", [&] { return Time::from_mjd(40587.0L + unix_s / 86400.0L, Scale::UTC); });
}

}  // namespace

bool wants_uncertainty(const UncertaintyArgs& u, const Common& c) {
  return !u.covariance.empty() || !u.covariance_file.empty() || u.stm || c.format == "oem";
}

void add_uncertainty_options(CLI::App* sub, UncertaintyArgs& u) {
  sub->add_option("--covariance", u.covariance,
                  "the start's standard deviations in its radial, transverse, normal axes (km, km/s): the "
                  "covariance carried by the state transition matrix is written with each state (RTN)")
      ->type_name("R,T,N,RD,TD,ND");
  sub->add_option("--covariance-file", u.covariance_file,
                  "the start's covariance from a CCSDS OPM (KVN or XML) of the start's epoch, in its COV_REF_FRAME")
      ->type_name("FILE");
  sub->add_flag("--stm", u.stm,
                "write the state transition matrix d state(t) / d state(t0) with each state (km, km/s; JSON: "
                "\"stm\", 6 rows of 6)");
}

void run_uncertain(Context& cx, const UncertaintyArgs& u, Propagator& propagator, const State& start,
                   const std::vector<Time>& at, const std::vector<long double>& offset_s, const Columns& columns,
                   const std::string& title, int iso_decimals, const std::string& object) {
  const bool oem = cx.common.format == "oem";
  if (!u.covariance.empty() && !u.covariance_file.empty())
    throw BadInput("--covariance", "give one of --covariance and --covariance-file");
  if (u.stm && oem) throw BadInput("--stm", "has no place in --format oem (it writes states and covariances)");
  const bool with_covariance = !u.covariance.empty() || !u.covariance_file.empty();
  std::optional<Covariance> cov0;
  if (with_covariance) cov0 = start_covariance(u, start);
  const bool variational = with_covariance || u.stm;
  if (variational) propagator.set_variational(true);
  const std::vector<State> states = propagator.ephemeris(start, at);
  const std::vector<Sensitivity> none;
  const std::vector<Sensitivity>& phi = variational ? propagator.sensitivities() : none;
  std::vector<Covariance> covs;
  if (cov0) {
    const Covariance fixed0 = cov0->to(CovarianceFrame::Fixed);
    for (std::size_t j = 0; j < states.size(); ++j)
      covs.push_back(states[j].epoch == start.epoch
                         ? *cov0  // the start's own, as given
                         : for_argument("--covariance", [&] { return carried(fixed0, phi[j].stm, states[j], cov0->frame()); }));
  }

  if (oem) {
    Oem message;
    message.creation_date = odm_epoch(creation_time(), 3);
    message.originator = "SATASTRO";
    OemSegment s;
    s.metadata.comments.push_back(title);
    s.metadata.object_name = object.empty() ? "UNKNOWN" : object;
    s.metadata.object_id = object.empty() ? "UNKNOWN" : object;
    // The states in the order of time (a backward run's reversed).
    std::vector<std::size_t> order(states.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    if (states.size() > 1 && states.back().epoch.seconds_since(states.front().epoch) < 0.0L)
      std::reverse(order.begin(), order.end());
    for (const std::size_t j : order) {
      const std::string epoch = odm_epoch(states[j].epoch, 9);
      s.states.push_back({epoch, states[j].position, states[j].velocity, std::nullopt});
      if (!covs.empty()) s.covariances.push_back(odm_covariance_block(covs[j], epoch));
    }
    s.metadata.start_time = s.states.front().epoch;
    s.metadata.stop_time = s.states.back().epoch;
    s.metadata.interpolation = "HERMITE";
    s.metadata.interpolation_degree = static_cast<int>(std::min<std::size_t>(7, 2 * states.size() - 1));
    message.segments.push_back(std::move(s));
    cx.sink.write(oem_kvn(message));
    return;
  }

  const bool json = cx.format.format() == Format::Json;
  Columns all = columns;
  if (cov0) {
    const Columns c = covariance_columns(cov0->frame());
    all.insert(all.end(), c.begin(), c.end());
    if (cx.format.format() != Format::Text) all.push_back({"covariance_frame", "covariance frame", "", true});
  }
  if (u.stm && !json) {
    const Columns c = stm_columns();
    all.insert(all.end(), c.begin(), c.end());
  }
  cx.sink.write(cx.format.header(title + (cov0 ? std::string("; covariance in ") +
                                                     (cov0->frame() == CovarianceFrame::RTN ? "RTN" : "J2000") +
                                                     ", carried by the state transition matrix"
                                               : ""),
                                 all, false));
  for (std::size_t j = 0; j < states.size(); ++j) {
    const State& st = states[j];
    Row row{st.epoch.iso_utc(iso_decimals), offset_s[j]};
    for (const long double x : st.position) row.push_back(x);
    for (const long double x : st.velocity) row.push_back(x);
    // The frame of the vectors, where the caller's columns name it.
    for (std::size_t k = 8; k < columns.size(); ++k)
      if (columns[k].key == "frame") row.push_back(std::string("J2000"));
    if (cov0) {
      for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t k = 0; k <= i; ++k) row.push_back(covs[j](i, k));
      if (cx.format.format() != Format::Text)
        row.push_back(std::string(cov0->frame() == CovarianceFrame::RTN ? "RTN" : "J2000"));
    }
    if (u.stm && !json)
      for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k) row.push_back(phi[j].stm[i][k]);
    std::string text = cx.format.row(all, row, false, j == 0);
    if (u.stm && json) {
      // "stm": six rows of six, spliced before the object's closing brace.
      std::string m = ",\"stm\":[";
      for (int i = 0; i < 6; ++i) {
        m += i ? ",[" : "[";
        for (int k = 0; k < 6; ++k) m += (k ? "," : "") + cx.format.real(phi[j].stm[i][k], "stm");
        m += "]";
      }
      m += "]";
      const std::size_t brace = text.rfind('}');
      text.insert(brace, m);
    }
    cx.sink.write(text);
  }
}

}  // namespace satastro::cli
