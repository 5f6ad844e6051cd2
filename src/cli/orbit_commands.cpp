// elements, tle, propagate: orbits given on the command line or in
// two-line sets, converted and propagated.
#include "orbit_commands.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <satastro/astro.h>
#include <satastro/propagator.h>
#include <satastro/tle.h>

#include "progress.h"

namespace satastro::cli {

namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
constexpr long double DEG = 180.0L / PI;

int iso_decimals(const Common& c) { return std::max(3, c.digits - 10); }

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

void append_state(Row& row, const Vec3& r, const Vec3& v) {
  for (const long double x : r) row.push_back(x);
  for (const long double x : v) row.push_back(x);
}

State state_of(const Time& epoch, const std::vector<long double>& v) {
  return State{epoch, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
}

// ---- elements ---------------------------------------------------------------

struct ElementsArgs {
  std::string epoch = "2000-01-01T12:00:00Z", state, kepler, condition;
  bool meridian = false;
};

void run_elements(Context& cx, const ElementsArgs& a) {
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
    s = for_argument("--kepler", [&] { return from_elements(epoch, k[0], k[1], k[2], k[3], k[4], k[5]); });
    from = "--kepler";
  } else {
    const auto k = parse_reals(a.condition, 6, "r,v,fpa,i,node,u", "--condition");
    const ConditionVector c{k[0], k[1], k[2] / DEG, k[3] / DEG, k[4] / DEG, k[5] / DEG};
    const auto rv = for_argument("--condition", [&] { return from_condition_vector(c, a.meridian); });
    s = State{epoch, rv[0], rv[1]};
    from = "--condition";
  }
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
  Row row;
  append_state(row, s.position, s.velocity);
  for (const long double x : {e.a_km, e.e, e.i_deg, e.node_deg, e.argp_deg, e.mean_anomaly_deg}) row.push_back(x);
  for (const long double x : {c.range_km, c.speed_km_s, c.flight_path_rad * DEG, c.inclination_rad * DEG,
                              c.node_rad * DEG, c.arg_latitude_rad * DEG})
    row.push_back(x);
  cx.emit(std::string("State, osculating Keplerian elements and ") + (a.meridian ? "meridian" : "equator") +
              " condition vector, in the frame of the vectors",
          columns, {row}, true);
}

// ---- two-line sets ----------------------------------------------------------

// The name of an input in messages about its contents.
std::string input_name(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

// The bounds of an input of two-line sets: a line (a set's line has 69
// characters, a name line a few dozen) and the whole (a catalogue of every
// object in orbit is a few MB). What passes either is no catalogue.
constexpr std::size_t LINE_MOST = std::size_t{1} << 16;
constexpr std::size_t INPUT_MOST = std::size_t{256} << 20;

// The whole of an input (a file, or '-' for standard input), read in blocks
// and refused once a line or the whole passes its bound.
std::string read_input(const std::string& path, const std::string& argument, const Common& c) {
  const std::string name = input_name(path);
  int fd = STDIN_FILENO;
  if (path == "-") {
    if (c.stdin_closed) throw BadInput(argument, "standard input is closed");
  } else {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw BadInput(argument + " " + path, std::string("cannot open: ") + std::strerror(errno));
  }
  struct Closer {
    int fd;
    ~Closer() {
      if (fd != STDIN_FILENO) ::close(fd);
    }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
    throw BadInput(argument + " " + name, "is a directory, not a file of two-line sets");
  std::string text;
  std::size_t line = 1, line_length = 0;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw BadInput(argument + " " + name, std::string("cannot be read: ") + std::strerror(errno));
    }
    if (n == 0) return text;
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t k = 0; k < count; ++k) {
      if (block[k] == '\n') {
        ++line;
        line_length = 0;
      } else if (++line_length > LINE_MOST) {
        throw BadInput(name, "line " + std::to_string(line) + " is longer than " + std::to_string(LINE_MOST) +
                                 " bytes: not two-line sets");
      }
    }
    if (text.size() + count > INPUT_MOST)
      throw BadInput(name, "more than " + std::to_string(INPUT_MOST >> 20) + " MiB, the bound of an input of two-line sets");
    text.append(block, count);
  }
}

