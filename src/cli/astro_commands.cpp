// time, sun, moon, frame: one moment in, one record out.
#include "astro_commands.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <satastro/astro.h>

#include "look_command.h"

namespace satastro::cli {

namespace {

constexpr long double PI = 3.141592653589793238462643383279502884L;
// Radians times DEG gives degrees; the library's angles used below are radians.
constexpr long double DEG = 180.0L / PI;

const char* const MOMENT_HELP = "the moment: ISO 8601 (2026-12-25T00:00:00Z) in UTC unless --scale, or an MJD with --mjd";

// ISO decimals of the second that go with the significant digits asked for.
int iso_decimals(const Common& c) { return std::max(3, c.digits - 10); }

std::string date_of_mjd(long double mjd) {
  const Time t = Time::from_mjd(mjd, Scale::UTC, LeapSecondTable::builtin());
  return t.iso_utc(0).substr(0, 10);
}

// Converts the moment, takes UT1 - UTC from the EOP table or --ut1, and derives both sidereal
// times from it before anything is written, so an error in any of them leaves no partial record.
void run_time(Context& cx, const std::string& moment, const EopArgs& eop_args) {
  const Common& c = cx.common;
  const Time t = parse_moment(moment, c, "MOMENT");
  // At the default 12 digits this is max(3, 12 - 10) = 3 decimals; 21 digits give 11.
  const int d = iso_decimals(c);
  const auto eop = read_eop(eop_args, c);
  // Without a table the pole is 0 and UT1 - UTC comes from --ut1, which Common::check() must have
  // converted by then.
  const EopValues ev = eop ? for_argument("--eop", [&] { return eop->at(t); }) : EopValues{c.ut1_minus_utc, 0.0L, 0.0L};
  const long double gm = for_argument("--ut1", [&] { return gmst(t, ev.ut1_minus_utc_s); });
  const long double ga = for_argument("--ut1", [&] { return gast(t, ev.ut1_minus_utc_s); });
  const auto& table = *t.table();
  const Columns columns = {
      {"utc", "UTC", ""},
      {"tt", "TT", ""},
      {"tdb", "TDB", ""},
      {"mjd_utc", "MJD UTC", "d"},
      {"mjd_tt", "MJD TT", "d"},
      {"mjd_tdb", "MJD TDB", "d"},
      {"tt_minus_utc_s", "TT - UTC", "s"},
      {"ut1_minus_utc_s", "UT1 - UTC", "s"},
      {"gmst_deg", "GMST", "deg"},
      {"gmst_h", "GMST", "h"},
      {"gast_deg", "GAST", "deg"},
      {"gast_h", "GAST", "h"},
      {"leap_second", "in leap second", ""},
      {"leap_seconds_source", "leap seconds", ""},
      {"leap_seconds_expiry", "table expires", ""},
      {"past_expiry", "past expiry", ""},
  };
  // Cells pair with columns by position, so a column added above needs its cell at the same place
  // here. Sidereal time turns 360 deg in 24 h, hence the 15: 90 deg is 6 h.
  Row row = {
      t.iso_utc(d),        t.iso(Scale::TT, d),   t.iso(Scale::TDB, d),  t.mjd(Scale::UTC),
      t.mjd(Scale::TT),    t.mjd(Scale::TDB),     t.tt_minus_utc(),      ev.ut1_minus_utc_s,
      gm * DEG,            gm * DEG / 15.0L,      ga * DEG,              ga * DEG / 15.0L,
      t.in_leap_second(),  table.source(),        date_of_mjd(table.expiry_mjd()), t.past_expiry(),
  };
  // A copy, as columns is const; the EOP entries below go onto all and row in the same order.
  Columns all = columns;
  if (eop) {
    // The pole and the table, with --eop only (the record without it is as it was).
    all.push_back({"x_pole_arcsec", "pole x", "arcsec"});
    all.push_back({"y_pole_arcsec", "pole y", "arcsec"});
    all.push_back({"eop_source", "EOP table", ""});
    all.push_back({"eop_held", "EOP held", ""});
    row.push_back(ev.x_pole_arcsec);
    row.push_back(ev.y_pole_arcsec);
    row.push_back(eop->source());
    row.push_back(ev.held);
  }
  cx.emit("", all, {row}, true);
  // Reads eop, so it depends on held being false whenever there is no table.
  if (ev.held) {
    // Flushed first so that the record, buffered in stdio, comes before the warning when both
    // reach one terminal.
    std::fflush(cx.sink.stream());
    std::fprintf(stderr, "satastro: warning: %s is outside %s: its end values held (--eop-hold)\n",
                 t.iso_utc(0).c_str(), eop->source().c_str());
  }
}

// Serves both bodies: moon picks the function and low is handed to each call. The position is
// computed twice, in the mean frame for RA/Dec of date and in the fixed frame for J2000 RA/Dec and
// x, y, z.
void run_body(Context& cx, const std::string& moment, bool moon, bool low) {
  const Time t = parse_moment(moment, cx.common, "MOMENT");
  const Ecliptic ecl = moon ? moon_ecliptic(t, low) : sun_ecliptic(t, low);
  const Vec3 mean = moon ? moon_position(t, low, Frame::Mean) : sun_position(t, low, Frame::Mean);
  const Vec3 fixed = moon ? moon_position(t, low, Frame::Fixed) : sun_position(t, low, Frame::Fixed);
  const RaDec of_date = ra_dec(mean);
  const RaDec j2000 = ra_dec(fixed);
  const Columns columns = {
      {"utc", "UTC", ""},
      {"longitude_deg", "ecliptic longitude (of date)", "deg"},
      {"latitude_deg", "ecliptic latitude (of date)", "deg"},
      {"distance_km", "distance", "km"},
      {"ra_mean_deg", "RA (mean equator of date)", "deg"},
      {"dec_mean_deg", "Dec (mean equator of date)", "deg"},
      {"ra_j2000_deg", "RA (J2000)", "deg"},
      {"dec_j2000_deg", "Dec (J2000)", "deg"},
      {"x_km", "x (J2000)", "km"},
      {"y_km", "y (J2000)", "km"},
      {"z_km", "z (J2000)", "km"},
  };
  const Row row = {t.iso_utc(iso_decimals(cx.common)),
                   ecl.longitude_rad * DEG,
                   ecl.latitude_rad * DEG,
                   ecl.distance_km,
                   of_date.ra_rad * DEG,
                   of_date.dec_rad * DEG,
                   j2000.ra_rad * DEG,
                   j2000.dec_rad * DEG,
                   fixed[0],
                   fixed[1],
                   fixed[2]};
  const std::string title = std::string(moon ? "The Moon" : "The Sun") + ", geocentric" +
                            (low ? ", low-accuracy formulas" : "") + "; J2000: mean equator and equinox of J2000.0";
  cx.emit(title, columns, {row}, true);
}

// Resolves both frame names and the moment before reading any EOP table, then appends the matrix
// and, when given, the vector pair to one record whose columns vary with the arguments.
void run_frame(Context& cx, const std::string& moment, const std::string& from_name, const std::string& to_name,
               const std::string& vector, const EopArgs& eop_args) {
  const Common& c = cx.common;
  const Frame from = for_argument("--from", [&] { return frame_from_name(from_name); });
  const Frame to = for_argument("--to", [&] { return frame_from_name(to_name); });
  const Time t = parse_moment(moment, c, "MOMENT");
  std::vector<long double> v;
  // An empty v means no vector was asked for, which the later v.empty() test relies on; a given
  // text must hold exactly three reals.
  if (!vector.empty()) v = parse_reals(vector, 3, "x,y,z", "--vector");
  const auto eop = read_eop(eop_args, c);
  // frame_matrix has two forms: one takes the whole EOP table, the other just UT1 - UTC from
  // --ut1.
  const Mat33 m = eop ? for_argument("--eop", [&] { return frame_matrix(from, to, t, *eop); })
                      : for_argument("--ut1", [&] { return frame_matrix(from, to, t, c.ut1_minus_utc); });
  Columns columns = {{"utc", "UTC", ""}, {"from", "from", ""}, {"to", "to", ""}};
  Row row = {t.iso_utc(iso_decimals(c)), std::string(frame_name(from)), std::string(frame_name(to))};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Row first, then column, counted from 1: i = 0, j = 2 gives key m13 and label M13.
      const std::string ij = std::to_string(i + 1) + std::to_string(j + 1);
      columns.push_back({"m" + ij, "M" + ij, ""});
      row.push_back(m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    }
  }
  if (!v.empty()) {
    const Vec3 in = {v[0], v[1], v[2]};
    const Vec3 out = apply(m, in);
    const char* axes[] = {"x", "y", "z"};
    for (std::size_t k = 0; k < 3; ++k) {
      columns.push_back({std::string(axes[k]) + "_from", std::string(axes[k]) + " (" + frame_name(from) + ")", ""});
      row.push_back(in[k]);
    }
    // A second loop, so that all three source components precede the target ones in the record.
    for (std::size_t k = 0; k < 3; ++k) {
      columns.push_back({std::string(axes[k]) + "_to", std::string(axes[k]) + " (" + frame_name(to) + ")", ""});
      row.push_back(out[k]);
    }
  }
  cx.emit(std::string("Rotation from the ") + frame_name(from) + " to the " + frame_name(to) +
              " system: target = M * source",
          columns, {row}, true);
}

}  // namespace

