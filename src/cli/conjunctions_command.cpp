// conjunctions: every pair of a catalogue (or the pairs of some primaries)
// that comes within a threshold over a span, by the library's screening:
// the TCA, the miss, the relative speed, the miss in the primary's RTN axes
// and, with --sigmas, the probability of collision; as rows, JSON records
// or one conjunction data message per approach.
#include "conjunctions_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <satastro/cdm.h>
#include <satastro/screening.h>
#include <satastro/sgp4_double.h>

#include "catalogue_run.h"
#include "progress.h"
#include "tle_input.h"

namespace satastro::cli {

namespace {

// Turns the command line's text into a ScreeningOptions, runs one screening over the whole
// catalogue and writes the approaches as messages, JSON records or rows. The callback only stores
// an action; the work starts when that action is run with a Context. CatalogueRun reads the sets
// and holds the failures, both of sets that give no model and of objects that fail during the
// screening, until the exit status is taken from it at the end. Screening results refer to objects
// by index in the vector of usable objects, not by place in the catalogue.
struct ConjunctionArgs {
  std::string tle, primary, span, threshold, from, hbr = "20", sigmas, precision = "extended", step = "45";
  bool stats = false, omm = false, sigmas_at_epoch = false;
};

// The counts sit under a "stats" key, so a reader of the JSON lines can tell this record from the
// approach records, which start with "objects". Only step_s is a real number and goes through the
// formatter.
std::string stats_json(const ScreeningStats& s, const Formatter& f) {
  const auto z = [](std::size_t x) { return std::to_string(x); };
  return "{\"stats\":{\"objects\":" + z(s.objects) + ",\"failed\":" + z(s.failed) + ",\"pairs\":" + z(s.pairs) +
         ",\"apogee_perigee\":" + z(s.apogee_perigee) + ",\"windows\":" + z(s.windows) + ",\"step_s\":" +
         f.real(s.step_s, "step_s") + ",\"grid\":" + z(s.grid) + ",\"time_filter\":" + z(s.time_filter) +
         ",\"refined\":" + z(s.refined) + ",\"approaches\":" + z(s.approaches) + "}}\n";
}

void run_conjunctions(Context& cx, const ConjunctionArgs& a) {
  // The numbers first: bad input is refused before the catalogue is read.
  ScreeningOptions o;
  o.span_s = parse_real(a.span, "--span");
  // The range is tested in the negated form because a NaN fails both comparisons and is then
  // refused; testing for values outside the range would let it through. The checks below do the
  // same.
  if (!(o.span_s > 0.0L && o.span_s <= 366.0L * 86400.0L))
    throw BadInput("--span", "'" + a.span + "' is not a number of seconds in (0, 366 days]");
  o.threshold_km = parse_real(a.threshold, "--threshold");
  if (!(o.threshold_km > 0.0L && o.threshold_km <= 1000.0L))
    throw BadInput("--threshold", "'" + a.threshold + "' is not a distance in (0, 1000] km");
  o.hbr_m = parse_real(a.hbr, "--hbr");
  if (!(o.hbr_m > 0.0L && o.hbr_m < 1.0E6L)) throw BadInput("--hbr", "'" + a.hbr + "' is not a radius > 0 (m)");
  o.step_s = parse_real(a.step, "--step");
  if (!(o.step_s >= 1.0L && o.step_s <= 600.0L)) throw BadInput("--step", "'" + a.step + "' is not in [1, 600] s");
  // Without --sigmas, sigmas_m stays unset, and that alone later decides whether a probability is
  // written. A deviation of zero is accepted.
  if (!a.sigmas.empty()) {
    const std::vector<long double> s = parse_reals(a.sigmas, 3, "R,T,N", "--sigmas");
    for (long double x : s)
      if (!(x >= 0.0L)) throw BadInput("--sigmas", "'" + a.sigmas + "' has a negative deviation");
    o.sigmas_m = std::array<long double, 3>{s[0], s[1], s[2]};
  }
  o.sigmas_at_epoch = a.sigmas_at_epoch;
  if (a.sigmas_at_epoch && a.sigmas.empty()) throw BadInput("--sigmas-at-epoch", "is for --sigmas");
  o.precision = for_argument("--precision", [&] { return sgp4_precision_from_name(a.precision); });
  o.threads = cx.common.thread_count();
  std::vector<long> primaries;
  if (!a.primary.empty())
    for (const std::string& p : split_commas(a.primary)) {
      const long double x = parse_real(p, "--primary");
      // The range is tested first, so the cast to long is made only on a value that fits. The
      // round trip then refuses fractions: 25544.5 becomes 25544, which differs, while 25544.0
      // passes.
      if (!(x >= 0.0L && x < 1.0E9L && x == static_cast<long double>(static_cast<long>(x))))
        throw BadInput("--primary", "'" + p + "' is not a catalogue number");
      primaries.push_back(static_cast<long>(x));
    }
  std::optional<Time> from;
  if (!a.from.empty()) from = parse_moment(a.from, cx.common, "--from");

  // Not strict: a bad set costs one line on standard error and the others are run. read still
  // throws when no set is usable, so entries holds at least one element from here on.
  CatalogueRun run(tle_source_name(a.tle), false);
  const std::vector<CatalogueEntry> entries = run.read(read_input(a.tle, "--tle", cx.common, a.omm), a.omm);
  std::vector<std::shared_ptr<ScreenedObject>> objects;
  // entry_of[i] is the catalogue place of objects[i]. The two vectors must grow together: if the
  // second of three sets is refused, objects has two elements and entry_of is {0, 2}.
  std::vector<std::size_t> entry_of;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    try {
      objects.push_back(screened_sgp4(entries[k].elements));
      entry_of.push_back(k);
    } catch (const std::invalid_argument& e) {
      run.object_failed(k, entries[k], e.what());
    }
  }
  // Catalogue numbers become indices into objects. The inner loop does not stop at the first
  // match, because a catalogue may hold several sets of one object and each of them is then a
  // primary.
  for (long p : primaries) {
    bool found = false;
    for (std::size_t i = 0; i < objects.size(); ++i)
      if (objects[i]->number() == p) {
        o.primaries.push_back(i);
        found = true;
      }
    if (!found) throw BadInput("--primary", "object " + std::to_string(p) + " is not in " + tle_source_name(a.tle));
  }
  // The default start can only be found once the catalogue is read. The scan covers all sets read,
  // including those that gave no model above.
  if (!from) {
    // The latest epoch of the catalogue.
    Time latest = entries.front().elements.epoch();
    for (const auto& e : entries)
      if (e.elements.epoch().seconds_since(latest) > 0.0L) latest = e.elements.epoch();
    from = latest;
  }

