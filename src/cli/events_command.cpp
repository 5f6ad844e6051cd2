// events and passes: the orbit from --tle (SGP4, or --numerical: its state
// at the set's epoch propagated), --state or --elements (propagated), the
// span from --from/--to or --span, and the site of --site.
#include "events_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/tle.h>

#include "catalogue_run.h"
#include "look_command.h"
#include "progress.h"
#include "sites.h"
#include "tle_input.h"

namespace satastro::cli {

namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
constexpr long double DEG = 180.0L / PI;

// The options of the orbit and the span, shared by both subcommands.
struct OrbitArgs {
  // Numbers and moments stay as text here, so that the code using them can parse them with
  // parse_real or parse_moment and name the option at fault.
  std::string tle, state, elements, from, to, span, forces = "geopotential", step = "60";
  bool numerical = false, strict = false;
};

// One orbit: a name for the rows, and an SGP4 set or a start state; with
// --tle its place in the catalogue.
struct Orbit {
  // After orbit_of or read_orbits exactly one of sgp4 and start is set, and the run functions
  // choose the SGP4 or the numerical search by testing sgp4.
  std::string object;
  std::optional<Sgp4> sgp4;
  std::optional<State> start;
  // An index into Orbits::entries, not into Orbits::list; the two differ once a set has been left
  // out.
  std::size_t entry = 0;
};

// The orbits of a run. With --tle, the catalogue's sets that SGP4/SDP4
// can give at their epochs, the others held by the run (with --strict the
// first in the catalogue's order, at its epoch or on the way, ends the run
// after the searches).
struct Orbits {
  std::vector<Orbit> list;
  std::optional<CatalogueRun> run;    // --tle: the catalogue's failures
  std::vector<CatalogueEntry> entries;  // --tle: the sets read
  bool by_sgp4 = false;
};

// The orbit of the set of a catalogue: its model prepared (a model error
// at the epoch thrown as satastro::error with the model's message) and,
// with --numerical, its state at the epoch (with the run's leap seconds).
Orbit orbit_of(const TwoLineElements& s, bool numerical, const Common& c) {
  Orbit o;
  o.object = std::to_string(s.satellite_number);
  o.sgp4.emplace(s);
  // The model is first asked for its state at the epoch, so an exception from at() is the one
  // reported; the general message is thrown if that call returns.
  if (const int code = o.sgp4->epoch_error(); code != 0) {
    (void)o.sgp4->at(o.sgp4->epoch());
    throw error("Sgp4: satellite " + o.object + " at its epoch: error " + std::to_string(code) + ": " +
                sgp4_error_message(code));
  }
  if (numerical) {
    // The start epoch is put on the run's table so that it is on the same footing as moments read
    // from the command line.
    const Time epoch = c.in_run_table(o.sgp4->epoch());
    o.start = sgp4_fixed_at(*o.sgp4, epoch);
    // Clearing the model is what sends this orbit to the numerical branch later.
    o.sgp4.reset();
  }
  return o;
}

void read_orbits(const OrbitArgs& a, const Common& c, const char* who, Orbits& out) {
  const int given = !a.tle.empty() + !a.state.empty() + !a.elements.empty();
  if (given != 1) throw BadInput(who, "give exactly one of --tle, --state and --elements");
  if (!a.tle.empty()) {
    out.run.emplace(tle_source_name(a.tle), a.strict);
    out.entries = out.run->read(read_input(a.tle, "--tle", c), false);
    out.by_sgp4 = !a.numerical;
    for (std::size_t k = 0; k < out.entries.size(); ++k) {
      try {
        Orbit o = orbit_of(out.entries[k].elements, a.numerical, c);
        o.entry = k;
        out.list.push_back(std::move(o));
      } catch (const std::invalid_argument& e) {
        out.run->object_failed(k, out.entries[k], e.what());
      }
    }
    return;
  }
  if (a.strict) throw BadInput("--strict", "is for --tle: it stops at the first bad set or failed object");
  if (a.numerical) throw BadInput("--numerical", "is for --tle: --state and --elements are propagated numerically");
  Orbit o;
  if (!a.state.empty()) {
    const auto g = parse_epoch_reals(a.state, 6, "EPOCH,x,y,z,vx,vy,vz", c, "--state");
    o.start = State{g.first, {g.second[0], g.second[1], g.second[2]}, {g.second[3], g.second[4], g.second[5]}};
  } else {
    const auto g = parse_epoch_reals(a.elements, 6, "EPOCH,a,e,i,node,argp,M", c, "--elements");
    const auto& v = g.second;
    o.start = for_argument("--elements", [&] { return from_elements(g.first, v[0], v[1], v[2], v[3], v[4], v[5]); });
  }
  out.list.push_back(std::move(o));
}

// The option's check admits three names, so the last line stands for "geopotential", which is also
// the default.
ForceModel model_of(const std::string& forces) {
  if (forces == "central") return ForceModel::central();
  if (forces == "all") return ForceModel::all();
  return ForceModel::geopotential();
}

// Notes a moment of the span with the run's leap-second bookkeeping: an
// SGP4 set's epoch (and a span from it) is a moment of the standard table,
// so it is noted as the same UTC in the run's table, whose expiry is the
// one warned of.
void note_span_moment(const Common& c, const Time& t) {
  // Compares the table pointers: a moment already on the run's table is noted as it is, and others
  // are rebuilt from their UTC MJD.
  const auto table = c.table();
  c.note_moment(t.table() == table ? t : Time::from_mjd(t.mjd(Scale::UTC), Scale::UTC, table));
}

// The span of an orbit: --from (default its epoch) to --to, or --span after
// --from; both ends noted for the expiry warning.
std::pair<Time, Time> span_of(const OrbitArgs& a, const Common& c, const Time& epoch) {
  // The two emptiness tests are equal when both options are missing or both are given; the error
  // then names --span in the first case and --to in the second.
  if (a.to.empty() == a.span.empty()) throw BadInput(a.to.empty() ? "--span" : "--to", "give exactly one of --to and --span");
  // The default start is the epoch of this orbit, so the orbits of one catalogue may be searched
  // over different spans.
  const Time first = a.from.empty() ? epoch : parse_moment(a.from, c, "--from");
  Time last = first;
  if (!a.to.empty()) {
    last = parse_moment(a.to, c, "--to");
  } else {
    const long double s = parse_real(a.span, "--span");
    if (!(s > 0.0L)) throw BadInput("--span", "'" + a.span + "' is not a positive number of seconds");
    last = for_argument("--span", [&] { return first.plus_seconds(s); });
  }
  // Catches a --to at or before the start, including a start that came from the epoch by default.
  if (!(last.seconds_since(first) > 0.0L)) throw BadInput("--to", "the end is not after the start");
  // An epoch, or an end reached by --span, has not been through parse_moment and would otherwise
  // go unnoted. Noting a parsed moment a second time changes nothing, as just the latest is kept.
  note_span_moment(c, first);
  note_span_moment(c, last);
  return {first, last};
}

// Binds the options to the fields of a, which has to live until parsing is over; both callers pass
// a member of a block held by shared_ptr.
void add_orbit_options(CLI::App* sub, OrbitArgs& a) {
  sub->add_option("--tle", a.tle, "the orbits: a file of two-line sets ('-' standard input), by SGP4/SDP4")
      ->type_name("FILE");
  sub->add_flag("--numerical", a.numerical,
                "with --tle: each set's state at its epoch propagated numerically instead of by SGP4");
  sub->add_option("--state", a.state, "the orbit: epoch, x,y,z (km), vx,vy,vz (km/s), fixed system; numerical")
      ->type_name("EPOCH,X,Y,Z,VX,VY,VZ");
  sub->add_option("--elements", a.elements,
                  "the orbit: epoch, a (km), e, i, node, argument of perigee, mean anomaly (deg); numerical")
      ->type_name("EPOCH,A,E,I,NODE,ARGP,M");
  sub->add_flag("--strict", a.strict,
                "with --tle: stop at the first bad set (exit status 2) or failed object (1); without it each "
                "is one line on standard error, the others are printed, and the exit status is 3");
  sub->add_option("--from", a.from, "the first moment (default: the epoch of each orbit)")->type_name("MOMENT");
  sub->add_option("--to", a.to, "the last moment")->type_name("MOMENT");
  sub->add_option("--span", a.span, "the last moment, s after the first")->type_name("SECONDS");
  sub->add_option("--forces", a.forces, "numerical: central, geopotential (harmonics to degree 12), or all")
      ->check(CLI::IsMember({"central", "geopotential", "all"}))
      ->default_str("geopotential");
  sub->add_option("--step", a.step, "numerical: the integration step, s (default 60)")->type_name("SECONDS");
}

// A numerical run from an orbit's start over [first, last] (first not
// before the start: the search begins at the start, the events before
// first are dropped).
Propagator propagator_of(const OrbitArgs& a) {
  const long double step = parse_real(a.step, "--step");
  // The model and the propagator are both built inside the wrapper, so an invalid argument found
  // by either is reported against --step.
  return for_argument("--step", [&] { return Propagator(model_of(a.forces), step); });
}

void check_numerical_span(const Orbit& o, const Time& first) {
  // Reads o.start without a test, so it is for numerical orbits alone. With an epoch at 12:00 and
  // --from at 11:00 the difference is -3600 s and the run ends.
  if (first.seconds_since(o.start->epoch) < 0.0L)
    throw BadInput("--from", "is before the epoch of the orbit " + o.start->epoch.iso_utc(3) +
                                 ": a numerical search runs forwards from it");
}

// At least milliseconds, and more when many digits are asked for: 12 digits give 3 decimals and 16
// give 6.
int decimals(const Common& c) { return std::max(3, c.digits - 10); }

// ---- the searches ---------------------------------------------------------------

// What went wrong in one orbit's search on the way (a model error, a
// decay, a re-entry): with --tle a failed object of the catalogue, written
// at the end; for one orbit, the failure of the run, thrown once the
// results before it are written.
class Failures {
 public:
  explicit Failures(Orbits& run) : run_(run) {}

