// simulate, od and fit-tle. States are in the fixed system of J2000.0 (km,
// km/s) as everywhere on the command line; the stations are --site ones
// (site1, site2, ... in their order) or the rows of --sites, and a message
// written by simulate names them so, so that od given the same stations
// finds them.
#include "od_commands.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <satastro/batch.h>
#include <satastro/measurements.h>
#include <satastro/oem.h>
#include <satastro/propagator.h>
#include <satastro/tdm.h>
#include <satastro/tdm_measurements.h>
#include <satastro/tle_fit.h>
#include <satastro/uncontyp.h>

#include "sites.h"
#include "tle_input.h"

namespace satastro::cli {

namespace {

// Kept as the text typed; propagator_of parses the step, so that a bad number is refused under the
// name of its option. simulate and od both hold one, so without options they propagate with the
// same forces and step.
struct Dynamics {
  std::string force = "geopotential";
  std::string step = "60";
};

// Values as typed, each in the unit of its name. run_simulate and run_od turn them into km, km/s
// and radians through the scale of positive(), and nothing converts them before that.
struct Sigmas {
  std::string range_m = "10", rate_mps = "0.01", angle_deg = "0.01";
};

// CLI11 keeps a reference to each field and writes to it while parsing, so d must outlive this
// call; the callers pass a member of arguments held by a shared_ptr.
void add_dynamics(CLI::App* sub, Dynamics& d) {
  sub->add_option("--force", d.force,
                  "the force model: central, geopotential (harmonics to degree 12, the default) or all (with the "
                  "Moon and the Sun)")
      ->check(CLI::IsMember({"central", "geopotential", "all"}))
      ->default_str("geopotential");
  sub->add_option("--step", d.step, "the fixed step of the propagation, s (default 60)")->type_name("SECONDS");
}

void add_sigmas(CLI::App* sub, Sigmas& s) {
  sub->add_option("--sigma-range", s.range_m, "the range's sigma, m (default 10)")->type_name("M");
  sub->add_option("--sigma-range-rate", s.rate_mps, "the range rate's sigma, m/s (default 0.01)")->type_name("M/S");
  sub->add_option("--sigma-angle", s.angle_deg, "the angles' sigma, deg (default 0.01)")->type_name("DEG");
}

// Parses and checks the step, then picks the forces. The last branch stands for geopotential:
// add_dynamics lets no other name through, so a model added to its list needs a branch here too,
// or it would run as geopotential.
Propagator propagator_of(const Dynamics& d) {
  const long double step = parse_real(d.step, "--step");
  // Both tests are negated comparisons so that a NaN, which fails every comparison, is refused as
  // well. 86400 passes, 0 does not.
  if (!(step > 0.0L) || !(step <= 86400.0L)) throw BadInput("--step", "'" + d.step + "' is not a step in (0, 86400] s");
  const ForceModel model = d.force == "central"        ? ForceModel::central()
                           : d.force == "all"          ? ForceModel::all()
                                                       : ForceModel::geopotential();
  return Propagator(model, step);
}

// The number in text times scale, the factor from the option's unit to the library's: "10" metres
// with scale 0.001 gives 0.01 km. The test comes before the scaling, so the message quotes what
// was typed. Zero, negative numbers, NaN and infinity are refused.
long double positive(const std::string& text, const std::string& argument, long double scale) {
  const long double v = parse_real(text, argument);
  if (!(v > 0.0L) || !std::isfinite(v)) throw BadInput(argument, "'" + text + "' is not a positive number");
  return v * scale;
}

// One list holds the epoch and six numbers, in the order position then velocity. No frame is given
// to State, which leaves its default; the numbers are taken as they are, without any rotation.
State state_of(const std::string& text, const Common& c, const std::string& argument) {
  const auto [t, v] = parse_epoch_reals(text, 6, "X,Y,Z,VX,VY,VZ (km, km/s)", c, argument);
  return State{t, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
}

struct SimulateArgs {
  std::string state, span, every = "60", measurements = "range,range-rate,azel", format = "tdm", originator;
  std::optional<std::uint64_t> seed;
  SiteArgs sites;
  Dynamics dynamics;
  Sigmas sigmas;
};

// Reads every argument, propagates the orbit once over a grid of moments, lets the stations
// observe that one trajectory and writes the observations as a message. Nothing reaches the sink
// until the whole message exists, so a refusal on the way leaves no partial output.
void run_simulate(Context& cx, const SimulateArgs& a) {
  const State start = state_of(a.state, cx.common, "--state");
  const std::vector<Station> stations = read_sites(a.sites, "simulate");
  const long double span = positive(a.span, "--span", 1.0L);
  const long double every = positive(a.every, "--every", 1.0L);
  // Tested before the quotient is cast to long and before the moments are stored, so a tiny
  // interval can neither overflow the count nor fill the memory.
  if (span / every > 1.0E7L) throw BadInput("--every", "gives more than 10000000 moments over the span");
  SimulationOptions o;
  // The list of --measurements replaces whatever kinds the options start with; without the clear
  // they would be simulated too.
  o.types.clear();
  for (const std::string& k : split_commas(a.measurements)) {
    const MeasurementType t = for_argument("--measurements", [&] { return measurement_type_from_name(k); });
    // These two have names in the library's table, so the lookup accepts them, but they are not
    // observations from a station and have to be refused here.
    if (t == MeasurementType::Position || t == MeasurementType::PositionVelocity)
      throw BadInput("--measurements", "'" + k + "' is not a kind a station makes (range, range-rate, azel, radec)");
    o.types.push_back(t);
  }
  // Metres to kilometres: the default 10 becomes 0.01 km. The next line scales m/s to km/s in the
  // same way, and the angle goes from degrees to radians.
  o.sigma_range_km = positive(a.sigmas.range_m, "--sigma-range", 0.001L);
  o.sigma_range_rate_km_s = positive(a.sigmas.rate_mps, "--sigma-range-rate", 0.001L);
  o.sigma_angle_rad = positive(a.sigmas.angle_deg, "--sigma-angle", GRARAD);
  // Passed on as an optional: an absent seed means observations without noise, which is not the
  // same as a seed of 0.
  o.noise_seed = a.seed;
  // run_od takes the same value from --ut1. Simulating and determining with different values would
  // place the stations at different Earth rotation angles and leave a systematic residual.
  o.orientation.ut1_minus_utc_s = cx.common.ut1_minus_utc;
  std::vector<Time> at;
  // The start is always a moment, the end only when the interval divides the span: 100 s every 60
  // s gives n = 1 and the moments 0 and 60, while 120 s gives n = 2 and 0, 60 and 120.
  const long n = static_cast<long>(std::floor(span / every));
  // Each offset is k times the interval, not a running sum, so rounding does not build up along
  // the grid.
  for (long k = 0; k <= n; ++k) at.push_back(start.epoch.plus_seconds(static_cast<long double>(k) * every));
  Propagator prop = propagator_of(a.dynamics);
  const std::vector<State> traj = for_argument("--state", [&] { return prop.ephemeris(start, at); });
  const std::vector<Measurement> data = for_argument("--site", [&] { return simulate(traj, stations, o); });
  // A satellite below every horizon is reported as an error instead of being written as a message
  // without observations.
  if (data.empty()) throw BadInput("--site", "no station sees the satellite over the span");
  const Tdm tdm = tdm_from_measurements(data, "OBJECT", a.originator.empty() ? "SATASTRO" : a.originator, start.epoch);
  cx.sink.write(a.format == "tdm-xml" ? tdm_xml(tdm) : tdm_kvn(tdm));
}

// The iteration limit and the edit threshold stay text until run_od parses them. format belongs to
// this subcommand and is separate from common.format; the callback in add_od_commands links the
// two for text.
struct OdArgs {
  std::string tdm, initial, residuals, format = "json", max_iterations = "20", edit = "3";
  SiteArgs sites;
  Dynamics dynamics;
  Sigmas sigmas;
};

// Numbers of the JSON object and of the residual file both pass through the run's formatter, so
// --digits applies to both.
std::string json_number(const Context& cx, long double x, const std::string& key) {
  return cx.format.real(x, key);
}

// Ties the message's observations to the given stations, fits the orbit from the first guess, then
// writes the residual file if one is asked for and last the estimate. The JSON object is put
// together by hand because it nests arrays; the text form goes through emit as one row.
void run_od(Context& cx, const OdArgs& a) {
  const Tdm tdm = for_argument("--tdm", [&] { return read_tdm_file(a.tdm); });
  const std::vector<Station> stations = read_sites(a.sites, "od");
  TdmSigmas sig;
  // The sigmas are given on the command line and handed over with the message, in km, km/s and
  // radians. positive() keeps out a zero, which could not serve as a weight in least squares.
  sig.range_km = positive(a.sigmas.range_m, "--sigma-range", 0.001L);
  sig.range_rate_km_s = positive(a.sigmas.rate_mps, "--sigma-range-rate", 0.001L);
  sig.angle_rad = positive(a.sigmas.angle_deg, "--sigma-angle", GRARAD);
  const std::vector<Measurement> data =
      for_argument("--tdm", [&] { return measurements_from_tdm(tdm, stations, sig); });
  const State initial = state_of(a.initial, cx.common, "--initial-state");
  BatchOptions o;
  o.max_iterations = static_cast<int>(positive(a.max_iterations, "--max-iterations", 1.0L));
  // Read with parse_real and not positive(), because 0 is a meaningful value here: it turns
  // editing off.
  o.edit_sigma = parse_real(a.edit, "--edit-sigma");
  o.orientation.ut1_minus_utc_s = cx.common.ut1_minus_utc;
  Propagator prop = propagator_of(a.dynamics);
  const BatchResult r = for_argument("--tdm", [&] { return batch_least_squares(prop, data, initial, o); });
  if (!a.residuals.empty()) {
    // A sink of its own, committed before the estimate is written to cx.sink. If this file cannot
    // be written, the exception ends the command with no estimate printed.
    Sink out(a.residuals);
    std::string text = "station,kind,component,epoch,residual,normalized,accepted\n";
    for (const Residual& q : r.residuals) {
      // A residual refers to its observation by index, so data must keep the order and the size it
      // had when the fit was given it. An observation with several components has a row for each,
      // told apart by the component column.
      const Measurement& m = data[q.measurement];
      text += m.station->name() + "," + measurement_type_name(m.type) + "," + std::to_string(q.component) + "," +
              m.epoch.iso_utc(3) + "," + json_number(cx, q.value, "residual") + "," +
              json_number(cx, q.normalized, "normalized") + "," + (q.accepted ? "1" : "0") + "\n";
    }
    out.write(text);
    out.commit();
  }
  const State& s = r.estimate;
  if (a.format == "json") {
    std::string j = "{\"state\":{\"epoch\":\"" + s.epoch.iso_utc(6) + "\",\"position_km\":[";
    for (int i = 0; i < 3; ++i) j += (i ? "," : "") + json_number(cx, s.position[i], "position_km");
    j += "],\"velocity_kms\":[";
    for (int i = 0; i < 3; ++i) j += (i ? "," : "") + json_number(cx, s.velocity[i], "velocity_kms");
    j += "]},\"covariance\":[";
    // Six rows as nested arrays. Position comes first, then velocity, the order the text form
    // relies on when it takes the first three sigmas as x, y and z.
    for (std::size_t i = 0; i < 6; ++i) {
      j += i ? ",[" : "[";
      for (std::size_t k = 0; k < 6; ++k) j += (k ? "," : "") + json_number(cx, r.covariance(i, k), "covariance");
      j += "]";
    }
    j += "],\"iterations\":" + std::to_string(r.iterations) + ",\"rms\":[";
    // The whole list of RMS values is written here; the text form shows its last one.
    for (std::size_t i = 0; i < r.rms.size(); ++i) j += (i ? "," : "") + json_number(cx, r.rms[i], "rms");
    j += "],\"converged\":" + std::string(r.converged ? "true" : "false") +
         ",\"accepted\":" + std::to_string(r.accepted) + ",\"edited\":" + std::to_string(r.edited) +
         ",\"message\":\"" + r.message + "\"}\n";
    cx.sink.write(j);
    return;
  }
  // Standard deviations from the covariance, in its units: the first three are km and are
  // multiplied by 1000 below, so 0.012 km is shown as 12 m.
  const auto sig6 = r.covariance.sigmas();
  // Columns and cells are matched by position: a column added here needs its cell at the same
  // place in the row below.
  const Columns columns{{"epoch", "epoch (UTC)", "", true},
                        {"x_km", "x", "km", false},
                        {"y_km", "y", "km", false},
                        {"z_km", "z", "km", false},
                        {"vx_kms", "vx", "km/s", false},
                        {"vy_kms", "vy", "km/s", false},
                        {"vz_kms", "vz", "km/s", false},
                        {"sigma_x_m", "sigma x", "m", false},
                        {"sigma_y_m", "sigma y", "m", false},
                        {"sigma_z_m", "sigma z", "m", false},
                        {"iterations", "iterations", "", false},
                        {"rms", "weighted RMS", "", false},
                        {"converged", "converged", "", true},
                        {"accepted", "accepted components", "", false},
                        {"edited", "edited components", "", false}};
  // The epoch is cut to milliseconds here, against microseconds in the JSON. A fit that did not
  // converge is still printed, with the reason in the converged cell.
  const Row row{s.epoch.iso_utc(3),
                s.position[0],
                s.position[1],
                s.position[2],
                s.velocity[0],
                s.velocity[1],
                s.velocity[2],
                sig6[0] * 1000.0L,
                sig6[1] * 1000.0L,
                sig6[2] * 1000.0L,
                static_cast<long long>(r.iterations),
                r.rms.back(),
                std::string(r.converged ? "yes" : "no: " + r.message),
                static_cast<long long>(r.accepted),
                static_cast<long long>(r.edited)};
  cx.emit("orbit determined from " + a.tdm, columns, {row}, true);
}

// Serves both ways of fitting: norad and epoch are read with --oem, span and every with --tle.
// bstar and format apply to both.
struct FitArgs {
  std::string tle, oem, norad, epoch, span = "86400", every = "600", format = "tle";
  bool bstar = true;
};

// A set fitted to the states of an ephemeris message (every segment, in
// UTC, of the fixed system, TEME or the GCRF).
void run_fit_oem(Context& cx, const FitArgs& a) {
  if (a.norad.empty()) throw BadInput("--norad", "fit-tle --oem needs the catalogue number of the set");
  const long double number = parse_real(a.norad, "--norad");
  // NaN fails the range test and a fraction such as 25544.5 fails the comparison with its floor,
  // so the later cast to long is exact.
  if (!(number >= 0.0L && number <= 339999.0L) || number != std::floor(number))
    throw BadInput("--norad", "'" + a.norad + "' is not a catalogue number 0 to 339999");
  const Oem oem = for_argument("--oem", [&] { return read_oem_file(a.oem); });
  std::vector<State> states;
  // A placeholder until the first segment sets it.
  Frame frame = Frame::Fixed;
  std::string name;
  for (std::size_t k = 0; k < oem.segments.size(); ++k) {
    const OemSegment& seg = oem.segments[k];
    // Segments are counted from 1 in the messages.
    const std::string where = "segment " + std::to_string(k + 1);
    if (seg.metadata.time_system != "UTC")
      throw BadInput("--oem", where + ": TIME_SYSTEM = " + seg.metadata.time_system + " (UTC is read)");
    const std::string& f = seg.metadata.ref_frame;
    // Both names of the J2000.0 system map to the same frame. An unknown name throws from inside
    // the conditional, so here always holds a frame that can be fitted.
    const Frame here = f == "EME2000" || f == "J2000" ? Frame::Fixed
                       : f == "TEME"                  ? Frame::TEME
                       : f == "GCRF"                  ? Frame::GCRS
                                                      : throw BadInput("--oem", where + ": REF_FRAME = " + f +
                                                                                    " (EME2000, TEME or GCRF are read)");
    // One fit takes one frame for its states, so the segments must agree. The mapped frames are
    // compared, not the names: EME2000 followed by J2000 passes.
    if (k > 0 && here != frame) throw BadInput("--oem", where + ": REF_FRAME = " + f + " differs from the first's");
    frame = here;
    if (name.empty()) name = seg.metadata.object_name;
    // States of successive segments are joined in the order of the message, neither sorted nor
    // freed of duplicates. The default epoch below is therefore the first state written, not
    // necessarily the earliest.
    for (const OemState& st : seg.states)
      states.push_back(State{for_argument("--oem", [&] { return Time::parse(st.epoch); }), st.position_km,
                             st.velocity_kms});
  }
  if (states.size() < 4) throw BadInput("--oem", "the message has fewer than 4 states");
  const Time epoch = a.epoch.empty() ? states.front().epoch : parse_moment(a.epoch, cx.common, "--epoch");
  TleFitOptions o;
  o.fit_bstar = a.bstar;
  const TleFitResult f =
      for_argument("--oem", [&] { return fit_tle(states, epoch, static_cast<long>(number), name, frame, o); });
  // The name line is left out when no segment names its object, which gives two lines instead of
  // three.
  if (a.format == "tle") {
    const std::array<std::string, 2> lines = for_argument("--oem", [&] { return f.elements.lines(); });
    cx.sink.write((name.empty() ? std::string() : name + "\n") + lines[0] + "\n" + lines[1] + "\n");
    return;
  }
  const Columns columns{{"norad", "catalogue number", "", false},
                        {"rms_m", "position RMS", "m", false},
                        {"max_m", "largest difference", "m", false},
                        {"iterations", "iterations", "", false},
                        {"converged", "converged", "", true}};
  cx.emit("a two-line set fitted to " + a.oem, columns,
          {Row{static_cast<long long>(number), f.rms_km * 1000.0L, f.max_km * 1000.0L,
               static_cast<long long>(f.iterations), std::string(f.converged ? "yes" : "no")}},
          true);
}

// Samples each set's own SGP4 ephemeris and fits a new set to it. Text and figures are collected
// for every set and written once at the end, so a set that is refused ends the command before
// anything is output.
void run_fit_tle(Context& cx, const FitArgs& a) {
  // The two are equal when both options are given or neither is, so one test covers both mistakes.
  if (a.tle.empty() == a.oem.empty()) throw BadInput("--tle", "give one of --tle and --oem");
  if (!a.oem.empty()) return run_fit_oem(cx, a);
  const std::vector<Sgp4> sets = read_sgp4_sets(a.tle, cx.common);
  const long double span = positive(a.span, "--span", 1.0L);
  const long double every = positive(a.every, "--every", 1.0L);
  if (span / every > 1.0E6L) throw BadInput("--every", "gives more than 1000000 moments over the span");
  std::string out;
  std::vector<Row> rows;
  for (const Sgp4& s : sets) {
    const TwoLineElements& e = s.elements();
    std::vector<State> eph;
    // The slack of a nanosecond keeps the end moment when the running sum lands a rounding error
    // past the span. The defaults, 86400 s every 600 s, give 145 states.
    for (long double t = 0.0L; t <= span + 1.0E-9L; t += every) {
      const Time at = e.epoch().plus_seconds(t);
      Vec3 r{}, v{};
      // A nonzero code means SGP4 has no state there. The ephemeris stops at the first such moment
      // and the fit uses what came before, provided at least 4 states remain.
      if (s.evaluate(s.minutes_since_epoch(at), r, v) != 0) break;
      eph.push_back(State{at, r, v});
    }
    // Names the set by its number, so that an error in a file of many sets tells which one caused
    // it.
    const std::string who = "--tle (set " + std::to_string(e.satellite_number) + ")";
    if (eph.size() < 4) throw BadInput(who, "SGP4 gives fewer than 4 states over the span");
    TleFitOptions o;
    o.fit_bstar = a.bstar;
    // The frame has to be TEME, the one SGP4 gives its states in; the epoch stays that of the
    // original set.
    const TleFitResult f =
        for_argument(who, [&] { return fit_tle(eph, e.epoch(), e.satellite_number, e.name, Frame::TEME, o); });
    TwoLineElements fitted = f.elements;
    // Identification and counters cannot follow from states, so they are carried over from the
    // original set.
    fitted.classification = e.classification;
    fitted.international_designator = e.international_designator;
    fitted.element_number = e.element_number;
    fitted.revolution_number = e.revolution_number;
    // The derivatives of the mean motion are copied too: SGP4 does not use them, so the states
    // they were sampled from say nothing about them.
    fitted.mean_motion_dot = e.mean_motion_dot;
    fitted.mean_motion_ddot = e.mean_motion_ddot;
    if (!a.bstar) fitted.bstar = e.bstar;
    // Formatted after the copies above, since the lines must contain them.
    const std::array<std::string, 2> lines = for_argument(who, [&] { return fitted.lines(); });
    if (!e.name.empty()) out += e.name + "\n";
    out += lines[0] + "\n" + lines[1] + "\n";
    rows.push_back(Row{static_cast<long long>(e.satellite_number), f.rms_km * 1000.0L, f.max_km * 1000.0L,
                       static_cast<long long>(f.iterations), std::string(f.converged ? "yes" : "no")});
  }
  if (a.format == "tle") {
    cx.sink.write(out);
    return;
  }
  const Columns columns{{"norad", "catalogue number", "", false},
                        {"rms_m", "position RMS", "m", false},
                        {"max_m", "largest difference", "m", false},
                        {"iterations", "iterations", "", false},
                        {"converged", "converged", "", true}};
  cx.emit("two-line sets refitted to their SGP4 ephemeris", columns, rows, false);
}

// Used in place of the OUTPUT flag of add_common, which these subcommands do not pass; each
// declares its own --format with its own choices.
void add_output(CLI::App* sub, Common& common) {
  sub->add_option("-o,--output", common.output, "write to FILE instead of standard output")->type_name("FILE");
  sub->add_option("--digits", common.digits, "significant digits of the numbers, 1 to 21 (default 17)")
      ->check(whole_number(1, 21));
}

}  // namespace

// Each block declares one subcommand. Its arguments live in a shared_ptr because CLI11 fills them
// after this function has returned and the stored action reads them later still. A callback
// computes nothing: it sets action, which main runs once the common options are checked. app,
// common and action are held by reference and must outlive the parsing.
void add_od_commands(CLI::App& app, Common& common, Action& action) {
  {
    auto* sub = app.add_subcommand(
        "simulate", "observations of an orbit by stations (range, range rate, angles) as a tracking data message");
    auto a = std::make_shared<SimulateArgs>();
    sub->add_option("--state", a->state, "the start: EPOCH,X,Y,Z,VX,VY,VZ (km, km/s, fixed system of J2000.0)")
        ->type_name("T,X,Y,Z,VX,VY,VZ")
        ->required();
    add_site_options(sub, a->sites, "a station that observes");
    sub->add_option("--span", a->span, "the span of the observations from the start, s")->type_name("SECONDS")->required();
    sub->add_option("--every", a->every, "the interval of the observations, s (default 60)")->type_name("SECONDS");
    sub->add_option("--measurements", a->measurements,
                    "the kinds each station makes: range, range-rate, azel, radec (default range,range-rate,azel)")
        ->type_name("LIST");
    sub->add_option("--noise-seed", a->seed, "the seed of the Gaussian noise (default: no noise)")->type_name("N");
    sub->add_option("--originator", a->originator, "the message's ORIGINATOR (default SATASTRO)");
    sub->add_option("--format", a->format, "tdm (KVN, the default) or tdm-xml")
        ->check(CLI::IsMember({"tdm", "tdm-xml"}));
    add_dynamics(sub, a->dynamics);
    add_sigmas(sub, a->sigmas);
    add_output(sub, common);
    add_common(sub, common, MOMENTS | UT1);
    sub->callback([&action, a] { action = [a](Context& cx) { run_simulate(cx, *a); }; });
  }
  {
    auto* sub = app.add_subcommand("od", "the orbit determined from a tracking data message by batch least squares");
    auto a = std::make_shared<OdArgs>();
    sub->add_option("--tdm", a->tdm, "the message (KVN or XML): RANGE, DOPPLER_INSTANTANEOUS, ANGLE_1/ANGLE_2")
        ->type_name("FILE")
        ->required();
    add_site_options(sub, a->sites, "a station of the message (named as its PARTICIPANT_1)");
    sub->add_option("--initial-state", a->initial,
                    "the first guess: EPOCH,X,Y,Z,VX,VY,VZ (km, km/s, fixed system); its epoch is the estimate's")
        ->type_name("T,X,Y,Z,VX,VY,VZ")
        ->required();
    sub->add_option("--max-iterations", a->max_iterations, "the most iterations (default 20)")->type_name("N");
    sub->add_option("--edit-sigma", a->edit,
                    "edit residuals beyond K sigma times the weighted RMS (when above 1); 0: no editing (default 3)")
        ->type_name("K");
    sub->add_option("--residuals", a->residuals, "write every residual to FILE (CSV)")->type_name("FILE");
    sub->add_option("--format", a->format, "json (one object, the default) or text")
        ->check(CLI::IsMember({"json", "text"}));
    add_dynamics(sub, a->dynamics);
    add_sigmas(sub, a->sigmas);
    add_output(sub, common);
    add_common(sub, common, MOMENTS | UT1);
    // The text choice has to reach common.format during parsing, because main builds the formatter
    // from it before the action runs; setting it in run_od would be too late. For json it is left
    // alone, as run_od writes that form itself.
    sub->callback([&action, a, &common] {
      if (a->format == "text") common.format = "text";
      action = [a](Context& cx) { run_od(cx, *a); };
    });
  }
  {
    auto* sub = app.add_subcommand(
        "fit-tle", "two-line sets refitted to their own SGP4 ephemeris over a span, or fitted to an ephemeris message");
    auto a = std::make_shared<FitArgs>();
    sub->add_option("--tle", a->tle, "the sets to refit to their own SGP4 ephemeris ('-' for standard input)")
        ->type_name("FILE");
    sub->add_option("--oem", a->oem, "fit one set to the states of an ephemeris message (OEM, UTC; EME2000, TEME or GCRF)")
        ->type_name("FILE");
    sub->add_option("--norad", a->norad, "with --oem: the set's catalogue number")->type_name("N");
    sub->add_option("--epoch", a->epoch, "with --oem: the set's epoch (default: the first state's)")->type_name("T");
    sub->add_option("--span", a->span, "the span of the ephemeris from each set's epoch, s (default 86400)")
        ->type_name("SECONDS");
    sub->add_option("--every", a->every, "the interval of the ephemeris, s (default 600)")->type_name("SECONDS");
    // The leading exclamation mark is CLI11's negated flag: giving --no-bstar stores false in
    // bstar, which otherwise stays true.
    sub->add_flag("!--no-bstar", a->bstar, "keep each set's B* (default: fit it)");
    sub->add_option("--format", a->format, "tle (the fitted sets, the default) or text (the fit's figures)")
        ->check(CLI::IsMember({"tle", "text"}));
    add_output(sub, common);
    // No UT1 here, unlike the two subcommands above: the fit has no stations to place on the
    // rotating Earth.
    add_common(sub, common, MOMENTS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_fit_tle(cx, *a); }; });
  }
}

}  // namespace satastro::cli
