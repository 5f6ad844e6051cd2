// elements, tle, propagate: orbits given on the command line or in
// two-line sets, converted and propagated.
#include "orbit_commands.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <limits>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/iau2006_frames.h>
#include <satastro/omm.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/tle.h>

#include "catalogue_run.h"
#include "look_command.h"
#include "progress.h"
#include "propagate_uncertainty.h"
#include "tle_input.h"

namespace satastro::cli {

namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
// Degrees per radian, about 57.2958. Multiplying by it turns the library's radians into printed
// degrees, and dividing turns typed degrees into radians.
constexpr long double DEG = 180.0L / PI;

// Decimals of the seconds in printed UTC moments, tied to the digits of the numbers but not below
// milliseconds: 18 digits give 8 decimals, while 12 digits would give 2 and are raised to 3.
int iso_decimals(const Common& c) { return std::max(3, c.digits - 10); }

Columns named_state_columns(const std::string& f) {
  return {{"x_km", "x (" + f + ")", "km"},      {"y_km", "y (" + f + ")", "km"},      {"z_km", "z (" + f + ")", "km"},
          {"vx_km_s", "vx (" + f + ")", "km/s"}, {"vy_km_s", "vy (" + f + ")", "km/s"}, {"vz_km_s", "vz (" + f + ")", "km/s"}};
}

// The two tables share their column keys and differ in the printed titles alone, so a reader of
// the keys needs the frame from elsewhere. Any name but exactly "TEME" gets the J2000 titles. The
// tables are static, so the reference stays valid after the call.
const Columns& state_columns(const char* frame) {
  static const Columns teme = {{"x_km", "x (TEME)", "km"},      {"y_km", "y (TEME)", "km"},
                               {"z_km", "z (TEME)", "km"},      {"vx_km_s", "vx (TEME)", "km/s"},
                               {"vy_km_s", "vy (TEME)", "km/s"}, {"vz_km_s", "vz (TEME)", "km/s"}};
  static const Columns j2000 = {{"x_km", "x (J2000)", "km"},      {"y_km", "y (J2000)", "km"},
                                {"z_km", "z (J2000)", "km"},      {"vx_km_s", "vx (J2000)", "km/s"},
                                {"vy_km_s", "vy (J2000)", "km/s"}, {"vz_km_s", "vz (J2000)", "km/s"}};
  return std::strcmp(frame, "TEME") == 0 ? teme : j2000;
}

void append(Columns& to, const Columns& from) { to.insert(to.end(), from.begin(), from.end()); }

// Pushes x, y, z and then vx, vy, vz, the order of the state columns. Row values are matched to
// columns by position, so the two orders must change together.
void append_state(Row& row, const Vec3& r, const Vec3& v) {
  for (const long double x : r) row.push_back(x);
  for (const long double x : v) row.push_back(x);
}

State state_of(const Time& epoch, const std::vector<long double>& v, Frame frame = Frame::Fixed) {
  return State{epoch, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, frame};
}

// ---- elements ---------------------------------------------------------------

struct ElementsArgs {
  // An empty string stands for an option not given, which is how run_elements tells which of the
  // three forms it received. The epoch has a real default because the conversions need a moment
  // even where the user gives none.
  std::string epoch = "2000-01-01T12:00:00Z", state, kepler, condition;
  bool meridian = false;
};

// Whichever form is given is first turned into the position and velocity s, and all three forms
// are then computed from s. The form typed in is therefore printed after a round trip through the
// vectors, so an angle may come back in another but equal form.
void run_elements(Context& cx, const ElementsArgs& a) {
  // Each test counts as 0 or 1, so --state together with --kepler gives 2 and no option gives 0;
  // both are refused.
  const int given = !a.state.empty() + !a.kepler.empty() + !a.condition.empty();
  if (given != 1) throw BadInput("elements", "give exactly one of --state, --kepler and --condition");
  const Time epoch = parse_moment(a.epoch, cx.common, "--epoch");
  State s{epoch, {}, {}};
  std::string from;
  if (!a.state.empty()) {
    s = state_of(epoch, parse_reals(a.state, 6, "x,y,z,vx,vy,vz", "--state"));
    from = "--state";
  } else if (!a.kepler.empty()) {
    const auto k = parse_reals(a.kepler, 6, "a,e,i,node,argp,M", "--kepler");
    // The elements' angles are passed on in degrees as typed, unlike those of the condition vector
    // below, which are converted first.
    s = for_argument("--kepler", [&] { return from_elements(epoch, k[0], k[1], k[2], k[3], k[4], k[5]); });
    from = "--kepler";
  } else {
    const auto k = parse_reals(a.condition, 6, "r,v,fpa,i,node,u", "--condition");
    // The range and speed keep their km and km/s, while the four angles become radians: a
    // flight-path angle typed as 90 is stored as 1.5708.
    const ConditionVector c{k[0], k[1], k[2] / DEG, k[3] / DEG, k[4] / DEG, k[5] / DEG};
    const auto rv = for_argument("--condition", [&] { return from_condition_vector(c, a.meridian); });
    s = State{epoch, rv[0], rv[1]};
    from = "--condition";
  }
  // A state can be read without trouble and still have no elements or condition vector. The name
  // kept in from ties such a refusal to the option that gave the state.
  const Elements e = for_argument(from, [&] { return to_elements(s); });
  const ConditionVector c = for_argument(from, [&] { return to_condition_vector(s.position, s.velocity, a.meridian); });
  Columns columns = {{"x_km", "x", "km"},        {"y_km", "y", "km"},        {"z_km", "z", "km"},
                     {"vx_km_s", "vx", "km/s"},  {"vy_km_s", "vy", "km/s"},  {"vz_km_s", "vz", "km/s"},
                     {"a_km", "semi-major axis", "km"},
                     {"e", "eccentricity", ""},
                     {"i_deg", "inclination", "deg"},
                     {"node_deg", "node", "deg"},
                     {"argp_deg", "argument of perigee", "deg"},
                     {"mean_anomaly_deg", "mean anomaly", "deg"},
                     {"range_km", "range", "km"},
                     {"speed_km_s", "speed", "km/s"},
                     {"flight_path_deg", "flight-path angle", "deg"},
                     {"cv_inclination_deg", "condition inclination", "deg"},
                     {"cv_node_deg", "condition node", "deg"},
                     {"arg_latitude_deg", "argument of latitude", "deg"}};
  // The row is filled in the order of the columns above: 6 values of the state, 6 elements and 6
  // of the condition vector, 18 in all. A value added here needs its column at the same place.
  Row row;
  append_state(row, s.position, s.velocity);
  for (const long double x : {e.a_km, e.e, e.i_deg, e.node_deg, e.argp_deg, e.mean_anomaly_deg}) row.push_back(x);
  // The condition vector holds radians, so its four angles are multiplied by DEG; the elements are
  // already in degrees and go out unchanged.
  for (const long double x : {c.range_km, c.speed_km_s, c.flight_path_rad * DEG, c.inclination_rad * DEG,
                              c.node_rad * DEG, c.arg_latitude_rad * DEG})
    row.push_back(x);
  cx.emit(std::string("State, osculating Keplerian elements and ") + (a.meridian ? "meridian" : "equator") +
              " condition vector, in the frame of the vectors",
          columns, {row}, true);
}

// ---- two-line sets ----------------------------------------------------------

std::string input_name(const std::string& path) { return tle_source_name(path); }

// ---- propagate ---------------------------------------------------------------

struct PropagateArgs {
  std::string state, elements, tle, forces = "geopotential", drag, radiation, step, tolerance, to, span, every;
  std::string atmosphere, error_bound, max_error;
  bool rotating = false, shadow = false, tle_drag = false;
  std::string theory = "sgp4", gravity = "wgs72", mode = "i", precision = "extended";
  bool strict = false;
  UncertaintyArgs uncertainty;  // --covariance, --covariance-file, --stm (and --format oem)
};

struct Start {
  // The catalogue number as text, and empty for --state and --elements, whose output has no object
  // column.
  std::string object;
  State state;
  long double bstar = 0.0L;  // the set's B*, 1/ER (0 for a state or elements)
};

// Builds the model step by step: the base forces first, then drag and radiation, then the
// atmosphere and the shadow that refine them. Each with_ call returns a new model, so its result
// must be assigned to take effect. It needs no input file, so bad options are refused before a
// catalogue is read.
ForceModel force_model(const PropagateArgs& a) {
  ForceModel model = ForceModel::central();
  if (a.forces == "geopotential") model = ForceModel::geopotential();
  else if (a.forces == "all") model = ForceModel::all();
  else if (a.forces != "central")
    throw BadInput("--forces", "'" + a.forces + "' is not central, geopotential or all");
  // Drag and radiation pressure belong to the full model alone.
  for (const auto& [option, given] : {std::pair{"--drag", &a.drag}, std::pair{"--radiation", &a.radiation}})
    if (!given->empty() && a.forces != "all")
      throw BadInput(option, std::string("takes --forces all (the forces are ") + a.forces + ")");
  if (!a.drag.empty()) {
    // AREA,MASS or AREA,MASS,CD (the drag coefficient, 2 by default).
    const bool with_cd = std::count(a.drag.begin(), a.drag.end(), ',') == 2;
    // The number of commas picks the form: "4,1000,2.2" has two and gives a drag coefficient of
    // 2.2, while "4,1000" has one and takes 2. Text with any other number of commas goes to the
    // two-value parse, whose hint shows both forms.
    const auto v = with_cd ? parse_reals(a.drag, 3, "AREA,MASS,CD", "--drag") : parse_reals(a.drag, 2, "AREA,MASS[,CD]", "--drag");
    model = for_argument("--drag", [&] { return model.with_drag(v[0], v[1], with_cd ? v[2] : 2.0L); });
  }
  if (!a.radiation.empty()) {
    const auto v = parse_reals(a.radiation, 3, "KR,AREA,MASS", "--radiation");
    model = for_argument("--radiation", [&] { return model.with_radiation_pressure(v[0], v[1], v[2]); });
  }
  // --rotating-atmosphere by itself also comes here and takes the exponential density. The option
  // named in a refusal is --atmosphere when it was given, and otherwise --rotating-atmosphere.
  if (!a.atmosphere.empty() || a.rotating) {
    const Atmosphere density = a.atmosphere == "harris-priester" ? Atmosphere::HarrisPriester : Atmosphere::Exponential;
    model = for_argument(a.atmosphere.empty() ? "--rotating-atmosphere" : "--atmosphere",
                         [&] { return model.with_atmosphere(density, a.rotating); });
  }
  if (a.shadow) model = for_argument("--shadow", [&] { return model.with_shadow(); });
  if (a.tle_drag && a.tle.empty()) throw BadInput("--tle-drag", "needs --tle (the sets' B*)");
  if (a.tle_drag && !a.drag.empty()) throw BadInput("--tle-drag", "give one of --drag and --tle-drag");
  // A trial whose result is dropped: it lets the model refuse B* drag for these forces before any
  // set is read. The B* of each set is put in later, by model_of in run_propagate.
  if (a.tle_drag) for_argument("--tle-drag", [&] { return model.with_bstar(0.0L); });
  return model;
}

// The output moments of one start: from the epoch every `every` seconds
// towards the end, and the end itself; with each, its seconds from the
// epoch as formed (k * every, and the end's), not as the difference of two
// moments, which carries their rounding (3600.0000000001023). The moments
// between are formed one at a time (offset), as a run reaches them.
struct MomentPlan {
  Time epoch, end;
  long double end_offset_s = 0.0L;
  long double total_s = 0.0L;  // |end - epoch|
  long double dir = 1.0L;
  long double step = 0.0L;

