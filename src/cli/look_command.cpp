// look: the look angles of an orbit (--state or --elements, propagated
// numerically, or a two-line set of --tle through SGP4/SDP4) from a site at
// moments over a span.
#include "look_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/data_update.h>
#include <satastro/station.h>

#include "progress.h"
#include "sites.h"
#include "tle_input.h"

namespace satastro::cli {

namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
// Degrees per radian, about 57.2958: the angles of LookAngles are in radians and are multiplied by
// this only when a row is built.
constexpr long double DEG = 180.0L / PI;
constexpr long double MOST = 10000000.0L;  // output moments of one run

// Filled by CLI11 while the command line is parsed, read by run_look afterwards. The numbers stay
// text so that run_look can parse each one under its option's name and quote the user's own
// spelling in an error. An empty string means the option was not given.
struct LookArgs {
  std::string tle, object, state, elements, from, to, span, every = "60", forces = "geopotential", step = "60";
  SiteArgs sites;
  bool refraction = false;
  // Needed because forces and step have defaults: their text alone can't tell an explicit "--step
  // 60" from no --step at all, and run_look refuses either option beside --tle.
  bool forces_given = false, step_given = false;  // --forces, --step on the command line
  EopArgs eop;
};

// The set of --tle that look follows: the one of --object's number (the
// first of that number), or the file's first; a note says which when the
// file holds several and --object chose none.
struct ChosenSet {
  Sgp4 sgp4;
  std::string note;
};

// Reads every set of the file, then moves the chosen one out of the local vector. With --object
// the first set of that number wins and the note stays empty; a number that no set has throws,
// naming the sets there are.
ChosenSet choose_set(const LookArgs& a, const Common& c) {
  std::vector<Sgp4> sets = read_sgp4_sets(a.tle, c);
  const auto number = [](const Sgp4& s) { return s.elements().satellite_number; };
  if (a.object.empty()) {
    std::string note;
    // The note is built before the set is moved out below, since it reads the number of that same
    // front element.
    if (sets.size() > 1)
      note = tle_source_name(a.tle) + " holds " + std::to_string(sets.size()) + " sets: the look angles are of the first (" +
             std::to_string(number(sets.front())) + "); --object NUMBER chooses another";
    return {std::move(sets.front()), note};
  }
  long wanted = 0;
  const char* end = a.object.data() + a.object.size();
  const auto r = std::from_chars(a.object.data(), end, wanted);
  // from_chars stops at the first character it can't use, so the pointer test is what rejects
  // trailing text: "25544x" parses as 25544 but leaves the x unread. Leading blanks, a plus sign
  // and numbers too large for long fail through r.ec.
  if (r.ec != std::errc() || r.ptr != end || wanted < 0)
    throw BadInput("--object", "'" + a.object + "' is not a satellite number");
  for (Sgp4& s : sets)
    if (number(s) == wanted) return {std::move(s), ""};
  std::string have;
  // At most ten numbers go into the message, so a catalogue of thousands of sets still gives a
  // readable error; the dots below mark the cut.
  for (std::size_t k = 0; k < sets.size() && k < 10; ++k) have += (k ? ", " : "") + std::to_string(number(sets[k]));
  if (sets.size() > 10) have += ", ...";
  throw BadInput("--object", "no set " + a.object + " in " + tle_source_name(a.tle) + " (its sets: " + have + ")");
}

// The moments from `first` every `every` seconds to `last` (both included).
std::vector<Time> span_moments(const Time& first, const Time& last, long double every) {
  // Requires every > 0, which run_look checks first: with zero the division below would be
  // meaningless and the loop would never reach its end.
  const long double total = last.seconds_since(first);
  if (total < 0.0L) throw BadInput("--to", "the end is before the start");
  // Checked before anything is allocated. One day (86400 s) every 0.01 s is 8640000 moments and
  // passes; every 0.001 s is 86400000 and is refused. The message spells the limit out, so it has
  // to change together with MOST.
  if (total / every > MOST)
    throw BadInput("--every", "gives more than 10000000 moments over " + std::to_string(static_cast<long long>(total)) +
                                  " s");
  std::vector<Time> out{first};
  for (long k = 1;; ++k) {
    // Each offset is a product from the first moment, not a running sum, so rounding doesn't build
    // up over a long span.
    const long double t = static_cast<long double>(k) * every;
    // The end itself is added after the loop, so a step within a microsecond of it is dropped
    // rather than written twice. For 150 s every 60 the offsets are 0, 60, 120, 150; for 120 s
    // they are 0, 60, 120.
    if (t >= total - 1e-6L) break;
    out.push_back(first.plus_seconds(t));
  }
  // A zero span gives the first moment alone.
  if (total > 0.0L) out.push_back(last);
  return out;
}

// Runs in four stages: check the options, find the start and the moments, compute one state per
// moment in time order, then write a row per station and moment. The states are computed once and
// shared by all stations.
void run_look(Context& cx, const LookArgs& a) {
  const Common& c = cx.common;
  // Each negation counts as 0 or 1, so the sum is the number of orbit sources given: none gives 0
  // and two give 2, and both are refused. The code below relies on it, taking --elements when
  // there is neither a set nor a --state.
  if (!a.tle.empty() + !a.state.empty() + !a.elements.empty() != 1)
    throw BadInput("look", "give exactly one of --tle, --state and --elements");
  if (!a.object.empty() && a.tle.empty()) throw BadInput("--object", "is for --tle: it chooses a set of the file");
  if (!a.tle.empty() && (a.forces_given || a.step_given))
    throw BadInput(a.forces_given ? "--forces" : "--step", "is for --state and --elements: --tle runs SGP4/SDP4");
  if (!a.to.empty() && !a.span.empty()) throw BadInput("look", "give one of --to and --span");
  const std::vector<Station> stations = read_sites(a.sites, "look");
  const Station& station = stations.front();
  std::optional<ChosenSet> set;
  if (!a.tle.empty()) set.emplace(choose_set(a, c));
  // The state the propagation starts from; its epoch is also the default first moment and the
  // border between the backward and forward moments.
  const State start = [&] {
    if (set) {
      // Only the epoch is used: the set's, as the same UTC in the run's table.
      const Time epoch = c.in_run_table(set->sgp4.epoch());
      c.note_moment(epoch);
      // Position and velocity are left zero, so this state must never reach the propagator; the
      // two lists of moments are emptied further down for that reason.
      return State{epoch, {}, {}};
    }
    if (!a.state.empty()) {
      const auto g = parse_epoch_reals(a.state, 6, "EPOCH,x,y,z,vx,vy,vz", c, "--state");
      return State{g.first, {g.second[0], g.second[1], g.second[2]}, {g.second[3], g.second[4], g.second[5]}};
    }
    const auto g = parse_epoch_reals(a.elements, 6, "EPOCH,a,e,i,node,argp,M", c, "--elements");
    const auto& v = g.second;
    return for_argument("--elements", [&] { return from_elements(g.first, v[0], v[1], v[2], v[3], v[4], v[5]); });
  }();
  // Central is also the result when neither name below matches; the check on --forces admits no
  // fourth value.
  ForceModel model = ForceModel::central();
  if (a.forces == "geopotential") model = ForceModel::geopotential();
  else if (a.forces == "all") model = ForceModel::all();
  const long double step = parse_real(a.step, "--step");
  Propagator p = for_argument("--step", [&] { return Propagator(model, step); });
  const long double every = parse_real(a.every, "--every");
  // Written as a negated comparison so that a NaN is refused too, which "every <= 0" would let
  // through.
  if (!(every > 0.0L)) throw BadInput("--every", "'" + a.every + "' is not a positive number of seconds");
  const Time first = a.from.empty() ? start.epoch : parse_moment(a.from, c, "--from");
  Time last = first;
  if (!a.to.empty()) last = parse_moment(a.to, c, "--to");
  else if (!a.span.empty()) {
    const long double span = parse_real(a.span, "--span");
    if (!(span >= 0.0L)) throw BadInput("--span", "'" + a.span + "' is not a number of seconds >= 0");
    // Wrapped so that a failure to form the end moment from a huge span is reported against
    // --span.
    last = for_argument("--span", [&] { return first.plus_seconds(span); });
    c.note_moment(last);
  } else {
    throw BadInput("look", "give the end: --to MOMENT or --span SECONDS");
  }
  const std::vector<Time> at = span_moments(first, last, every);
  EarthOrientation orient{c.ut1_minus_utc, read_eop(a.eop, c)};
  // The moments before the start's epoch are reached backwards, the others
  // forwards: two trajectories from the start.
  std::vector<Time> before, after;
  // A moment equal to the epoch counts as forward. Both lists keep the rising time order of the
  // moments.
  for (const Time& t : at) (t.seconds_since(start.epoch) < 0.0L ? before : after).push_back(t);
  // Reversed so that the backward run starts next to the epoch and moves away from it. With
  // moments at -120, -60, 0 and 60 s from the epoch, back is -60, -120 and after is 0, 60.
  std::vector<Time> back(before.rbegin(), before.rend());
  Progress progress(Progress::wanted(c.quiet), 1, "look");
  // A total of zero is shown as complete instead of being divided by.
  p.set_progress([&progress](long done, long total) {
    progress.update(0, total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0);
  });
  std::vector<State> states;
  if (set) {
    // SGP4 at each moment: TEME states, which the look angles turn into the
    // terrestrial system.
    states.reserve(at.size());
    for (std::size_t k = 0; k < at.size(); ++k) {
      states.push_back(for_argument(tle_source_name(a.tle), [&] { return set->sgp4.at(at[k]); }));
      progress.update(0, static_cast<double>(k + 1) / static_cast<double>(at.size()));
    }
    // Keeps the propagator from running on the placeholder start state and from adding to the SGP4
    // states.
    back.clear();
    after.clear();
  }
  if (!back.empty()) {
    auto s = p.ephemeris(start, back);
    // Turned round again, back to rising time. This has to come before the forward states are
    // appended, so that the rows run from the first moment to the last.
    states.assign(s.rbegin(), s.rend());
  }
  if (!after.empty()) {
    const auto s = p.ephemeris(start, after);
    states.insert(states.end(), s.begin(), s.end());
  }
  progress.finish();

  Columns columns = {{"station", "station", "", true},
                     {"utc", "UTC", "", true},
                     {"azimuth_deg", "azimuth", "deg"},
                     {"elevation_deg", "elevation", "deg"},
                     {"range_km", "range", "km"},
                     {"range_rate_km_s", "range rate", "km/s"}};
  // CSV and JSON name the frame of the states the angles are of (SGP4's
  // TEME, or the fixed system of the propagation).
  const bool tagged = cx.format.format() != Format::Text;
  // Depends on the source of the states alone, so one string serves every row.
  const std::string frame = set ? "TEME" : "J2000";
  if (tagged) columns.push_back({"frame", "frame", "", true});
  // And where UT1 and the pole came from.
  if (tagged) columns.push_back({"ut1", "ut1", "", true});
  const auto ut1_of = [&](const Time& t) { return ut1_label(orient, c, cx.format, t); };
  // At least 3, growing once more than 13 digits are asked for: 12 digits give 3, 15 give 5.
  const int d = std::max(3, c.digits - 10);
  const std::string where = stations.size() == 1 ? site_text(station, c.digits)
                                                : std::to_string(stations.size()) + " stations";
  std::string title = "Look angles from " + where + " (" + station.ellipsoid().name + "); " +
                      (set ? "SGP4/SDP4 of set " + std::to_string(set->sgp4.elements().satellite_number) +
                                 " (TEME, turned into the terrestrial system); "
                           : "forces: " + a.forces + ", step " + cx.format.real(step, "--step") + " s; ") +
                      (orient.eop ? "UT1 - UTC and the pole from " + orient.eop->source() + " (ITRF)"
                                  : c.ut1_text.empty()
                                        ? std::string("UT1 = UTC (no data: satastro data update fetches it), no polar motion")
                                        : "UT1 - UTC = " + cx.format.real(c.ut1_minus_utc, "--ut1") + " s, no polar motion") +
                      (a.refraction ? "; elevation refracted (Saemundsson, 1010 hPa, 10 C)" : "; geometric");
  // Every row before the first is written: a moment outside the --eop
  // file's span fails the run with no partial table.
  bool held = false;
  std::string text;
  for (const Station& st : stations)
    for (std::size_t k = 0; k < states.size(); ++k) {
      // The errors of look_angles are put down to --eop, as a moment outside the file's span
      // surfaces here.
      LookAngles l = for_argument("--eop", [&] { return look_angles(st, states[k], orient); });
      if (a.refraction) l = refracted(l);
      // Stays true once any moment used held values, so the warning is printed once for the whole
      // run and not per row.
      if (orient.eop) held = held || orient.eop->at(states[k].epoch).held;
      Row row = {st.name(), states[k].epoch.iso_utc(d), l.azimuth_rad * DEG, l.elevation_rad * DEG, l.range_km,
                 l.range_rate_km_s};
      // These two must follow the order in which frame and ut1 were added to the columns, under
      // the same condition.
      if (tagged) {
        row.push_back(frame);
        row.push_back(ut1_of(states[k].epoch));
      }
      text += cx.format.row(columns, row, false, k == 0);
    }
  cx.sink.write(cx.format.header(title, columns, false));
  cx.sink.write(text);
  // The table goes out before the messages on standard error, which is a separate stream; without
  // the flush they could appear ahead of buffered rows on a terminal.
  if (held || (set && !set->note.empty())) std::fflush(cx.sink.stream());
  if (held)
    std::fprintf(stderr, "satastro: warning: moments outside %s: its end values held (--eop-hold)\n",
                 orient.eop->source().c_str());
  if (set && !set->note.empty()) std::fprintf(stderr, "satastro: note: %s\n", set->note.c_str());
}

}  // namespace

