/*
 * Computes the obliquity once, in radians, and prints that one value in three units.
 */
#include "unjob043.h"

#include <satastro/uncontyp.h>
#include <satastro/unfornut.h>
#include "unjoblst.h"
#include "unjobwrt.h"

namespace satastro {

// The mean obliquity of the ecliptic at MJD 59000.5 (TDB).
void FORJOB043() {
  const long double T = 59000.5L;
  const long double E = TOGETEPSMEAN(T);
  EMPTYLINE();
  LINE().T("  4.3  Obliquity");
  LINE().T("  InPut");
  WRITETDBINPUT(T);
  LINE().T("  OutPut");
  // Degrees and arcseconds are scaled from E only while printing: about 0.409 rad gives about
  // 23.44 degrees.
  LINE().T("  ").R(E, 19, 15).T("  obliquity in radian");
  LINE().T("  ").R(E * RADGRA, 19, 10).T("  obliquity in degree");
  LINE().T("  ").R(E * RADSEC, 19, 5).T("  obliquity in second of arc");
}

}  // namespace satastro