  // The offset of moment k >= 1 between the epoch and the end, none once
  // k reaches the end (within a microsecond).
  std::optional<long double> offset(long k) const {
    const long double t = static_cast<long double>(k) * step;
    if (t >= total_s - 1e-6L) return std::nullopt;
    return dir * t;
  }
  // Whether the end is the epoch: the epoch alone is the output.
  bool single() const { return total_s == 0.0L; }
};

MomentPlan plan_moments(const Time& epoch, const Time& end, long double end_offset_s, std::optional<long double> every) {
  MomentPlan p{epoch, end, end_offset_s};
  const long double total = end.seconds_since(epoch);
  p.total_s = std::fabs(total);
  if (total == 0.0L) return p;
  p.dir = total > 0.0L ? 1.0L : -1.0L;
  p.step = every ? *every : p.total_s;
  constexpr long double MOST = 10000000.0L;
  if (p.total_s / p.step > MOST)
    throw BadInput("--every", "gives more than 10000000 output moments over " +
                                  std::to_string(static_cast<long long>(p.total_s)) + " s");
  return p;
}

// Every output moment of a plan at once (the sets of one epoch run
// together take them so).
struct Moments {
  // The two lists have the same length, and one index j gives a moment and its printed offset.
  // Both are in the order of the run, so the offsets fall when the run goes backwards.
  std::vector<Time> at;
  std::vector<long double> offset_s;
};

Moments moments(const MomentPlan& p) {
  Moments out;
  out.at.push_back(p.epoch);
  out.offset_s.push_back(0.0L);
  if (p.single()) return out;
  for (long k = 1;; ++k) {
    const std::optional<long double> t = p.offset(k);
    if (!t) break;
    out.at.push_back(p.epoch.plus_seconds(*t));
    out.offset_s.push_back(*t);
  }
  out.at.push_back(p.end);
  out.offset_s.push_back(p.end_offset_s);
  return out;
}

// ---- catalogues --------------------------------------------------------------

// The theories that give a state of a set: SGP4/SDP4, as the sets are made,
// or the library's intermediate orbit of two fixed centres.
enum class Theory { Sgp4, TwoCentres };

Theory theory_of(const std::string& name) {
  if (name == "sgp4") return Theory::Sgp4;
  if (name == "two-centres") return Theory::TwoCentres;
  throw BadInput("--theory", "'" + name + "' is not sgp4 or two-centres");
}

// Gives back the spelling that theory_of accepts, so the theory column of a CSV or JSON row can be
// typed again as --theory.
const char* theory_name(Theory t) { return t == Theory::Sgp4 ? "sgp4" : "two-centres"; }

// The theory of a run with the options of SGP4 (--gravity, --mode).
struct TheoryChoice {
  Theory theory = Theory::Sgp4;
  Sgp4Options sgp4;
  Sgp4Precision precision = Sgp4Precision::Extended;  // --precision: SGP4's 80-bit model or its double lane
};

TheoryChoice theory_choice(const std::string& theory, const std::string& gravity, const std::string& mode,
                           const std::string& precision = "extended") {
  TheoryChoice c;
  c.theory = theory_of(theory);
  c.precision = for_argument("--precision", [&] { return sgp4_precision_from_name(precision); });
  c.sgp4.gravity = for_argument("--gravity", [&] { return sgp4_gravity_from_name(gravity); });
  c.sgp4.mode = for_argument("--mode", [&] { return sgp4_mode_from_name(mode); });
  return c;
}

// The options that choose the theory of the sets' states.
void add_theory_options(CLI::App* sub, std::string& theory, std::string& gravity, std::string& mode,
                        const std::string& what) {
  // default_str only sets the default shown in the help. The value in force without the option is
  // the one the argument structs start with, so the two places must be kept alike.
  sub->add_option("--theory", theory, what)->check(CLI::IsMember({"sgp4", "two-centres"}))->default_str("sgp4");
  sub->add_option("--gravity", gravity, "SGP4's gravity constants: wgs72 (as the sets are made), wgs72old or wgs84")
      ->check(CLI::IsMember({"wgs72", "wgs72old", "wgs84"}))
      ->default_str("wgs72");
  sub->add_option("--mode", mode, "SGP4's operation mode: i (improved) or a (the historical one)")
      ->check(CLI::IsMember({"i", "a"}))
      ->default_str("i");
}

// The option that chooses SGP4's arithmetic.
void add_precision_option(CLI::App* sub, std::string& precision) {
  sub->add_option("--precision", precision,
                  "SGP4's arithmetic: extended (the 80-bit model) or double (its double-precision vector lane, "
                  "several times faster, within some 1E-7 km)")
      ->check(CLI::IsMember({"extended", "double"}))
      ->default_str("extended");
}

// The TEME states of a prepared set at moments by the double lane, and
// the 80-bit model's code of each (the state NaN where it is not 0).
struct DoubleStates {
  std::vector<State> states;
  std::vector<int> error;
};

DoubleStates double_states(const Sgp4& model, const std::vector<Time>& at) {
  const Sgp4DoubleCatalogue one(std::vector<Sgp4>{model});
  std::vector<double> minutes(at.size());
  for (std::size_t k = 0; k < at.size(); ++k) {
    const long double m = model.minutes_since_epoch(at[k]);
    minutes[k] = std::fabs(m) <= 1.0E9L ? static_cast<double>(m) : std::numeric_limits<double>::quiet_NaN();
  }
  std::vector<double> r(3 * at.size()), v(3 * at.size());
  DoubleStates out;
  out.error.resize(at.size());
  one.evaluate(0, minutes.data(), minutes.size(), r.data(), v.data(), out.error.data());
  out.states.reserve(at.size());
  for (std::size_t k = 0; k < at.size(); ++k)
    out.states.push_back(State{at[k], {r[3 * k], r[3 * k + 1], r[3 * k + 2]}, {v[3 * k], v[3 * k + 1], v[3 * k + 2]}});
  return out;
}

// State k of double states; throws satastro::error with the 80-bit model's
// message where it has failed.
const State& double_state(const Sgp4& model, const DoubleStates& s, std::size_t k) {
  if (s.error[k] != 0) {
    model.at(s.states[k].epoch);  // the same code there, and its message
    throw error("Sgp4: satellite " + std::to_string(model.elements().satellite_number) + " at " +
                s.states[k].epoch.iso_utc() + ": error " + std::to_string(s.error[k]) + ": " +
                sgp4_error_message(s.error[k]));
  }
  return s.states[k];
}

// The state of a set at a moment by a theory, in TEME; throws
// satastro::error for an orbit the theory cannot give.
State teme_state(const TwoLineElements& s, const std::optional<Sgp4>& model, Theory theory, const Time& t,
                 Sgp4Precision precision = Sgp4Precision::Extended) {
  if (theory == Theory::Sgp4)
    return precision == Sgp4Precision::Double ? double_state(*model, double_states(*model, {t}), 0) : model->at(t);
  return s.state_at(t);
}

// The output frames of a state of a set: those of the 1980 models, and
// those of the IAU 2006/2000A models (reached from TEME through the ITRS).
enum class OutFrame { Teme, Fixed, Terrestrial, Gcrs, Cirs, Tirs, Itrs, Eme2000 };

OutFrame out_frame_of(const std::string& name) {
  if (name == "teme") return OutFrame::Teme;
  if (name == "fixed" || name == "j2000") return OutFrame::Fixed;
  if (name == "terrestrial") return OutFrame::Terrestrial;
  if (name == "gcrs") return OutFrame::Gcrs;
  if (name == "cirs") return OutFrame::Cirs;
  if (name == "tirs") return OutFrame::Tirs;
  if (name == "itrs") return OutFrame::Itrs;
  if (name == "eme2000") return OutFrame::Eme2000;
  throw BadInput("--frame", "'" + name + "' is not teme, fixed, terrestrial, gcrs, cirs, tirs, itrs or eme2000");
}

const char* out_frame_name(OutFrame f) {
  switch (f) {
    case OutFrame::Teme: return "TEME";
    case OutFrame::Fixed: return "J2000";
    case OutFrame::Terrestrial: return "terrestrial";
    case OutFrame::Gcrs: return "GCRS";
    case OutFrame::Cirs: return "CIRS";
    case OutFrame::Tirs: return "TIRS";
    case OutFrame::Itrs: return "ITRS";
    case OutFrame::Eme2000: return "EME2000";
  }
  return "";
}

// The library's frame of an output frame of the IAU 2006 models.
Frame iau2006_out_frame(OutFrame f) {
  switch (f) {
    case OutFrame::Cirs: return Frame::CIRS;
    case OutFrame::Tirs: return Frame::TIRS;
    case OutFrame::Itrs: return Frame::ITRS;
    case OutFrame::Eme2000: return Frame::EME2000;
    default: return Frame::GCRS;
  }
}

bool iau2006_out(OutFrame f) { return f != OutFrame::Teme && f != OutFrame::Fixed && f != OutFrame::Terrestrial; }

// A TEME state in the output frame. The fixed system is inertial as TEME
// is taken to be (the rotation's slow change left out, as for the sets'
// users); the terrestrial velocity is relative to the rotating Earth,
// M v - w x r with the Earth's mean rotation rate.
//
// The frames of the IAU 2006 models take the Earth orientation of EOP at the
// state's moment (without a table: UT1 - UTC alone, no pole, dX = dY = 0),
// their velocity that of frame_state.
State in_frame(const State& teme, OutFrame f, long double ut1_minus_utc, const EopTable* eop = nullptr) {
  if (f == OutFrame::Teme) return teme;
  if (iau2006_out(f)) {
    EopValues v;
    v.ut1_minus_utc_s = ut1_minus_utc;
    if (eop != nullptr) v = for_argument("--eop", [&] { return eop->at(teme.epoch); });
    return frame_state(teme, Frame::TEME, iau2006_out_frame(f), v);
  }
  const Mat33 m = frame_matrix(Frame::TEME, f == OutFrame::Fixed ? Frame::Fixed : Frame::Terrestrial, teme.epoch,
                               ut1_minus_utc);
  State out{teme.epoch, apply(m, teme.position), apply(m, teme.velocity)};
  if (f == OutFrame::Terrestrial) {
    constexpr long double OMEGA = 7.292115146706979E-5L;  // rad/s
    out.velocity[0] += OMEGA * out.position[1];
    out.velocity[1] -= OMEGA * out.position[0];
  }
  return out;
}

const Columns& state_columns_of(OutFrame f) {
  static const Columns terrestrial = {{"x_km", "x (terrestrial)", "km"},      {"y_km", "y (terrestrial)", "km"},
                                      {"z_km", "z (terrestrial)", "km"},      {"vx_km_s", "vx (terrestrial)", "km/s"},
                                      {"vy_km_s", "vy (terrestrial)", "km/s"}, {"vz_km_s", "vz (terrestrial)", "km/s"}};
  if (f == OutFrame::Terrestrial) return terrestrial;
  if (iau2006_out(f)) {
    static const Columns gcrs = named_state_columns("GCRS"), cirs = named_state_columns("CIRS"),
                         tirs = named_state_columns("TIRS"), itrs = named_state_columns("ITRS"),
                         eme2000 = named_state_columns("EME2000");
    switch (iau2006_out_frame(f)) {
      case Frame::CIRS: return cirs;
      case Frame::TIRS: return tirs;
      case Frame::ITRS: return itrs;
      case Frame::EME2000: return eme2000;
      default: return gcrs;
    }
  }
  return state_columns(f == OutFrame::Teme ? "TEME" : "J2000");
}

std::string theory_title(const TheoryChoice& t) {
  if (t.theory == Theory::TwoCentres) return "the library's intermediate orbit of two fixed centres (not SGP4)";
  const char* gravity = t.sgp4.gravity == Sgp4Gravity::WGS72      ? "WGS-72"
                        : t.sgp4.gravity == Sgp4Gravity::WGS72Old ? "WGS-72 old"
                                                                  : "WGS-84";
  return std::string("SGP4/SDP4 (") + gravity + ", mode " + (t.sgp4.mode == Sgp4Mode::Improved ? "i" : "a") +
         (t.precision == Sgp4Precision::Double ? ", double precision" : "") + ")";
}

std::string frame_title(OutFrame f) {
  switch (f) {
    case OutFrame::Teme: return "TEME (true equator, mean equinox of date; the frame of the elements)";
    case OutFrame::Fixed: return "J2000 (the fixed system, mean equator and equinox of J2000.0)";
    case OutFrame::Gcrs: return "GCRS (IAU 2006/2000A, from TEME through the ITRS)";
    case OutFrame::Cirs: return "CIRS (IAU 2006/2000A, from TEME through the ITRS)";
    case OutFrame::Tirs: return "TIRS (IAU 2006/2000A, from TEME through the ITRS)";
    case OutFrame::Itrs: return "ITRS (from TEME by GMST 1982 and the pole)";
    case OutFrame::Eme2000: return "EME2000 (the GCRS turned by the frame bias, from TEME through the ITRS)";
    default: return "terrestrial (Earth-fixed, true pole of date, no polar motion)";
  }
}

struct TleArgs {
  std::string file, omm, at, every, span, from_state, name, theory = "sgp4", gravity = "wgs72", mode = "i";
  std::string frame = "teme", precision = "extended";
  EopArgs eop;
  long number = 99999;
  bool strict = false;
};

void run_tle_from_state(Context& cx, const TleArgs& a) {
  const auto given = parse_epoch_reals(a.from_state, 6, "EPOCH,x,y,z,vx,vy,vz", cx.common, "--from-state");
  const TwoLineElements t = for_argument(
      "--from-state", [&] { return tle_from_state(state_of(given.first, given.second, Frame::TEME), a.number, a.name); });
  const auto lines = for_argument("--from-state", [&] { return t.lines(); });
  if (cx.common.format == "omm-json") {
    // The set as written, so that its OMM is that of its two lines.
    const TwoLineElements written = parse_tle(lines[0] + "\n" + lines[1])[0];
    TwoLineElements named = written;
    named.name = a.name;
    cx.sink.write(omm_json(std::vector<TwoLineElements>{named}));
    return;
  }
  if (cx.format.format() == Format::Text) {
    cx.sink.write((a.name.empty() ? "" : a.name + "\n") + lines[0] + "\n" + lines[1] + "\n");
    return;
  }
  cx.emit("", {{"name", "name", ""}, {"line1", "line 1", ""}, {"line2", "line 2", ""}},
          {{a.name, lines[0], lines[1]}}, true);
}

// States of each set at moments from --at (or its epoch) over --span
// every --every seconds: a table, one row per set and moment.
void run_tle_ephemeris(Context& cx, const TleArgs& a, const std::vector<CatalogueEntry>& sets, CatalogueRun& run,
                       const TheoryChoice& theory, OutFrame frame, const std::optional<Time>& at) {
  const Common& c = cx.common;
  if (a.span.empty()) throw BadInput("--every", "takes --span, the seconds the states run over");
  const auto eop = read_eop(a.eop, c);
  const long double span = parse_real(a.span, "--span");
  std::optional<long double> every;
  if (!a.every.empty()) {
    every = parse_real(a.every, "--every");
    if (!(*every > 0.0L)) throw BadInput("--every", "'" + a.every + "' is not a positive number of seconds");
  }
  // The name last, where a text table does not pad it.
  Columns columns = {{"object", "object", "", true}, {"utc", "UTC", "", true}, {"t_min", "since epoch", "min"}};
  append(columns, state_columns_of(frame));
  columns.push_back({"name", "name", "", true});
  const bool tagged = cx.format.format() != Format::Text;
  if (tagged) {
    columns.push_back({"theory", "theory", "", true});
    columns.push_back({"frame", "frame", "", true});
  }
  cx.sink.write(cx.format.header("Two-line sets: states by " + theory_title(theory) + "; frame " + frame_title(frame),
                                 columns, false));
  const int d = iso_decimals(c);
  const bool written = cx.format.format() != Format::None;
  OrderedRows rows(cx.sink, sets.size());
  Progress progress(Progress::wanted(c.quiet), sets.size(), "tle");
  for_each_index(sets.size(), c.thread_count(), [&](std::size_t k) {
    const CatalogueEntry& entry = sets[k];
    const TwoLineElements& s = entry.elements;
    try {
      const Time epoch = c.in_run_table(s.epoch());
      // The set's moments on a handle of its own (with_own_handle).
      const Time start = with_own_handle(at ? *at : epoch);
      const Time end = for_argument("--span", [&] { return start.plus_seconds(span); });
      c.note_moment(end);
      const MomentPlan m = plan_moments(start, end, span, every);
      std::optional<Sgp4> model;
      if (theory.theory == Theory::Sgp4) model.emplace(s, theory.sgp4);
      // The double lane takes the set's moments together; otherwise they are
      // formed one at a time, as the rows are written.
      const bool lane = theory.theory == Theory::Sgp4 && theory.precision == Sgp4Precision::Double;
      // The set's cells stay; each moment's are written over.
      Row row = {std::to_string(s.satellite_number), std::string(), 0.0L};
      append_state(row, Vec3{}, Vec3{});
      row.push_back(s.name);
      if (tagged) {
        row.push_back(std::string(theory_name(theory.theory)));
        row.push_back(std::string(out_frame_name(frame)));
      }
      const auto row_at = [&](const Time& t, const State& teme) {
        const State st = in_frame(teme, frame, c.ut1_minus_utc, eop.get());
        if (!written) return;
        row[1] = t.iso_utc(d);
        row[2] = t.seconds_since(epoch) / 60.0L;
        for (std::size_t i = 0; i < 3; ++i) {
          row[3 + i] = st.position[i];
          row[6 + i] = st.velocity[i];
        }
        rows.row(k, cx.format, columns, row);
      };
      const auto state_at = [&](const Time& t) { return teme_state(s, model, theory.theory, t); };
      if (lane) {
        const Moments all = moments(m);
        const DoubleStates teme = double_states(*model, all.at);
        for (std::size_t j = 0; j < all.at.size(); ++j) row_at(all.at[j], double_state(*model, teme, j));
      } else {
        row_at(start, state_at(start));
        if (!m.single()) {
          for (long j = 1;; ++j) {
            const std::optional<long double> t = m.offset(j);
            if (!t) break;
            const Time moment = start.plus_seconds(*t);
            row_at(moment, state_at(moment));
          }
          row_at(end, state_at(end));
        }
      }
    } catch (const BadInput&) {
      throw;
    } catch (const WriteError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      run.object_failed(k, entry, e.what());
    }
    rows.finish(k);
    progress.update(k, 1.0);
  });
  progress.finish();
}

void run_tle(Context& cx, const TleArgs& a) {
  const Common& c = cx.common;
  if (!a.from_state.empty()) {
    if (!a.file.empty() || !a.omm.empty()) throw BadInput("--from-state", "takes no FILE");
    run_tle_from_state(cx, a);
    return;
  }
  if (!a.file.empty() && !a.omm.empty()) throw BadInput("--omm", "takes the place of FILE: give one of them");
  if (a.file.empty() && a.omm.empty())
    throw BadInput("FILE", "give a file of two-line sets ('-' for standard input), --omm FILE or --from-state");
  const TheoryChoice theory = theory_choice(a.theory, a.gravity, a.mode, a.precision);
  const OutFrame frame = out_frame_of(a.frame);
  if (!a.eop.file.empty() && !iau2006_out(frame))
    throw BadInput("--eop", "is for the frames gcrs, cirs, tirs, itrs and eme2000 (--frame " + a.frame + " takes --ut1)");
  std::optional<Time> at;
  if (!a.at.empty()) at = parse_moment(a.at, c, "--at");
  c.table();  // --leap-seconds read (and checked) before the sets
  const std::string path = a.omm.empty() ? a.file : a.omm;
  CatalogueRun run(input_name(path), a.strict);
  const auto sets = run.read(read_input(path, a.omm.empty() ? "FILE" : "--omm", c, !a.omm.empty()), !a.omm.empty());
  if (c.format == "omm-json") {
    // The sets as OMM JSON (no states).
    std::vector<TwoLineElements> elements;
    for (const auto& e : sets) elements.push_back(e.elements);
    cx.sink.write(omm_json(elements));
    cx.status = run.report();
    return;
  }
  if (!a.every.empty() || !a.span.empty()) {
    run_tle_ephemeris(cx, a, sets, run, theory, frame, at);
    cx.status = run.report();
    return;
  }
  const auto eop = read_eop(a.eop, c);
  const int d = iso_decimals(c);
  std::vector<std::optional<Row>> rows(sets.size());
  Progress progress(Progress::wanted(c.quiet), sets.size(), "tle");
  for_each_index(sets.size(), c.thread_count(), [&](std::size_t k) {
    const CatalogueEntry& entry = sets[k];
    const TwoLineElements& s = entry.elements;
    try {
      // The epoch with the run's leap-second table, the one of every moment.
      const Time epoch = c.in_run_table(s.epoch());
      const Time when = at ? *at : epoch;
      c.note_moment(when);
      std::optional<Sgp4> model;
      if (theory.theory == Theory::Sgp4) model.emplace(s, theory.sgp4);
      const State st =
          in_frame(teme_state(s, model, theory.theory, when, theory.precision), frame, c.ut1_minus_utc, eop.get());
      Row row = {s.name,
                 static_cast<long long>(s.satellite_number),
                 std::string(1, s.classification),
                 s.international_designator,
                 epoch.iso_utc(d),
                 static_cast<long long>(s.epoch_year),
                 s.epoch_day,
                 s.inclination_deg,
                 s.node_deg,
                 s.eccentricity,
                 s.arg_perigee_deg,
                 s.mean_anomaly_deg,
                 s.mean_motion,
                 s.mean_motion_dot,
                 s.mean_motion_ddot,
                 s.bstar,
                 static_cast<long long>(s.ephemeris_type),
                 static_cast<long long>(s.element_number),
                 static_cast<long long>(s.revolution_number),
                 std::string(theory_name(theory.theory)),
                 std::string(out_frame_name(frame)),
                 when.iso_utc(d)};
      append_state(row, st.position, st.velocity);
      rows[k] = std::move(row);
    } catch (const std::invalid_argument& e) {
      run.object_failed(k, entry, e.what());
    }
    progress.update(k, 1.0);
  });
  progress.finish();
  run.stop_if_strict();
  Columns columns = {{"name", "name", ""},
                     {"number", "catalogue number", ""},
                     {"classification", "classification", ""},
                     {"designator", "international designator", ""},
                     {"epoch", "epoch (UTC)", ""},
                     {"epoch_year", "epoch year", ""},
                     {"epoch_day", "epoch day", "d"},
                     {"inclination_deg", "inclination", "deg"},
                     {"node_deg", "node", "deg"},
                     {"eccentricity", "eccentricity", ""},
                     {"arg_perigee_deg", "argument of perigee", "deg"},
                     {"mean_anomaly_deg", "mean anomaly", "deg"},
                     {"mean_motion_rev_d", "mean motion", "rev/d"},
                     {"mean_motion_dot", "mean motion dot / 2", "rev/d^2"},
                     {"mean_motion_ddot", "mean motion ddot / 6", "rev/d^3"},
                     {"bstar", "B*", "1/earth radii"},
                     {"ephemeris_type", "ephemeris type", ""},
                     {"element_number", "element set number", ""},
                     {"revolution_number", "revolution number", ""},
                     {"theory", "theory", ""},
                     {"frame", "frame", ""},
                     {"at", "state at (UTC)", ""}};
  append(columns, state_columns_of(frame));
  std::vector<Row> good;
  for (auto& r : rows)
    if (r) good.push_back(std::move(*r));
  cx.emit("Two-line sets: mean elements as written; state by " + theory_title(theory) + " in " + frame_title(frame),
          columns, good, true);
  cx.status = run.report();
}

void run_propagate(Context& cx, const PropagateArgs& a) {
  const Common& c = cx.common;
  const int given = !a.state.empty() + !a.elements.empty() + !a.tle.empty();
  if (given != 1) throw BadInput("propagate", "give exactly one of --state, --elements and --tle");
  if (a.to.empty() == a.span.empty()) throw BadInput("propagate", "give exactly one of --to and --span");
  const ForceModel model = force_model(a);
  if (!a.step.empty() && !a.tolerance.empty())
    throw BadInput("propagate", "give one of --step (fixed steps) and --tolerance (adaptive steps)");
  // Fixed steps of --step seconds (300 by default), or adaptive steps.
  const bool adaptive = !a.tolerance.empty();
  const std::string steps_option = adaptive ? "--tolerance" : "--step";
  const long double step = adaptive ? 0.0L : parse_real(a.step.empty() ? "300" : a.step, "--step");
  const long double tolerance = adaptive ? parse_real(a.tolerance, "--tolerance") : 0.0L;
  if (adaptive && !a.error_bound.empty())
    throw BadInput("--error-bound", "bounds the estimate of fixed steps; --tolerance bounds the adaptive ones");
  const long double bound = a.error_bound.empty() ? 0.0L : parse_real(a.error_bound, "--error-bound");
  if (adaptive && !a.max_error.empty())
    throw BadInput("--max-error", "bounds the estimated error of fixed steps; --tolerance sets the adaptive ones");
  const long double max_error = a.max_error.empty() ? 1000.0L : parse_real(a.max_error, "--max-error");
  const auto make_propagator = [&](const ForceModel& m) {
    Propagator p = for_argument(steps_option, [&] {
      return adaptive ? Propagator(m, Tolerance{tolerance}) : Propagator(m, step);
    });
    if (!a.error_bound.empty()) for_argument("--error-bound", [&] { p.set_error_bound(bound); });
    if (!adaptive) for_argument("--max-error", [&] { p.set_max_error(max_error); });
    return p;
  };
  make_propagator(model);
  std::optional<long double> every;
  if (!a.every.empty()) {
    every = parse_real(a.every, "--every");
    if (!(*every > 0.0L)) throw BadInput("--every", "'" + a.every + "' is not a positive number of seconds");
  }
  std::optional<Time> to;
  std::optional<long double> span;
  if (!a.to.empty()) to = parse_moment(a.to, c, "--to");
  else span = parse_real(a.span, "--span");

  std::vector<std::optional<Start>> starts;
  std::optional<CatalogueRun> run;  // --tle: the catalogue's sets and failures
  std::vector<CatalogueEntry> entries;
  if (!a.state.empty()) {
    const auto given = parse_epoch_reals(a.state, 6, "EPOCH,x,y,z,vx,vy,vz", c, "--state");
    starts.push_back(Start{"", state_of(given.first, given.second)});
  } else if (!a.elements.empty()) {
    const auto given = parse_epoch_reals(a.elements, 6, "EPOCH,a,e,i,node,argp,M", c, "--elements");
    const auto& v = given.second;
    starts.push_back(Start{"", for_argument("--elements", [&] {
                             return from_elements(given.first, v[0], v[1], v[2], v[3], v[4], v[5]);
                           })});
  } else {
    const TheoryChoice theory = theory_choice(a.theory, a.gravity, a.mode, a.precision);
    run.emplace(input_name(a.tle), a.strict);
    entries = run->read(read_input(a.tle, "--tle", c), false);
    starts.resize(entries.size());
    for_each_index(entries.size(), c.thread_count(), [&](std::size_t k) {
      const TwoLineElements& s = entries[k].elements;
      try {
        // The epoch with the run's leap-second table, the one of every moment.
        const Time epoch = c.in_run_table(s.epoch());
        std::optional<Sgp4> sgp4;
        if (theory.theory == Theory::Sgp4) sgp4.emplace(s, theory.sgp4);
        const State fixed =
            in_frame(teme_state(s, sgp4, theory.theory, epoch, theory.precision), OutFrame::Fixed, 0.0L);
        starts[k] = Start{std::to_string(s.satellite_number), fixed, s.bstar};
      } catch (const std::invalid_argument& e) {
        run->object_failed(k, entries[k], e.what());
      }
    });
    run->stop_if_strict();
  }
  for (const auto& s : starts)
    if (s && s->state.epoch.table() != c.table())
      throw BadInput("propagate", "the moments take different leap-second tables");
  const std::string start_option = !a.state.empty() ? "--state" : (!a.elements.empty() ? "--elements" : "--tle");
  // A start at the Earth's centre has no orbit (and no height to refuse it by).
  for (const auto& s : starts)
    if (s && s->state.position == Vec3{0.0L, 0.0L, 0.0L})
      throw BadInput(start_option, "the position 0,0,0 km is the Earth's centre: no orbit starts there");

  const bool several = !a.tle.empty();
  Columns columns;
  if (several) columns.push_back({"object", "object", "", true});
  columns.push_back({"utc", "UTC", "", true});
  columns.push_back({"t_s", "t", "s"});
  append(columns, state_columns("J2000"));
  // CSV and JSON name the frame; with --tle, the theory of the starts.
  const bool tagged = cx.format.format() != Format::Text;
  if (tagged && several) columns.push_back({"start_theory", "start theory", "", true});
  if (tagged) columns.push_back({"frame", "frame", "", true});
  // One orbit of fixed steps: its estimated position error at the end (its
  // steps against half steps, taken first), in the header and in each
  // record; a run past --max-error is refused before any row.
  const bool single_fixed = !several && !adaptive && std::isfinite(max_error) && starts.front() &&
                            !wants_uncertainty(a.uncertainty, c);
  if (single_fixed && tagged) columns.push_back({"error_estimate_m", "error estimate", "m"});
  long double estimate_m = std::numeric_limits<long double>::quiet_NaN();

  std::string title = "Propagation, forces: " + a.forces +
                      (adaptive ? ", adaptive steps, tolerance " + cx.format.real(tolerance, "--tolerance")
                                : ", step " + cx.format.real(step, "--step") + " s") +
                      "; J2000: the fixed system, mean equator and equinox of J2000.0";
  if (several)
    title += "; starts: each set's state by " + theory_title(theory_choice(a.theory, a.gravity, a.mode, a.precision)) + " at its epoch" +
             (a.tle_drag ? " (its B* as the drag)" : " (the sets' drag terms are not in the force model)");
  // The end of set k's run and its output moments.
  const auto moments_of = [&](const Start& s) {
    Time end = s.state.epoch;
    long double end_offset = 0.0L;
    if (to) {
      end = *to;
      // The difference of two moments to the nanosecond, below which it
      // holds only their rounding.
      end_offset = std::nearbyint(to->seconds_since(s.state.epoch) * 1.0E9L) / 1.0E9L;
    } else {
      end = for_argument("--span", [&] { return s.state.epoch.plus_seconds(*span); });
      end_offset = *span;
    }
    c.note_moment(end);
    return plan_moments(s.state.epoch, end, end_offset, every);
  };
  // With a covariance, the state transition matrix or as an OEM: one orbit.
  if (wants_uncertainty(a.uncertainty, c)) {
    if (several) throw BadInput("--tle", "takes none of --covariance, --covariance-file, --stm and --format oem (give one orbit: --state or --elements)");
    const Start& s = *starts.front();
    const Moments at = moments(moments_of(s));
    Propagator p = make_propagator(model);
    try {
      run_uncertain(cx, a.uncertainty, p, s.state, at.at, at.offset_s, columns, title, iso_decimals(c), s.object);
    } catch (const reentry_error&) {
      throw;
    } catch (const BadInput&) {
      throw;
    } catch (const WriteError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      const std::string what = e.what();
      throw BadInput(what.find("step") != std::string::npos ? steps_option : start_option, what);
    }
    return;
  }
  const int d = iso_decimals(c);
  OrderedRows rows(cx.sink, starts.size());
  // The largest error estimate of a fixed step over the runs, for the
  // warning of a step long for the orbit.
  std::mutex largest_lock;
  long double largest = 0.0L;
  Progress progress(Progress::wanted(c.quiet), starts.size(), "propagate");
  // With --tle-drag each set's B* is its drag; a B* the model refuses is
  // a failed object of the catalogue.
  const auto model_of = [&](std::size_t k) -> std::optional<ForceModel> {
    try {
      return a.tle_drag ? model.with_bstar(starts[k]->bstar) : model;
    } catch (const std::invalid_argument& e) {
      run->object_failed(k, entries[k], std::string("--tle-drag: ") + e.what());
      return std::nullopt;
    }
  };
  const bool written = cx.format.format() != Format::None;
  const auto emit = [&](std::size_t k, long double offset_s, const State& st) {
    if (!written) return;
    Row row;
    row.reserve(columns.size());
    if (several) row.push_back(starts[k]->object);
    row.push_back(st.epoch.iso_utc(d));
    row.push_back(offset_s);
    append_state(row, st.position, st.velocity);
    if (tagged && several) row.push_back(a.theory);
    if (tagged) row.push_back(std::string("J2000"));
    if (single_fixed && tagged) row.push_back(estimate_m);
    rows.row(k, cx.format, columns, row);
  };
  // Set k's run ended by failure: with --tle a failed object, unless the
  // steps were refused, which ends the command as for one orbit.
  const auto failed = [&](std::size_t k, const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const reentry_error& e) {
      if (!several) throw;
      run->object_failed(k, entries[k], e.what());
    } catch (const WriteError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      // A step refused (too short to advance the clock, its error estimate,
      // its number) names the option of the steps, and the option of
      // adaptive steps; a start the integrator cannot carry (a zero
      // position, inside the Earth) the option that gave it, or with --tle
      // is a failed object of the catalogue.
      std::string what = e.what();
      const std::string api = "adaptive steps (a Tolerance)";
      if (const auto at_api = what.find(api); at_api != std::string::npos)
        what.replace(at_api, api.size(), "adaptive steps (--tolerance REL)");
      const std::string bound_api = "above max_error_m = ";
      if (const auto at_bound = what.find(bound_api); at_bound != std::string::npos)
        what.replace(at_bound, bound_api.size(), "above --max-error ");
      const std::string raise = "raise the bound (set_max_error)";
      if (const auto at_raise = what.find(raise); at_raise != std::string::npos)
        what.replace(at_raise, raise.size(), "raise the bound (--max-error METRES)");
      const bool of_steps = what.find("step_s") != std::string::npos || what.find("steps") != std::string::npos ||
                            what.find("--tolerance") != std::string::npos ||
                            what.find("error estimate") != std::string::npos;
      if (several && !of_steps) run->object_failed(k, entries[k], what);
      else throw BadInput(of_steps ? steps_option : start_option, what);
    }
  };
  const auto note_largest = [&](long double e) {
    const std::lock_guard<std::mutex> hold(largest_lock);
    if (e > largest) largest = e;
  };