// Registers the subcommands. Parsing fills the bound variables, then the chosen subcommand's
// callback stores its work in action, to be run later with a Context. The argument variables are
// shared pointers because CLI11 keeps references to them after this function returns; action and
// common are held by reference and must outlive the parse.
void add_astro_commands(CLI::App& app, Common& common, Action& action) {
  {
    auto* sub = app.add_subcommand("time", "the moment in UTC, TT and TDB, TT - UTC, sidereal time, the leap-second table");
    auto moment = std::make_shared<std::string>();
    auto eop = std::make_shared<EopArgs>();
    sub->add_option("MOMENT", *moment, MOMENT_HELP)->required();
    add_eop_options(sub, *eop);
    add_common(sub, common, OUTPUT | MOMENTS | UT1);
    // The outer lambda uses action during the parse; the inner one holds copies of the pointers,
    // so the arguments stay alive until the work runs.
    sub->callback([&action, moment, eop] {
      action = [moment, eop](Context& cx) { run_time(cx, *moment, *eop); };
    });
  }
  // One pass for each body, sun first; moment and low are created anew in each pass, so the two
  // subcommands share no storage.
  for (const bool moon : {false, true}) {
    auto* sub = app.add_subcommand(moon ? "moon" : "sun",
                                   std::string("the geocentric ") + (moon ? "Moon" : "Sun") +
                                       ": ecliptic coordinates of date, RA/Dec of date and J2000, x, y, z (J2000)");
    auto moment = std::make_shared<std::string>();
    auto low = std::make_shared<bool>(false);
    sub->add_option("MOMENT", *moment, MOMENT_HELP)->required();
    sub->add_flag("--low", *low, "the low-accuracy formulas");
    // No UT1 group: run_body uses no UT1 - UTC.
    add_common(sub, common, OUTPUT | MOMENTS);
    sub->callback([&action, moment, low, moon] {
      action = [moment, low, moon](Context& cx) { run_body(cx, *moment, moon, *low); };
    });
  }
  {
    auto* sub = app.add_subcommand("frame", "the rotation matrix between two frames: fixed (J2000), mean, true, terrestrial, TEME, ITRF, or GCRS, CIRS, TIRS, ITRS, EME2000 (IAU 2006/2000A)");
    struct Args {
      std::string moment, from, to, vector;
      EopArgs eop;
    };
    // One shared object holds every bound field, so capturing a alone keeps them all alive for the
    // stored action.
    auto a = std::make_shared<Args>();
    sub->add_option("MOMENT", a->moment, MOMENT_HELP)->required();
    sub->add_option("--from", a->from, "source system: fixed (j2000), mean, true, terrestrial (earth), teme, itrf (with --eop: polar motion), gcrs, cirs, tirs, itrs, eme2000 (with --eop: pole, dX, dY)")->required();
    sub->add_option("--to", a->to, "target system: as --from")->required();
    sub->add_option("--vector", a->vector, "a vector x,y,z in the source system (any unit) to rotate")->type_name("X,Y,Z");
    add_eop_options(sub, a->eop);
    add_common(sub, common, OUTPUT | MOMENTS | UT1);
    sub->callback([&action, a] {
      action = [a](Context& cx) { run_frame(cx, a->moment, a->from, a->to, a->vector, a->eop); };
    });
  }
}

}  // namespace satastro::cli