std::vector<TwoLineElements> read_sets(const std::string& path, const std::string& argument, const Common& c) {
  const std::string text = read_input(path, argument, c);
  auto sets = for_argument(input_name(path), [&] { return parse_tle(text); });
  if (sets.empty()) throw BadInput(input_name(path), "no two-line set");
  return sets;
}

std::string set_name(const TwoLineElements& s, std::size_t k) {
  return "set " + std::to_string(k + 1) + " (" + std::to_string(s.satellite_number) + ")";
}

struct TleArgs {
  std::string file, at, from_state, name;
  long number = 99999;
};

void run_tle_from_state(Context& cx, const TleArgs& a) {
  const auto given = parse_epoch_reals(a.from_state, 6, "EPOCH,x,y,z,vx,vy,vz", cx.common, "--from-state");
  const TwoLineElements t = for_argument(
      "--from-state", [&] { return tle_from_state(state_of(given.first, given.second), a.number, a.name); });
  const auto lines = for_argument("--from-state", [&] { return t.lines(); });
  if (cx.format.format() == Format::Text) {
    cx.sink.write((a.name.empty() ? "" : a.name + "\n") + lines[0] + "\n" + lines[1] + "\n");
    return;
  }
  cx.emit("", {{"name", "name", ""}, {"line1", "line 1", ""}, {"line2", "line 2", ""}},
          {{a.name, lines[0], lines[1]}}, true);
}

void run_tle(Context& cx, const TleArgs& a) {
  const Common& c = cx.common;
  if (!a.from_state.empty()) {
    if (!a.file.empty()) throw BadInput("--from-state", "takes no FILE");
    run_tle_from_state(cx, a);
    return;
  }
  if (a.file.empty()) throw BadInput("FILE", "give a file of two-line sets ('-' for standard input) or --from-state");
  std::optional<Time> at;
  if (!a.at.empty()) at = parse_moment(a.at, c, "--at");
  const auto table = c.table();  // --leap-seconds read (and checked) before the sets
  const auto sets = read_sets(a.file, "FILE", c);
  const int d = iso_decimals(c);
  std::vector<Row> rows(sets.size());
  Progress progress(Progress::wanted(c.quiet), sets.size(), "tle");
  for_each_index(sets.size(), c.thread_count(), [&](std::size_t k) {
    const TwoLineElements& s = sets[k];
    // The epoch with the run's leap-second table, the one of every moment.
    const Time epoch = Time::from_mjd(s.epoch().mjd(Scale::UTC), Scale::UTC, table);
    const Time when = at ? *at : epoch;
    c.note_moment(when);
    const State st = [&] {
      try {
        return s.state_at(when);
      } catch (const std::invalid_argument& e) {
        throw BadInput(input_name(a.file), set_name(s, k) + ": " + e.what());
      }
    }();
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
               when.iso_utc(d)};
    append_state(row, st.position, st.velocity);
    rows[k] = std::move(row);
    progress.update(k, 1.0);
  });
  progress.finish();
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
                     {"at", "state at (UTC)", ""}};
  append(columns, state_columns("TEME"));
  cx.emit("Two-line sets: mean elements as written; state in TEME, the frame of the elements", columns, rows, true);
}

// ---- propagate ---------------------------------------------------------------

struct PropagateArgs {
  std::string state, elements, tle, forces = "geopotential", drag, radiation, step = "300", to, span, every;
};

// TEME to the fixed system: TEME's x axis is the mean equinox on the true
// equator, the equation of the equinoxes (GAST - GMST) from the true
// equinox; then true of date to fixed.
Mat33 teme_to_fixed(const Time& t) {
  long double eqeq = gast(t) - gmst(t);
  if (eqeq > PI) eqeq -= 2.0L * PI;
  if (eqeq < -PI) eqeq += 2.0L * PI;
  const long double c = std::cos(eqeq), s = std::sin(eqeq);
  const Mat33 r = {{{c, -s, 0.0L}, {s, c, 0.0L}, {0.0L, 0.0L, 1.0L}}};
  const Mat33 m = frame_matrix(Frame::True, Frame::Fixed, t);
  Mat33 out{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) out[i][j] += m[i][k] * r[k][j];
  return out;
}

