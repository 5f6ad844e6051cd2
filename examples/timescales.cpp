// Time scales and sidereal time of a civil moment.
//
// A civil moment is given in Moscow decree winter time (UTC + 3 h, all the
// year round); FROMDATETOMJD turns it into a UTC Modified Julian Date, from
// which TT and TDB follow. Sidereal time takes the UTC moment and UT1 - UTC.
#include <cstdio>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // 15 November 2003, 18:35:00 Moscow decree winter time = 15:35:00 UTC.
  const int DAY = 15, MONTH = 11, YEAR = 2003, HOUR = 18, MINUTE = 35;
  const long double SECOND = 0.0L;
  const long double DUT = 0.0L;  // UT1 - UTC, seconds

  const long double UTC = FROMDATETOMJD(DAY, MONTH, YEAR, HOUR, MINUTE, SECOND);
  long double TT = 0.0L, TT_UTC = 0.0L, TDB = 0.0L;
  TRANSUTCTOTDT(UTC, TT, TT_UTC);  // TT_UTC in days
  TRANSTDTTOTDB(TT, TDB);
  const long double GMST = TOGETGMSTIME(UTC, DUT);  // radians, [0, 2 pi)
  const long double GAST = TOGETGASTIME(UTC, DUT);  // radians

  // And back: the civil date of the UTC moment.
  int D = 0, M = 0, Y = 0, H = 0, MIN = 0;
  long double S = 0.0L;
  TRANSMJDTODATE(UTC, D, M, Y, H, MIN, S);

  std::printf("satastro %s\n", VERSION);
  std::printf("civil moment (UTC+3h):  %02d.%02d.%04d %02d:%02d:%06.3Lf\n", DAY, MONTH, YEAR, HOUR,
              MINUTE, SECOND);
  std::printf("UTC, MJD:               %.8Lf\n", UTC);
  std::printf("TT, MJD:                %.8Lf\n", TT);
  std::printf("TT - UTC, s:            %.3Lf\n", TT_UTC * 86400.0L);
  std::printf("TDB, MJD:               %.8Lf\n", TDB);
  std::printf("TDB - TT, s:            %.6Lf\n", (TDB - TT) * 86400.0L);
  std::printf("GMST, rad:              %.12Lf\n", GMST);
  std::printf("GMST, h:                %.9Lf\n", GMST * 12.0L / PI);
  std::printf("GAST, rad:              %.12Lf\n", GAST);
  std::printf("civil moment from MJD:  %02d.%02d.%04d %02d:%02d:%06.3Lf\n", D, M, Y, H, MIN, S);
  return 0;
}
