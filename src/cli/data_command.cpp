// data update: the IERS finals2000A file and the leap-second file fetched
// into the data directory, each checked by its reader before it replaces
// the old copy; data status: the files in use, their span and age.
#include "data_command.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <satastro/data_update.h>
#include <satastro/time.h>

namespace satastro::cli {

namespace {

// Reports on the data directory through two subcommands, each of which emits a table with one row
// per file. The update path hands the URLs and the timeout to the library's update_data and turns
// its per-file results into rows, error lines and an exit status; the status path only lists what
// data_status finds. Their callbacks just store an action, which does the work when it is run with
// a Context.
struct DataArgs {
  std::string eop_url, leap_seconds_url, timeout = "30";
};

// Keeps the first ten characters of the ISO text, the calendar day: MJD 51544 gives 2000-01-01.
std::string date_of(long double mjd) { return Time::from_mjd(mjd, Scale::UTC).iso_utc(0).substr(0, 10); }

void run_update(Context& cx, const DataArgs& a) {
  DataUpdateOptions o;
  // Both URLs stay empty unless their option was given; no default is filled in here.
  o.eop_url = a.eop_url;
  o.leap_seconds_url = a.leap_seconds_url;
  const long double t = parse_real(a.timeout, "--timeout");
  if (!(t >= 1.0L && t <= 86400.0L)) throw BadInput("--timeout", "'" + a.timeout + "' is not a number of seconds in 1 to 86400");
  // The cast drops the fraction, so 2.7 waits 2 s. The lower bound of 1 keeps the result from
  // becoming 0.
  o.timeout_s = static_cast<long>(t);
  const std::vector<DataFileUpdate> done = for_argument("data update", [&] { return update_data(o); });
  const Columns columns = {{"file", "file", "", true}, {"updated", "updated", ""}, {"path", "path", "", true},
                           {"url", "URL", "", true}, {"message", "message", "", true}};
  std::vector<Row> rows;
  bool failed = false;
  // A file that failed still gets its row, and the loop goes on to the next. Its message also goes
  // to standard error, where it is seen even if the table is redirected.
  for (const DataFileUpdate& u : done) {
    rows.push_back({u.name, u.updated, u.path, u.url, u.message});
    if (!u.updated) {
      failed = true;
      std::fprintf(stderr, "satastro: data update: %s: %s\n", u.name.c_str(), u.message.c_str());
    }
  }
  // The directory is the first path up to its last slash: /a/b/file gives /a/b. The test for an
  // empty list is needed because front() must not be called on one.
  cx.emit("Data update into " + (done.empty() ? std::string() : done.front().path.substr(0, done.front().path.rfind('/'))),
          columns, rows, true);
  // Set after the table is written, so a partial update is still shown in full.
  if (failed) cx.status = 3;
}

// A missing or unreadable file shows up only in its row; the exit status is left as it is.
void run_status(Context& cx) {
  const std::string dir = data_directory();
  const std::vector<DataFileStatus> files = data_status(dir);
  const Columns columns = {{"file", "file", "", true},       {"present", "present", ""},
                           {"readable", "readable", ""},     {"first", "first day", "", true},
                           {"last", "last day", "", true},   {"observed_to", "observed to", "", true},
                           {"expires", "expires", "", true}, {"age_days", "age", "d"},
                           {"path", "path", "", true},       {"error", "error", "", true}};
  std::vector<Row> rows;
  for (const DataFileStatus& f : files) {
    // Only the Earth orientation file has a last observed day and only the other has an expiry, so
    // each shows "-" in the other's column. Dates are taken only from a file that could be read.
    const bool eop = f.name == EOP_FILE_NAME;
    // The cells follow the order of columns. The age is rounded to a tenth of a day, so 12.34
    // becomes 12.3; an absent file shows 0, which the present column tells apart from a new one.
    rows.push_back({f.name, f.present, f.readable, f.readable ? date_of(f.first_mjd) : std::string("-"),
                    f.readable ? date_of(f.last_mjd) : std::string("-"),
                    f.readable && eop ? date_of(f.last_observed_mjd) : std::string("-"),
                    f.readable && !eop ? date_of(f.expiry_mjd) : std::string("-"),
                    f.present ? std::round(f.age_days * 10.0L) / 10.0L : 0.0L, f.path,
                    f.error.empty() ? std::string("-") : f.error});
  }
  cx.emit("Data directory " + (dir.empty() ? std::string("(none: set SATASTRO_DATA_DIR)") : dir) +
              "; in use by default: its finals2000A.all for UT1 and the pole (--eop none: UT1 = UTC), the "
              "latest-expiring of its leap-seconds.list, $SATASTRO_LEAP_SECONDS and the system's",
          columns, rows, true);
}

}  // namespace

void add_data_command(CLI::App& app, Common& common, Action& action) {
  auto* data = app.add_subcommand("data", "the Earth orientation and leap-second files of the data directory "
                                          "($SATASTRO_DATA_DIR, else $XDG_DATA_HOME/satastro)");
  // Exactly one of update and status must follow, so data alone is refused while parsing.
  data->require_subcommand(1);
  // Shared with the callback and the action, since the options fill it only after this function
  // has returned.
  auto a = std::make_shared<DataArgs>();
  auto* update = data->add_subcommand(
      "update", "download finals2000A (IERS) and leap-seconds.list (IETF), check them and replace the old copies");
  update->add_option("--eop-url", a->eop_url,
                     "where finals2000A comes from (default $SATASTRO_EOP_URL, else "
                     "https://datacenter.iers.org/data/9/finals2000A.all)")
      ->type_name("URL");
  update->add_option("--leap-seconds-url", a->leap_seconds_url,
                     "where the leap-second file comes from (default $SATASTRO_LEAP_SECONDS_URL, else "
                     "https://www.ietf.org/timezones/data/leap-seconds.list)")
      ->type_name("URL");
  update->add_option("--timeout", a->timeout, "seconds to wait for a connection or a stalled transfer (default 30)")
      ->type_name("SECONDS");
  add_common(update, common, OUTPUT);
  update->callback([&action, a] { action = [a](Context& cx) { run_update(cx, *a); }; });
  auto* status = data->add_subcommand("status", "the files of the data directory: their span and age");
  add_common(status, common, OUTPUT);
  status->callback([&action] { action = [](Context& cx) { run_status(cx); }; });
}

}  // namespace satastro::cli