struct Start {
  std::string object;
  State state;
};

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
    const auto v = parse_reals(a.drag, 2, "AREA,MASS", "--drag");
    model = for_argument("--drag", [&] { return model.with_drag(v[0], v[1]); });
  }
  if (!a.radiation.empty()) {
    const auto v = parse_reals(a.radiation, 3, "KR,AREA,MASS", "--radiation");
    model = for_argument("--radiation", [&] { return model.with_radiation_pressure(v[0], v[1], v[2]); });
  }
  return model;
}

// The output moments of one start: from the epoch every `every` seconds
// towards the end, and the end itself; with each, its seconds from the
// epoch as formed (k * every, and the end's), not as the difference of two
// moments, which carries their rounding (3600.0000000001023).
struct Moments {
  std::vector<Time> at;
  std::vector<long double> offset_s;
};

Moments moments(const Time& epoch, const Time& end, long double end_offset_s, std::optional<long double> every) {
  const long double total = end.seconds_since(epoch);
  Moments out;
  out.at.push_back(epoch);
  out.offset_s.push_back(0.0L);
  if (total == 0.0L) return out;
  const long double dir = total > 0.0L ? 1.0L : -1.0L;
  const long double step = every ? *every : std::fabs(total);
  constexpr long double MOST = 10000000.0L;
  if (std::fabs(total) / step > MOST)
    throw BadInput("--every", "gives more than 10000000 output moments over " +
                                  std::to_string(static_cast<long long>(std::fabs(total))) + " s");
  for (long k = 1;; ++k) {
    const long double t = static_cast<long double>(k) * step;
    if (t >= std::fabs(total) - 1e-6L) break;
    out.at.push_back(epoch.plus_seconds(dir * t));
    out.offset_s.push_back(dir * t);
  }
  out.at.push_back(end);
  out.offset_s.push_back(end_offset_s);
  return out;
}

// The rows of several starts in the order of the starts, while the starts
// run on threads: the rows of the first start not yet written out go
// straight to the sink; those of later starts wait in their own text until
// every start before them is written.
class OrderedRows {
 public:
  OrderedRows(Sink& sink, std::size_t starts) : sink_(sink), waiting_(starts), done_(starts, false) {}

  void row(std::size_t k, const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (k == next_) sink_.write(line);
    else waiting_[k] += line;
  }

  void finish(std::size_t k) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_[k] = true;
    while (next_ < done_.size() && (done_[next_] || next_ == k)) {
      write_waiting(next_);
      ++next_;
    }
    if (next_ < done_.size()) write_waiting(next_);  // it streams from here on
  }

 private:
  void write_waiting(std::size_t k) {
    sink_.write(waiting_[k]);
    std::string().swap(waiting_[k]);
  }
  Sink& sink_;
  std::mutex mutex_;
  std::vector<std::string> waiting_;
  std::vector<bool> done_;
  std::size_t next_ = 0;
};