// Names the source of UT1 at one moment, in order of precedence: the table when there is one, then
// the --ut1 value, then the label for no data. It takes the moment because the table's label can
// differ from row to row.
std::string ut1_label(const EarthOrientation& orient, const Common& common, const Formatter& format, const Time& t) {
  if (orient.eop) return ut1_source(orient.eop.get(), t);
  if (!common.ut1_text.empty()) return "UT1 - UTC = " + format.real(common.ut1_minus_utc, "--ut1") + " s (--ut1)";
  return ut1_source(nullptr, t);
}

void add_eop_options(CLI::App* sub, EopArgs& args) {
  sub->add_option("--eop", args.file,
                  "IERS Earth orientation file (EOP C04 or finals2000A): UT1 - UTC and the pole (the ITRF, "
                  "with polar motion) instead of --ut1; default: the data directory's finals2000A.all when "
                  "present (satastro data update), 'none' for UT1 = UTC")
      ->type_name("FILE");
  sub->add_flag("--eop-hold", args.hold,
                "outside the --eop file's span, hold its end values (with a warning) instead of refusing the moment");
}

// Null means that no table is used. The word none always gives null; no --eop gives the cached
// copy if it can be used and --ut1 is absent; a named file must load or the run fails. --eop-hold
// is accepted only with a named file.
std::shared_ptr<const EopTable> read_eop(const EopArgs& args, const Common& common) {
  if (args.file == "none") {
    if (args.hold) throw BadInput("--eop-hold", "needs --eop FILE");
    return nullptr;
  }
  if (args.file.empty()) {
    if (args.hold) throw BadInput("--eop-hold", "needs --eop FILE");
    // An explicit --ut1 takes precedence over the cached copy, whereas beside a named file it is
    // an error.
    if (!common.ut1_text.empty()) return nullptr;
    // The copy of `satastro data update`, when there is one: its end values
    // held past its span (and the output says so).
    const std::string dir = data_directory();
    if (dir.empty()) return nullptr;
    const std::string path = dir + "/" + EOP_FILE_NAME;
    // Opened only to see whether the copy is there. A missing one is normal and gives null
    // silently; one that opens but can't be read as a table gets the warning below.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
    } else {
      return nullptr;
    }
    EopOptions o;
    o.outside = EopOutside::Hold;
    o.leap_seconds = common.table();
    try {
      return EopTable::from_file(path, o);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "satastro: warning: the cached %s does not read (%s): UT1 = UTC; run satastro data update\n",
                   path.c_str(), e.what());
      return nullptr;
    }
  }
  if (!common.ut1_text.empty()) throw BadInput("--eop", "give one of --ut1 and --eop: the file gives UT1 - UTC");
  EopOptions o;
  o.outside = args.hold ? EopOutside::Hold : EopOutside::Refuse;
  o.leap_seconds = common.table();
  return for_argument("--eop", [&] { return EopTable::from_file(args.file, o); });
}