  if (single_fixed) {
    // The orbit's run to its end with every check of its steps (the number
    // of steps, each step's estimate, then the error in metres against half
    // steps), before the header.
    const Start& s0 = *starts.front();
    const Time end = to ? *to : for_argument("--span", [&] { return s0.state.epoch.plus_seconds(*span); });
    Propagator check = make_propagator(model);
    try {
      check.propagate(s0.state, end);
    } catch (const WriteError&) {
      throw;
    } catch (...) {
      failed(0, std::current_exception());
    }
    estimate_m = check.error_estimate_m();
    char e[32];
    const auto r = std::to_chars(e, e + sizeof e, estimate_m, std::chars_format::general, 3);
    title += "; estimated position error at the end " + std::string(e, r.ptr) + " m (steps against half steps)";
  }
  cx.sink.write(cx.format.header(title, columns, false));

  // Sets of one epoch, with fixed steps, run together: their moments' work
  // is formed once for all of them (ephemeris_many), each set's rows and
  // failure as its own run's. A group runs as the job of its first set; the
  // job of each other set waits for the group and throws the set's own
  // refusal of the steps, if any, so that the command's error is the one of
  // the lowest set, as when every set runs alone.
  struct Group {
    std::vector<std::size_t> sets;
    std::vector<std::exception_ptr> refused;  // by set of the group: its steps' refusal
    std::mutex lock;
    std::condition_variable ended_cv;
    bool ended = false;
  };
  std::vector<std::unique_ptr<Group>> groups;
  std::vector<Group*> group_of(starts.size(), nullptr);
  std::vector<std::size_t> member_of(starts.size(), 0);  // a set's place in its group
  if (several && !adaptive) {
    // The sets by their epoch's UTC MJD, so that those of one epoch are
    // neighbours (in their order within a run of one MJD).
    const auto mjd = [&](std::size_t k) { return starts[k]->state.epoch.mjd(Scale::UTC); };
    std::vector<std::size_t> by_epoch;  // (a finite MJD keeps the order strict)
    for (std::size_t k = 0; k < starts.size(); ++k)
      if (starts[k] && std::isfinite(mjd(k))) by_epoch.push_back(k);
    std::stable_sort(by_epoch.begin(), by_epoch.end(), [&](std::size_t i, std::size_t j) { return mjd(i) < mjd(j); });
    for (std::size_t r0 = 0, r1 = 0; r0 < by_epoch.size(); r0 = r1) {
      for (r1 = r0 + 1; r1 < by_epoch.size() && mjd(by_epoch[r1]) == mjd(by_epoch[r0]); ++r1) {
      }
      // Within a run of one MJD, the sets of one Time.
      for (std::size_t i = r0; i < r1; ++i) {
        const std::size_t k = by_epoch[i];
        if (group_of[k] != nullptr) continue;
        std::vector<std::size_t> same{k};
        for (std::size_t j = i + 1; j < r1; ++j)
          if (group_of[by_epoch[j]] == nullptr && starts[by_epoch[j]]->state.epoch == starts[k]->state.epoch)
            same.push_back(by_epoch[j]);
        if (same.size() < 2) continue;
        groups.push_back(std::make_unique<Group>());
        groups.back()->sets = same;
        groups.back()->refused.resize(same.size());
        for (std::size_t m = 0; m < same.size(); ++m) {
          group_of[same[m]] = groups.back().get();
          member_of[same[m]] = m;
        }
      }
    }
  }
  const unsigned cores_per_set = std::max(1U, c.thread_count() / static_cast<unsigned>(starts.size()));
  // A group's share of the run's threads, by its number of sets (all of them
  // for a catalogue of one epoch, one at least), never more than the run has.
  const auto group_threads = [&](std::size_t size) {
    const unsigned long long share =
        static_cast<unsigned long long>(c.thread_count()) * size / static_cast<unsigned long long>(starts.size());
    return static_cast<unsigned>(std::clamp<unsigned long long>(share, 1ULL, c.thread_count()));
  };
  const auto run_group = [&](Group& g) {
    const Moments at = moments(moments_of(*starts[g.sets.front()]));
    std::vector<std::size_t> sets;  // those with a model
    std::vector<ForceModel> models;
    std::vector<State> states;
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::vector<std::size_t> place(g.sets.size(), NONE);  // each member's place in sets (NONE: no model)
    for (std::size_t m = 0; m < g.sets.size(); ++m) {
      const std::size_t k = g.sets[m];
      std::optional<ForceModel> model_k = model_of(k);
      if (!model_k) continue;
      place[m] = sets.size();
      sets.push_back(k);
      models.push_back(*model_k);
      states.push_back(starts[k]->state);
    }
    const std::vector<OrbitRun> runs = ephemeris_many(
        models, states, at.at, step, group_threads(g.sets.size()),
        [&](std::size_t i, std::size_t j, const State& st) {
          emit(sets[i], at.offset_s[j], st);
          progress.update(sets[i], static_cast<double>(j + 1) / static_cast<double>(at.at.size()));
        },
        a.error_bound.empty() ? 1.0L : bound);
    for (std::size_t m = 0; m < g.sets.size(); ++m) {
      const std::size_t k = g.sets[m];
      const bool ran = place[m] != NONE;
      if (ran && runs[place[m]].failure) {
        try {
          failed(k, runs[place[m]].failure);
        } catch (const BadInput&) {
          g.refused[m] = std::current_exception();
          continue;  // not finished: the rows after it wait, as when it ran alone
        }
      }
      rows.finish(k);
      if (ran) note_largest(runs[place[m]].largest_error_estimate);
      progress.update(k, 1.0);
    }
  };