void run_propagate(Context& cx, const PropagateArgs& a) {
  const Common& c = cx.common;
  const int given = !a.state.empty() + !a.elements.empty() + !a.tle.empty();
  if (given != 1) throw BadInput("propagate", "give exactly one of --state, --elements and --tle");
  if (a.to.empty() == a.span.empty()) throw BadInput("propagate", "give exactly one of --to and --span");
  const ForceModel model = force_model(a);
  const long double step = parse_real(a.step, "--step");
  for_argument("--step", [&] { return Propagator(model, step).step_s(); });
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
    const auto sets = read_sets(a.tle, "--tle", c);
    starts.resize(sets.size());
    for_each_index(sets.size(), c.thread_count(), [&](std::size_t k) {
      const TwoLineElements& s = sets[k];
      // The epoch with the run's leap-second table, the one of every moment.
      const Time epoch = Time::from_mjd(s.epoch().mjd(Scale::UTC), Scale::UTC, c.table());
      const State teme = [&] {
        try {
          return s.state_at(epoch);
        } catch (const std::invalid_argument& e) {
          throw BadInput(input_name(a.tle), set_name(s, k) + ": " + e.what());
        }
      }();
      const Mat33 m = teme_to_fixed(epoch);
      starts[k] = Start{std::to_string(s.satellite_number), State{epoch, apply(m, teme.position), apply(m, teme.velocity)}};
    });
  }
  for (const auto& s : starts)
    if (s->state.epoch.table() != c.table())
      throw BadInput("propagate", "the moments take different leap-second tables");

  const bool several = !a.tle.empty();
  const std::string start_option = !a.state.empty() ? "--state" : (!a.elements.empty() ? "--elements" : "--tle");
  Columns columns;
  if (several) columns.push_back({"object", "object", "", true});
  columns.push_back({"utc", "UTC", "", true});
  columns.push_back({"t_s", "t", "s"});
  append(columns, state_columns("J2000"));

  std::string title = "Propagation, forces: " + a.forces + ", step " + cx.format.real(step, "--step") +
                      " s; J2000: the fixed system, mean equator and equinox of J2000.0";
  cx.sink.write(cx.format.header(title, columns, false));
  const int d = iso_decimals(c);
  OrderedRows rows(cx.sink, starts.size());
  Progress progress(Progress::wanted(c.quiet), starts.size(), "propagate");
  for_each_index(starts.size(), c.thread_count(), [&](std::size_t k) {
    const Start& s = *starts[k];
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
    const Moments at = moments(s.state.epoch, end, end_offset, every);
    Propagator p(model, step);
    p.set_progress([&progress, k](long done, long total) {
      progress.update(k, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
    });
    const auto emit = [&](std::size_t j, const State& st) {
      Row row;
      if (several) row.push_back(s.object);
      row.push_back(st.epoch.iso_utc(d));
      row.push_back(at.offset_s[j]);
      append_state(row, st.position, st.velocity);
      rows.row(k, cx.format.row(columns, row, false, true));
    };
    try {
      p.ephemeris(s.state, at.at, emit);
    } catch (const reentry_error& e) {
      if (!several) throw;
      throw reentry_error(input_name(a.tle) + ": object " + s.object + ": " + e.what());
    } catch (const WriteError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      // A step too short to advance the clock, or a start the integrator
      // cannot carry (a zero position): the option that gave it.
      const std::string what = e.what();
      const std::string option = what.find("step_s") != std::string::npos ? "--step" : start_option;
      throw BadInput(option, several ? input_name(a.tle) + ": object " + s.object + ": " + what : what);
    }
    rows.finish(k);
    progress.update(k, 1.0);
  });
  progress.finish();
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
    auto* sub = app.add_subcommand("tle", "two-line sets: mean elements and state (TEME), or a set from a state");
    auto a = std::make_shared<TleArgs>();
    sub->add_option("FILE", a->file, "file of two-line sets, with or without name lines; '-' for standard input");
    sub->add_option("--at", a->at, "the moment of the states (default: each set's epoch)")->type_name("MOMENT");
    sub->add_option("--from-state", a->from_state,
                    "write the two-line set of a state: epoch, x,y,z (km), vx,vy,vz (km/s), in TEME")
        ->type_name("EPOCH,X,Y,Z,VX,VY,VZ");
    sub->add_option("--number", a->number, "catalogue number of the set written (default 99999)")
        ->check(CLI::Range(0L, 99999L))
        ->type_name("N");
    sub->add_option("--name", a->name, "name line of the set written")->type_name("TEXT");
    add_common(sub, common, OUTPUT | MOMENTS | THREADS | PROGRESS);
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
    sub->add_option("--tle", a->tle, "start: each set of a file of two-line sets at its epoch ('-' standard input)")
        ->type_name("FILE");
    sub->add_option("--forces", a->forces, "central, geopotential (harmonics to degree 12), or all (with Moon, Sun)")
        ->check(CLI::IsMember({"central", "geopotential", "all"}))
        ->default_str("geopotential");
    sub->add_option("--drag", a->drag, "atmospheric drag: cross-section (m^2), mass (kg); with --forces all")
        ->type_name("AREA,MASS");
    sub->add_option("--radiation", a->radiation,
                    "radiation pressure: reflectivity, cross-section (m^2), mass (kg); with --forces all")
        ->type_name("KR,AREA,MASS");
    sub->add_option("--step", a->step, "integration step, s (default 300)")->type_name("SECONDS");
    sub->add_option("--to", a->to, "the end moment")->type_name("MOMENT");
    sub->add_option("--span", a->span, "the end, s after the start (negative: backwards)")->type_name("SECONDS");
    sub->add_option("--every", a->every, "output every SECONDS from the start (default: the start and the end)")
        ->type_name("SECONDS");
    add_common(sub, common, OUTPUT | MOMENTS | THREADS | PROGRESS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_propagate(cx, *a); }; });
  }
}

}  // namespace satastro::cli
