// Blocks of lines shared by the orbit-prediction sections (chapter 12): a
// civil date, a Cartesian state, and a state referred to the mean equator of
// its moment.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The state (XA km, VA km/s) of the fixed system (J2000.0) at the moment TA
// (MJD, UTC), precessed to the mean equator and equinox of TA (with TA taken
// to TDB), printed as
//   "  position and velocity refer to mean equator"
//   "   " [TA 19:10] "  moment in modified julian day"
//   and the six lines of the state (WRITECARTSTATE).
void WRITEMEANEQUPOS(long double TA, TVECT3 XA, TVECT3 VA);

// Six lines: "   " [R[i] 19:3] "  x  coordinate in km" ... and
// "   " [V[i] 19:6] "  vx velocity in km/s" ...
void WRITECARTSTATE(const TVECT3& R, const TVECT3& V);

// A civil date and time (Moscow decree winter time), eight lines: HEADING,
// "  Moscow decret winter time", then "  " [field 10] "      day" and so on
// for month, year, hour and minute, and "  " [SECOND 14:3] "  second".
void WRITECIVILDATE(const char* HEADING, int NDAY, int NMONTH, int NYEAR, int NHOUR, int NMINUTE,
                    long double SECOND);

}  // namespace satastro