  for_each_index(starts.size(), c.thread_count(), [&](std::size_t k) {
    if (Group* g = group_of[k]) {
      const std::size_t m = member_of[k];
      if (m == 0) {
        struct Ended {
          Group& g;
          ~Ended() {
            {
              const std::lock_guard<std::mutex> hold(g.lock);
              g.ended = true;
            }
            g.ended_cv.notify_all();
          }
        } ended{*g};
        run_group(*g);
      } else {
        // Taken after the group's first set, so its job has begun.
        std::unique_lock<std::mutex> hold(g->lock);
        g->ended_cv.wait(hold, [g] { return g->ended; });
      }
      if (g->refused[m]) std::rethrow_exception(g->refused[m]);
      return;
    }
    if (!starts[k]) {  // a set without a start, reported
      rows.finish(k);
      return;
    }
    const Start& s = *starts[k];
    const MomentPlan plan = moments_of(s);
    const std::optional<ForceModel> set_model = model_of(k);
    if (!set_model) {
      rows.finish(k);
      return;
    }
    Propagator p = make_propagator(*set_model);
    // The estimate of one orbit is formed above, before its header.
    if (single_fixed) p.set_max_error(std::numeric_limits<long double>::infinity());
    // The cores the sets leave free form the moment work of their steps
    // ahead (the same bits on any number of threads).
    p.set_threads(cores_per_set);
    p.set_progress([&progress, k](long done, long total) {
      progress.update(k, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    });
    try {
      if (every && !plan.single()) {
        // The moments of --every as the run reaches them (the propagator's
        // interval handler, at the epoch + k every, the same moments and
        // states as an ephemeris of them), then the end.
        long j = 0;
        p.set_interval_handler(*every, [&](const State& st) {
          if (j == 0) emit(k, 0.0L, st);
          else if (const std::optional<long double> t = plan.offset(j)) emit(k, *t, st);
          ++j;
          return true;
        });
        // Its failures read as those of the ephemeris of the moments.
        const auto as_ephemeris = [](const std::string& what) {
          const std::string from = "Propagator::propagate: ";
          return what.rfind(from, 0) == 0 ? "Propagator::ephemeris: " + what.substr(from.size()) : what;
        };
        try {
          const State end = p.propagate(s.state, plan.end);
          emit(k, plan.end_offset_s, end);
        } catch (const cancelled_error&) {
          throw;
        } catch (const reentry_error& e) {
          throw reentry_error(as_ephemeris(e.what()));
        } catch (const error& e) {
          throw error(as_ephemeris(e.what()));
        }
      } else {
        const Moments at = moments(plan);
        p.ephemeris(s.state, at.at, [&](std::size_t j, const State& st) { emit(k, at.offset_s[j], st); });
      }
    } catch (const WriteError&) {
      throw;
    } catch (...) {
      failed(k, std::current_exception());
    }
    rows.finish(k);
    note_largest(p.largest_error_estimate());
    progress.update(k, 1.0);
  });
  progress.finish();
  // Refused above the bound (1 by default); between 1e-2 and it, a word:
  // in low orbit such a step loses kilometres a day.
  constexpr long double WARN = 1.0E-2L;
  if (!adaptive && largest > WARN) {
    char e[32];
    const auto r = std::to_chars(e, e + sizeof e, largest, std::chars_format::scientific, 1);
    std::fflush(cx.sink.stream());
    std::fprintf(stderr,
                 "satastro: warning: --step %s s: a step's error estimate reached %s (above 1e-2): a step this "
                 "long for the orbit loses metres to kilometres a day; a shorter --step or --tolerance\n",
                 a.step.empty() ? "300" : a.step.c_str(), std::string(e, r.ptr).c_str());
  }
  if (run) cx.status = run->report();
}

}  // namespace