  // Runs f, keeping a satastro::error it throws (true then); bad input and
  // a failure to write end the run.
  template <class F>
  bool search(const Orbit& o, F&& f) {
    try {
      f();
      return false;
    } catch (const BadInput&) {
      throw;
    } catch (const WriteError&) {
      throw;
    } catch (const std::invalid_argument& e) {
      failed(o, e.what(), std::current_exception());
      return true;
    }
  }

  // A failure given as its message (a search that kept its results).
  void failed(const Orbit& o, const std::string& what, std::exception_ptr thrown = nullptr) {
    if (run_.run) {
      run_.run->object_failed(o.entry, run_.entries[o.entry], what);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    single_ = thrown ? thrown : std::make_exception_ptr(error(what));
  }

  // The end of the run: with --strict the first failed object ends it; a
  // single orbit's failure is thrown after the rows before it are written
  // (committed: they are results).
  int finish(Context& cx) {
    if (run_.run) {
      run_.run->stop_if_strict();
      return run_.run->report();
    }
    if (single_) {
      cx.sink.commit();
      std::rethrow_exception(single_);
    }
    return 0;
  }

 private:
  Orbits& run_;
  std::mutex mutex_;
  std::exception_ptr single_;
};

// A note on standard error, after the output written so far.
void note(Context& cx, const std::string& text) {
  std::fflush(cx.sink.stream());
  const std::string line = "satastro: note: " + printable(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

// "object N over STATION" (without --tle: "the orbit over STATION").
std::string whose(const Orbit& o, const Station& s) {
  return (o.object.empty() ? std::string("the orbit") : "object " + o.object) + " over " + s.name();
}

// The note of an orbit above a station's mask and the lowest elevation for
// the whole span, where the search finds no rise and no set.
std::string always_up_note(const Orbit& o, const Station& s, const Time& first, const Time& last) {
  return whose(o, s) + ": above the mask and --min-elevation from " + first.iso_utc(0) + " to " + last.iso_utc(0) +
         ", the whole span: no rise, no set and so no pass";
}

// ---- events -------------------------------------------------------------------

struct EventsArgs {
  OrbitArgs orbit;
  std::string kind, height, min_elevation = "0", max_check = "60";
  SiteArgs sites;
  bool geometric_sun = false;
  EopArgs eop;
};

void run_events(Context& cx, const EventsArgs& a) {
  const Common& c = cx.common;
  Orbits run;
  read_orbits(a.orbit, c, "events", run);
  const std::vector<Orbit>& orbits = run.list;
  const long double max_check = parse_real(a.max_check, "--max-check");
  const EarthOrientation orient{c.ut1_minus_utc, read_eop(a.eop, c)};
  std::vector<Station> stations;
  if (a.kind == "elevation") {
    if (a.sites.site.empty() && a.sites.sites.empty())
      throw BadInput("--kind", "elevation needs the site: --site LAT_DEG,LON_DEG,HEIGHT_KM (or --sites FILE)");
    stations = read_sites(a.sites, "events");
  } else if (any_site(a.sites)) {
    throw BadInput(!a.sites.site.empty() ? "--site" : (!a.sites.sites.empty() ? "--sites" : "--mask"),
                   "is for --kind elevation");
  }
  const bool elevation = !stations.empty();
  if (a.kind == "height" && a.height.empty()) throw BadInput("--kind", "height needs --height KM");
  if (a.kind != "height" && !a.height.empty()) throw BadInput("--height", "is for --kind height");
  const long double min_el = parse_real(a.min_elevation, "--min-elevation") / DEG;
  if (!(min_el >= -PI / 2.0L && min_el <= PI / 2.0L))
    throw BadInput("--min-elevation", "'" + a.min_elevation + "' is not in [-90, 90] degrees");
  // The detectors; with stations, station j's elevation at 2j, its
  // culmination at 2j + 1.
  const std::vector<EventDetector> dets = for_argument("--max-check", [&] {
    std::vector<EventDetector> d;
    if (a.kind == "eclipse") {
      d = {penumbra_detector(max_check, a.geometric_sun ? ShadowSun::Geometric : ShadowSun::Apparent),
           umbra_detector(max_check, a.geometric_sun ? ShadowSun::Geometric : ShadowSun::Apparent)};
    } else if (a.kind == "node") {
      d = {node_detector(max_check)};
    } else if (a.kind == "apsis") {
      d = {apsis_detector(max_check)};
    } else if (a.kind == "height") {
      d = {height_detector(parse_real(a.height, "--height"), max_check)};
    } else {
      for (const Station& st : stations) {
        d.push_back(elevation_detector(st, orient, min_el, max_check));
        d.push_back(culmination_detector(st, orient, max_check));
      }
    }
    return d;
  });

  const bool tagged = run.run.has_value();  // an object column, with --tle
  Columns columns;
  if (tagged) columns.push_back({"object", "object", "", true});
  if (elevation) columns.push_back({"station", "station", "", true});
  columns.push_back({"utc", "UTC", "", true});
  columns.push_back({"event", "event            ", "", true});  // as wide as the longest label
  if (elevation) {
    columns.push_back({"azimuth_deg", "azimuth", "deg"});
    columns.push_back({"elevation_deg", "elevation", "deg"});
    columns.push_back({"range_km", "range", "km"});
  } else {
    columns.push_back({"latitude_deg", "latitude", "deg"});
    columns.push_back({"longitude_deg", "longitude", "deg"});
    columns.push_back({"height_km", "height", "km"});
  }
  if (cx.format.format() != Format::Text) columns.push_back({"ut1", "ut1", "", true});
  std::string title = "Events (" + a.kind + ") of " + (run.by_sgp4 ? std::string("SGP4") : "a numerical propagation") +
                      ", max_check " + cx.format.real(max_check, "--max-check") + " s";
  if (a.kind == "eclipse") title += "; the Earth's conical shadow (penumbra and umbra)";
  if (a.kind == "height") title += "; geodetic height on the library's ellipsoid";
  if (a.kind == "node") title += "; the equator of J2000.0";
  if (!elevation) title += "; sub-satellite point on the library's ellipsoid";
  cx.sink.write(cx.format.header(title, columns, false));

  Failures failures(run);
  OrderedRows out(cx.sink, orbits.size());
  std::vector<std::string> notes(orbits.size());
  Progress progress(Progress::wanted(c.quiet), orbits.size(), "events");
  for_each_index(orbits.size(), c.thread_count(), [&](std::size_t k) {
    const Orbit& o = orbits[k];
    const std::pair<Time, Time> span = span_of(a.orbit, c, o.sgp4 ? o.sgp4->epoch() : o.start->epoch);
    // The search's moments on handles of the orbit's own (with_own_handle).
    const Time first = with_own_handle(span.first);
    const Time last = with_own_handle(span.second);
    // The events found are kept when the search fails on the way.
    EventFinder finder(dets);
    std::optional<State> start;  // where a search that did not fail began
    if (o.sgp4) {
      const TrajectoryFunction trajectory = sgp4_trajectory(*o.sgp4);
      failures.search(o, [&] {
        finder.run(trajectory, first, last);
        if (elevation) start = sgp4_trajectory(*o.sgp4)(first);
      });
    } else {
      check_numerical_span(o, first);
      Propagator p = propagator_of(a.orbit);
      finder.set_limit(last);
      p.set_step_handler(finder.handler());
      if (!failures.search(o, [&] { p.propagate(*o.start, last); })) start = *o.start;
      p.set_step_handler(nullptr);
    }
    const EventLog& log = finder.log();
    std::string text;
    std::vector<bool> crossed(stations.size(), false);
    for (const Event& e : log.events) {
      if (elevation && e.detector % 2 == 0) crossed[e.detector / 2] = true;
      if (e.time().seconds_since(first) < 0.0L) continue;
      Row row;
      if (tagged) row.push_back(o.object);
      if (elevation) {
        const Station& st = stations[e.detector / 2];
        const LookAngles l = for_argument("--eop", [&] { return look_angles(st, e.state, orient); });
        if (e.detector % 2 == 1 && l.elevation_rad < min_el) continue;  // a culmination below the horizon
        row.push_back(st.name());
        row.push_back(e.time().iso_utc(decimals(c)));
        row.push_back(e.label);
        row.push_back(l.azimuth_rad * DEG);
        row.push_back(l.elevation_rad * DEG);
        row.push_back(l.range_km);
      } else {
        const Geodetic g = sub_satellite_point(e.state, orient);
        row.push_back(e.time().iso_utc(decimals(c)));
        row.push_back(e.label);
        row.push_back(g.latitude_rad * DEG);
        row.push_back(g.longitude_rad * DEG);
        row.push_back(g.height_km);
      }
      if (cx.format.format() != Format::Text) row.push_back(ut1_label(orient, c, cx.format, e.time()));
      text += cx.format.row(columns, row, false, true);
    }
    // A station the orbit never rose or set over: above it throughout, or
    // below (which the empty table says).
    if (start)
      for (std::size_t j = 0; j < stations.size(); ++j) {
        if (crossed[j]) continue;
        EventDetector d = dets[2 * j];
        if (d.g(*start) > 0.0L) notes[k] += always_up_note(o, stations[j], first, last) + "\n";
      }
    out.row(k, text);
    out.finish(k);
    progress.update(k, 1.0);
  });
  progress.finish();
  for (const std::string& n : notes) {
    std::size_t at = 0;
    for (std::size_t nl; (nl = n.find('\n', at)) != std::string::npos; at = nl + 1) note(cx, n.substr(at, nl - at));
  }
  cx.status = failures.finish(cx);
}

// ---- passes -------------------------------------------------------------------

struct PassesArgs {
  OrbitArgs orbit;
  std::string min_elevation = "0";
  SiteArgs sites;
  bool visible_only = false;
  bool geometric_sun = false;
  EopArgs eop;
};

// Adds four cells in the order of the four columns that run_passes makes for each of rise,
// culmination and set.
void point_cells(Row& row, const PassPoint& p, int d) {
  row.push_back(p.time.iso_utc(d));
  row.push_back(p.azimuth_rad * DEG);
  row.push_back(p.elevation_rad * DEG);
  row.push_back(p.range_km);
}

// Builds a nested object for one point of a pass, which the flat rows of the table cannot express;
// f.real formats the numbers and is given the field's name.
std::string point_json(const Formatter& f, const PassPoint& p, int d) {
  return "{\"utc\": \"" + p.time.iso_utc(d) + "\", \"azimuth_deg\": " + f.real(p.azimuth_rad * DEG, "azimuth_deg") +
         ", \"elevation_deg\": " + f.real(p.elevation_rad * DEG, "elevation_deg") +
         ", \"range_km\": " + f.real(p.range_km, "range_km") + "}";
}

// A pass may have several sunlit stretches, for instance on both sides of the shadow: 120 s and 45
// s give 165. With none the sum is 0.
long double sunlit_seconds(const Pass& p) {
  long double s = 0.0L;
  for (const TimeSpan& t : p.sunlit) s += t.duration_s();
  return s;
}

// Whether a station's mask is the geometric horizon.
bool plain_horizon(const Station& s) { return s.mask().is_constant() && s.mask().elevation_rad(0.0L) == 0.0L; }

void run_passes(Context& cx, const PassesArgs& a) {
  const Common& c = cx.common;
  Orbits run;
  read_orbits(a.orbit, c, "passes", run);
  const std::vector<Orbit>& orbits = run.list;
  const std::vector<Station> stations = read_sites(a.sites, "passes");
  PassOptions opt;
  opt.min_elevation_rad = parse_real(a.min_elevation, "--min-elevation") / DEG;
  if (!(opt.min_elevation_rad >= -PI / 2.0L && opt.min_elevation_rad <= PI / 2.0L))
    throw BadInput("--min-elevation", "'" + a.min_elevation + "' is not in [-90, 90] degrees");
  opt.orientation = EarthOrientation{c.ut1_minus_utc, read_eop(a.eop, c)};
  opt.visible_only = a.visible_only;
  if (a.geometric_sun) opt.shadow_sun = ShadowSun::Geometric;
  const bool tagged = run.run.has_value();  // an object column, with --tle
  const int d = decimals(c);
  const bool json = cx.format.format() == Format::Json;

  Columns columns;
  if (tagged) columns.push_back({"object", "object", "", true});
  columns.push_back({"station", "station", "", true});
  for (const char* w : {"rise", "culmination", "set"}) {
    const std::string s(w);
    columns.push_back({s + "_utc", s + " (UTC)", "", true});
    columns.push_back({s + "_azimuth_deg", "azimuth", "deg"});
    columns.push_back({s + "_elevation_deg", "elevation", "deg"});
    columns.push_back({s + "_range_km", "range", "km"});
  }
  columns.push_back({"duration_s", "duration", "s"});
  columns.push_back({"sunlit", "sunlit", ""});
  columns.push_back({"sunlit_s", "in sunlight", "s"});
  columns.push_back({"visible", "visible", ""});
  // Where UT1 and the pole came from (CSV; JSON has its own record).
  if (cx.format.format() != Format::Text) columns.push_back({"ut1", "ut1", "", true});
  bool masked = false;
  for (const Station& s : stations) masked = masked || !plain_horizon(s);
  const std::string where =
      stations.size() == 1
          ? site_text(stations.front(), c.digits) + " (" + stations.front().ellipsoid().name + ")"
          : std::to_string(stations.size()) + " stations (" + stations.front().ellipsoid().name + ")";
  const std::string title =
      "Passes over " + where + " above " + cx.format.real(opt.min_elevation_rad * DEG, "--min-elevation") + " deg" +
      (masked ? " and the station's horizon mask" : "") + ", by " +
      (run.by_sgp4 ? std::string("SGP4") : "a numerical propagation") +
      "; sunlit: outside the Earth's umbra; visible: sunlit with the Sun below -6 deg";
  if (!json) cx.sink.write(cx.format.header(title, columns, false));

  Failures failures(run);
  OrderedRows out(cx.sink, orbits.size());
  std::vector<std::string> notes(orbits.size());
  Progress progress(Progress::wanted(c.quiet), orbits.size(), "passes");
  for_each_index(orbits.size(), c.thread_count(), [&](std::size_t k) {
    const Orbit& o = orbits[k];
    const std::pair<Time, Time> span = span_of(a.orbit, c, o.sgp4 ? o.sgp4->epoch() : o.start->epoch);
    // The search's moments on handles of the orbit's own (with_own_handle).
    const Time first = with_own_handle(span.first);
    const Time last = with_own_handle(span.second);
    std::vector<PassList> lists;
    if (o.sgp4) {
      failures.search(o, [&] { lists = pass_lists(*o.sgp4, stations, first, last, opt); });
    } else {
      check_numerical_span(o, first);
      Propagator p = propagator_of(a.orbit);
      failures.search(o, [&] { lists = pass_lists(p, *o.start, stations, last, opt); });
    }
    std::string text, failure;
    for (const PassList& l : lists) {
      const Station& st = stations[l.station];
      if (failure.empty()) failure = l.error;
      if (l.always_up) notes[k] += always_up_note(o, st, first, last) + "\n";
      for (const Pass& p : l.passes) {
        if (p.rise.time.seconds_since(first) < 0.0L) continue;  // before --from, of a numerical search
        if (json) {
          text += "{";
          if (tagged) text += "\"object\": \"" + o.object + "\", ";
          text += "\"station\": " + json_text(st.name()) + ", \"rise\": " + point_json(cx.format, p.rise, d) +
                  ", \"culmination\": " + point_json(cx.format, p.culmination, d) +
                  ", \"set\": " + point_json(cx.format, p.set, d) +
                  ", \"duration_s\": " + cx.format.real(p.duration_s(), "duration_s") +
                  ", \"sunlit\": " + (p.is_sunlit() ? "true" : "false") +
                  ", \"sunlit_s\": " + cx.format.real(sunlit_seconds(p), "sunlit_s") +
                  ", \"visible\": " + (p.is_visible() ? "true" : "false") +
                  ", \"ut1\": " + json_text(ut1_label(opt.orientation, c, cx.format, p.culmination.time)) + "}\n";
          continue;
        }
        Row row;
        if (tagged) row.push_back(o.object);
        row.push_back(st.name());
        point_cells(row, p.rise, d);
        point_cells(row, p.culmination, d);
        point_cells(row, p.set, d);
        row.push_back(p.duration_s());
        row.push_back(p.is_sunlit());
        row.push_back(sunlit_seconds(p));
        row.push_back(p.is_visible());
        if (cx.format.format() != Format::Text) row.push_back(ut1_label(opt.orientation, c, cx.format, p.culmination.time));
        text += cx.format.row(columns, row, false, true);
      }
    }
    if (!failure.empty()) failures.failed(o, failure);
    out.row(k, text);
    out.finish(k);
    progress.update(k, 1.0);
  });
  progress.finish();
  for (const std::string& n : notes) {
    std::size_t at = 0;
    for (std::size_t nl; (nl = n.find('\n', at)) != std::string::npos; at = nl + 1) note(cx, n.substr(at, nl - at));
  }
  cx.status = failures.finish(cx);
}

}  // namespace

void add_events_commands(CLI::App& app, Common& common, Action& action) {
  {
    auto* sub = app.add_subcommand("events", "eclipses, nodes, apsides, a height, or rises and sets over a site");
    auto a = std::make_shared<EventsArgs>();
    sub->add_option("--kind", a->kind,
                    "eclipse (penumbra and umbra entry and exit), node, apsis (perigee, apogee), height "
                    "(crossings of --height), elevation (rise, culmination, set over --site; culminations below "
                    "--min-elevation left out)")
        ->check(CLI::IsMember({"eclipse", "node", "apsis", "height", "elevation"}))
        ->required();
    add_orbit_options(sub, a->orbit);
    sub->add_option("--height", a->height, "--kind height: the geodetic height, km")->type_name("KM");
    add_site_options(sub, a->sites, "--kind elevation: the station");
    sub->add_option("--min-elevation", a->min_elevation, "--kind elevation: the elevation of a rise and a set, deg (default 0)")
        ->type_name("DEG");
    sub->add_option("--max-check", a->max_check,
                    "the longest interval between samples of the event functions, s (default 60; at least 0.001); "
                    "every step's ends are sampled too (600 s of SGP4, the --step of a numerical search), so a "
                    "longer interval samples at those alone; the elevation's rate finds a rise and a set between "
                    "two samples")
        ->type_name("SECONDS");
    sub->add_flag("--geometric-sun", a->geometric_sun,
                  "--kind eclipse: the shadow of the geometric Sun (default: the apparent Sun, its place 499 s "
                  "earlier, where the light reaching the Earth left it)");
    add_eop_options(sub, a->eop);
    add_common(sub, common, OUTPUT | MOMENTS | UT1 | THREADS | PROGRESS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_events(cx, *a); }; });
  }
  {
    auto* sub = app.add_subcommand("passes", "passes over a site: rise, culmination, set, sunlight and visibility");
    auto a = std::make_shared<PassesArgs>();
    add_orbit_options(sub, a->orbit);
    add_site_options(sub, a->sites, "the station");
    sub->add_option("--min-elevation", a->min_elevation, "the lowest elevation of a pass, deg (default 0)")
        ->type_name("DEG");
    sub->add_flag("--visible-only", a->visible_only, "only the passes visible by eye (sunlit, the Sun below -6 deg)");
    sub->add_flag("--geometric-sun", a->geometric_sun,
                  "the sunlit parts bounded by the shadow of the geometric Sun (default: the apparent Sun, its "
                  "place 499 s earlier)");
    add_eop_options(sub, a->eop);
    add_common(sub, common, OUTPUT | MOMENTS | UT1 | THREADS | PROGRESS);
    sub->callback([&action, a] { action = [a](Context& cx) { run_passes(cx, *a); }; });
  }
}

}  // namespace satastro::cli