  // The screening counts as one task, so the bar has a single item, index 0, fed with the fraction
  // done. The callback holds the bar by reference, so the bar must outlive the call to
  // conjunctions.
  Progress bar(Progress::wanted(cx.common.quiet), 1, "conjunctions");
  o.progress = [&bar](double f) { bar.update(0, f); };
  const ScreeningResult r = for_argument("--tle", [&] { return conjunctions(objects, *from, o); });
  bar.finish();
  // f.index counts in objects, so it goes through entry_of to name the right set. report() sorts
  // by catalogue place, which merges these failures with those found while the models were built.
  for (const ScreeningFailure& f : r.failures) run.object_failed(entry_of[f.index], entries[entry_of[f.index]], f.what);

  const bool with_pc = o.sigmas_m.has_value();
  const Formatter& fm = cx.format;
  // The messages are collected first and written in one go, so an approach that cannot be turned
  // into a message ends the run before any of them reaches the sink.
  if (cx.common.format == "cdm") {
    std::string text;
    std::size_t k = 0;
    for (const CloseApproach& ap : r.approaches) {
      // Message identifiers count from 1 in the order of the approaches: SATASTRO-1, SATASTRO-2
      // and so on. They start again with every run, so they are unique only within one output.
      const Cdm cdm = for_argument("--format", [&] {
        return conjunction_cdm(ap, *objects[ap.primary], *objects[ap.secondary], o.hbr_m, "SATASTRO",
                               "SATASTRO-" + std::to_string(++k));
      });
      text += (text.empty() ? "" : "\n") + cdm_kvn(cdm);
    }
    cx.sink.write(text);
  } else if (fm.format() == Format::Json) {
    std::string text;
    for (const CloseApproach& ap : r.approaches) {
      // ap.primary is an index, hence the lookup of its number. The primary is named beside the
      // pair because the RTN components are in its axes.
      text += "{\"objects\":[" + std::to_string(ap.number1) + "," + std::to_string(ap.number2) + "],\"tca\":\"" +
              ap.tca.iso_utc(6) + "\",\"miss_km\":" + fm.real(ap.miss_km, "miss_km") + ",\"vrel_kms\":" +
              fm.real(ap.vrel_kms, "vrel_kms") + ",\"primary\":" + std::to_string(objects[ap.primary]->number()) +
              ",\"miss_rtn_km\":[" + fm.real(ap.miss_rtn_km[0], "r_km") + "," + fm.real(ap.miss_rtn_km[1], "t_km") +
              "," + fm.real(ap.miss_rtn_km[2], "n_km") + "]";
      // JSON has no NaN or infinity, so a probability that is not finite is written as null.
      if (with_pc) text += ",\"pc\":" + (std::isfinite(ap.pc) ? fm.real(ap.pc, "pc") : std::string("null"));
      text += "}\n";
    }
    if (a.stats) text += stats_json(r.stats, fm);
    cx.sink.write(text);
  } else {
    // The order here must match the cells of each Row below; pc comes last in both, under the same
    // condition.
    Columns columns{{"object1", "object", "", false},
                    {"object2", "object", "", false},
                    {"tca", "TCA (UTC)", "", true},
                    {"miss_km", "miss", "km", false},
                    {"vrel_kms", "relative speed", "km/s", false},
                    {"primary", "primary", "", false},
                    {"r_km", "miss R", "km", false},
                    {"t_km", "miss T", "km", false},
                    {"n_km", "miss N", "km", false}};
    if (with_pc) columns.push_back({"pc", "probability", "", false});
    std::vector<Row> rows;
    for (const CloseApproach& ap : r.approaches) {
      Row row{static_cast<long long>(ap.number1), static_cast<long long>(ap.number2), ap.tca.iso_utc(6), ap.miss_km,
              ap.vrel_kms, static_cast<long long>(objects[ap.primary]->number()), ap.miss_rtn_km[0],
              ap.miss_rtn_km[1], ap.miss_rtn_km[2]};
      // A row needs a number in this column, so -1, which no probability can be, marks one that is
      // not finite.
      if (with_pc) row.push_back(std::isfinite(ap.pc) ? ap.pc : -1.0L);
      rows.push_back(std::move(row));
    }
    cx.emit("close approaches below " + fm.real(o.threshold_km, "threshold") + " km", columns, rows, false);
  }
  // The JSON branch has already added the counts as its last record. Here they are kept out of the
  // main output, so that it holds nothing but rows or messages.
  if (a.stats && fm.format() != Format::Json) {
    // Beside rows or messages the counts go to standard error.
    std::string s = stats_json(r.stats, fm);
    std::fputs(s.c_str(), stderr);
  }
  // Comes last, so the held failures are written after the results. The status is 3 if a set was
  // bad or an object failed, otherwise 0.
  cx.status = run.report();
}

}  // namespace