void add_orbit_commands(CLI::App& app, Common& common, Action& action) {
  {
    auto* sub = app.add_subcommand("elements", "a state, Keplerian elements or a condition vector, converted to the others");
    auto a = std::make_shared<ElementsArgs>();
    sub->add_option("--state", a->state, "position x,y,z (km) and velocity vx,vy,vz (km/s)")->type_name("X,Y,Z,VX,VY,VZ");
    sub->add_option("--kepler", a->kepler,
                    "semi-major axis a (km), eccentricity e, inclination i, node, argument of perigee, mean anomaly M (deg)")
        ->type_name("A,E,I,NODE,ARGP,M");
    sub->add_option("--condition", a->condition,
                    "condition vector: range (km), speed (km/s), flight-path angle, inclination, node, argument of latitude (deg)")
        ->type_name("R,V,FPA,I,NODE,U");
    sub->add_flag("--meridian", a->meridian, "condition vector against the z-x plane (meridian) instead of the equator");
    sub->add_option("--epoch", a->epoch, "the moment of the state (default 2000-01-01T12:00:00Z)")->type_name("MOMENT");
    add_common(sub, common, OUTPUT | MOMENTS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_elements(cx, *a); }; });
  }
  {
    auto* sub = app.add_subcommand(
        "tle", "two-line sets and OMMs: mean elements and states (SGP4, TEME), or a set from a state");
    auto a = std::make_shared<TleArgs>();
    sub->add_option("FILE", a->file,
                    "file of two-line sets, with or without name lines ('#' comments, blank lines taken); '-' for "
                    "standard input");
    sub->add_option("--omm", a->omm,
                    "instead of FILE: a file of OMMs (CCSDS XML or KVN, or the CSV or JSON of the same keywords)")
        ->type_name("FILE");
    sub->add_option("--at", a->at, "the moment of the states (default: each set's epoch)")->type_name("MOMENT");
    sub->add_option("--span", a->span, "a table of states over SECONDS from --at (or each set's epoch)")
        ->type_name("SECONDS");
    sub->add_option("--every", a->every, "with --span: a state every SECONDS (default: the start and the end)")
        ->type_name("SECONDS");
    add_theory_options(sub, a->theory, a->gravity, a->mode,
                       "sgp4 (SGP4/SDP4, as the sets are made) or two-centres (the library's intermediate orbit, "
                       "which --from-state inverts)");
    add_precision_option(sub, a->precision);
    sub->add_option("--frame", a->frame,
                    "frame of the states: teme (of the elements), fixed (J2000) or terrestrial (with --ut1); "
                    "gcrs, cirs, tirs, itrs or eme2000 (IAU 2006/2000A, with --ut1 or --eop)")
        ->check(CLI::IsMember({"teme", "fixed", "terrestrial", "gcrs", "cirs", "tirs", "itrs", "eme2000"}))
        ->default_str("teme");
    add_eop_options(sub, a->eop);
    sub->add_flag("--strict", a->strict,
                  "stop at the first bad set (exit status 2) or failed object (exit status 1); without it each is "
                  "one line on standard error, the others are printed, and the exit status is 3");
    sub->add_option("--from-state", a->from_state,
                    "write the two-line set of a state (the two-centres theory inverted): epoch, x,y,z (km), "
                    "vx,vy,vz (km/s), in TEME")
        ->type_name("EPOCH,X,Y,Z,VX,VY,VZ");
    sub->add_option("--number", a->number, "catalogue number of the set written (default 99999)")
        ->check(CLI::Range(0L, 99999L))
        ->type_name("N");
    sub->add_option("--name", a->name, "name line of the set written")->type_name("TEXT");
    add_common(sub, common, OUTPUT | OMM_JSON | MOMENTS | UT1 | THREADS | PROGRESS);
    sub->footer(
        "Exit status: 0 when every object succeeded, 3 when some failed (a bad set, or an orbit SGP4 cannot "
        "give: each one line on standard error naming the file, the line and the object), 2 when none could "
        "be read; --format omm-json writes the sets as OMM JSON.");
    sub->callback([&action, a] { action = [a](Context& cx) { run_tle(cx, *a); }; });
  }
  {
    auto* sub = app.add_subcommand("propagate", "numerical orbit prediction; states in the fixed system of J2000.0");
    auto a = std::make_shared<PropagateArgs>();
    sub->add_option("--state", a->state, "start: epoch, x,y,z (km), vx,vy,vz (km/s), fixed system of J2000.0")
        ->type_name("EPOCH,X,Y,Z,VX,VY,VZ");
    sub->add_option("--elements", a->elements,
                    "start: epoch, a (km), e, i, node, argument of perigee, mean anomaly (deg), fixed system")
        ->type_name("EPOCH,A,E,I,NODE,ARGP,M");
    sub->add_option("--tle", a->tle,
                    "start: each set of a file of two-line sets, its SGP4 state at its epoch in the fixed system "
                    "('-' standard input); the sets' drag terms (B*, the mean motion's derivatives) do not enter "
                    "the numerical force model, but for B* with --tle-drag")
        ->type_name("FILE");
    add_theory_options(sub, a->theory, a->gravity, a->mode, "the state of a set at its epoch: sgp4 or two-centres");
    add_precision_option(sub, a->precision);
    sub->add_flag("--strict", a->strict,
                  "with --tle: stop at the first bad set (exit status 2) or failed object (1); without it each "
                  "is one line on standard error and the exit status is 3");
    sub->add_option("--forces", a->forces, "central, geopotential (harmonics to degree 12), or all (with Moon, Sun)")
        ->check(CLI::IsMember({"central", "geopotential", "all"}))
        ->default_str("geopotential");
    sub->add_option("--drag", a->drag,
                    "atmospheric drag: cross-section (m^2), mass (kg), drag coefficient (default 2); with --forces all")
        ->type_name("AREA,MASS[,CD]");
    sub->add_option("--atmosphere", a->atmosphere,
                    "the drag's density: exponential (default) or harris-priester (mean solar activity, diurnal bulge)")
        ->check(CLI::IsMember({"exponential", "harris-priester"}))
        ->type_name("MODEL");
    sub->add_flag("--rotating-atmosphere", a->rotating, "the atmosphere rotates with the Earth (drag on the relative velocity)");
    sub->add_flag("--shadow", a->shadow, "radiation pressure in the Earth's conical shadow (umbra and penumbra)");
    sub->add_flag("--tle-drag", a->tle_drag,
                  "with --tle and --forces all: each set's B* as the drag, cd A/m = 2 B* / 0.156966 kg/m^2/ER");
    sub->add_option("--radiation", a->radiation,
                    "radiation pressure: reflectivity, cross-section (m^2), mass (kg); with --forces all")
        ->type_name("KR,AREA,MASS");
    sub->add_option("--step", a->step,
                    "fixed integration step, s (default 300); a step whose error estimate exceeds 1 is refused")
        ->type_name("SECONDS");
    sub->add_option("--tolerance", a->tolerance,
                    "adaptive steps instead: the relative tolerance of a step's error estimate (1e-5: about a "
                    "millimetre in 7 days from LEO to GEO with every force)")
        ->type_name("REL");
    sub->add_option("--max-error", a->max_error,
                    "refuse a fixed-step run whose estimated position error at the end (its steps against half "
                    "steps) exceeds METRES (default 1000), before any row is written")
        ->type_name("METRES");
    sub->add_option("--error-bound", a->error_bound,
                    "refuse a fixed step whose error estimate exceeds this (default 1; 1e-3 refuses steps of "
                    "metres a day in LEO)")
        ->type_name("E");
    sub->add_option("--to", a->to, "the end moment")->type_name("MOMENT");
    sub->add_option("--span", a->span, "the end, s after the start (negative: backwards)")->type_name("SECONDS");
    sub->add_option("--every", a->every, "output every SECONDS from the start (default: the start and the end)")
        ->type_name("SECONDS");
    add_uncertainty_options(sub, a->uncertainty);
    add_common(sub, common, OUTPUT | OEM | MOMENTS | THREADS | PROGRESS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_propagate(cx, *a); }; });
  }
}

}  // namespace satastro::cli