void add_look_command(CLI::App& app, Common& common, Action& action) {
  auto* sub = app.add_subcommand("look", "azimuth, elevation, range and range rate of an orbit from a site over a span");
  // Shared because the options write into this object during parsing and the action reads it
  // later, after this function has returned; the copies in the two lambdas keep it alive.
  auto a = std::make_shared<LookArgs>();
  sub->add_option("--tle", a->tle,
                  "the orbit: a file of two-line sets ('-' standard input), one set by SGP4/SDP4 (the first, or "
                  "that of --object)")
      ->type_name("FILE");
  sub->add_option("--object", a->object, "with --tle: the satellite number of the set to follow")->type_name("NUMBER");
  sub->add_option("--state", a->state, "the orbit: epoch, x,y,z (km), vx,vy,vz (km/s), fixed system of J2000.0")
      ->type_name("EPOCH,X,Y,Z,VX,VY,VZ");
  sub->add_option("--elements", a->elements,
                  "the orbit: epoch, a (km), e, i, node, argument of perigee, mean anomaly (deg), fixed system")
      ->type_name("EPOCH,A,E,I,NODE,ARGP,M");
  add_site_options(sub, a->sites, "the station");
  sub->add_option("--from", a->from, "the first moment (default: the epoch of the orbit)")->type_name("MOMENT");
  sub->add_option("--to", a->to, "the last moment")->type_name("MOMENT");
  sub->add_option("--span", a->span, "the last moment, s after the first")->type_name("SECONDS");
  sub->add_option("--every", a->every, "seconds between the moments (default 60)")->type_name("SECONDS");
  sub->add_option("--forces", a->forces, "central, geopotential (harmonics to degree 12), or all (with Moon, Sun)")
      ->check(CLI::IsMember({"central", "geopotential", "all"}))
      ->default_str("geopotential");
  sub->add_option("--step", a->step, "integration step, s (default 60)")->type_name("SECONDS");
  sub->add_flag("--refraction", a->refraction, "the apparent elevation: Saemundsson's refraction at 1010 hPa, 10 C");
  add_eop_options(sub, a->eop);
  add_common(sub, common, OUTPUT | MOMENTS | UT1 | PROGRESS);
  sub->callback([&action, a, sub] {
    // Counted inside the callback, which CLI11 runs after parsing; at registration both counts
    // would still be zero.
    a->forces_given = sub->count("--forces") > 0;
    a->step_given = sub->count("--step") > 0;
    action = [a](Context& cx) { run_look(cx, *a); };
  });
}

}  // namespace satastro::cli