void add_conjunctions_command(CLI::App& app, Common& common, Action& action) {
  auto* sub = app.add_subcommand(
      "conjunctions",
      "the close approaches of a catalogue's objects over a span (all on all, or of primaries against all)");
  // The options write into these fields during parsing, after this function has returned. Shared
  // ownership, also held by the callback and the action, keeps them alive until the run.
  auto a = std::make_shared<ConjunctionArgs>();
  sub->add_option("--tle", a->tle, "the catalogue: two-line sets ('-' standard input), by SGP4/SDP4")
      ->type_name("FILE")
      ->required();
  sub->add_flag("--omm", a->omm, "the catalogue is OMM (CSV, JSON, XML or KVN) instead of two-line sets");
  sub->add_option("--primary", a->primary, "only the pairs of these objects (catalogue numbers) with the others")
      ->type_name("ID,...");
  sub->add_option("--span", a->span, "the span, s")->type_name("S")->required();
  sub->add_option("--threshold", a->threshold, "report approaches closer than this, km")->type_name("KM")->required();
  sub->add_option("--from", a->from, "the span's start (default: the catalogue's latest epoch)")->type_name("T");
  // default_str only sets the text shown in the help; the value used is the initializer in
  // ConjunctionArgs. The two must be changed together, as for --precision and --step.
  sub->add_option("--hbr", a->hbr, "hard-body radius of the probability, m")->type_name("M")->default_str("20");
  sub->add_option("--sigmas", a->sigmas,
                  "position standard deviations R,T,N (m) of every object at the TCA: the probability of collision "
                  "of each approach")
      ->type_name("R,T,N");
  sub->add_flag("--sigmas-at-epoch", a->sigmas_at_epoch,
                "the --sigmas are at each set's epoch, carried to the TCA through SGP4 (uncorrelated, they grow "
                "along the track by tens of km a day)");
  sub->add_option("--precision", a->precision,
                  "the arithmetic of the search's samples: extended (80 bits) or double (the double lane, several "
                  "times faster; the approaches are refined in 80 bits either way)")
      ->check(CLI::IsMember({"extended", "double"}))
      ->default_str("extended");
  sub->add_option("--step", a->step, "the time search's step, s (1 to 600)")->type_name("S")->default_str("45");
  sub->add_flag("--stats", a->stats,
                "the counts of the sieve's stages: a last JSON record with --format json, else on standard error");
  add_common(sub, common, OUTPUT | CDM | MOMENTS | THREADS | PROGRESS);
  sub->callback([&action, a] { action = [a](Context& cx) { run_conjunctions(cx, *a); }; });
}

}  // namespace satastro::cli
