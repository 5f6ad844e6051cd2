// Time scales and sidereal time of a UTC moment, with the typed API.
//
// A Time holds one moment in UTC, TT and TDB at once; TT - UTC comes from
// the complete table of leap seconds. Sidereal time takes the UTC moment and
// UT1 - UTC.
#include <cstdio>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // 15 November 2003, 15:35:00 UTC.
  const Time t = Time::parse("2003-11-15T15:35:00Z");
  const long double DUT = 0.0L;  // UT1 - UTC, seconds

  const long double UTC = t.mjd(Scale::UTC), TT = t.mjd(Scale::TT), TDB = t.mjd(Scale::TDB);
  const long double GMST = gmst(t, DUT);  // radians, [0, 2 pi)
  const long double GAST = gast(t, DUT);  // radians

  std::printf("satastro %s\n", VERSION);
  std::printf("UTC:                    %s\n", t.iso_utc(3).c_str());
  std::printf("UTC, MJD:               %.8Lf\n", UTC);
  std::printf("TT, MJD:                %.8Lf\n", TT);
  std::printf("TT - UTC, s:            %.3Lf\n", t.tt_minus_utc());
  std::printf("TDB, MJD:               %.8Lf\n", TDB);
  std::printf("TDB - TT, s:            %.6Lf\n", (TDB - TT) * 86400.0L);
  std::printf("GMST, rad:              %.12Lf\n", GMST);
  std::printf("GMST, h:                %.9Lf\n", GMST * 12.0L / PI);
  std::printf("GAST, rad:              %.12Lf\n", GAST);
  std::printf("TT as text:             %s\n", t.iso(Scale::TT, 3).c_str());
  std::printf("leap seconds: %s, expires MJD %.0Lf\n", t.table()->source().c_str(), t.table()->expiry_mjd());

  // The same moment from UTC fields (UTC itself, not a civil time), and one
  // from an MJD in TT; uniform (TT) seconds added and between two moments.
  const Time u = Time::from_utc(2003, 11, 15, 15, 35, 0.0L);
  const Time v = Time::from_mjd(52958.65004843L, Scale::TT);
  const Time w = t.plus_seconds(90.0L);
  std::printf("from fields: %s, same moment: %s\n", u.iso_utc(6).c_str(), u.mjd(Scale::UTC) == UTC ? "yes" : "no");
  std::printf("from TT MJD: %s\n", v.iso_utc(3).c_str());
  std::printf("90 s later:  %s, %.3Lf s since\n", w.iso_utc(3).c_str(), w.seconds_since(t));
  return 0;
}
