// Chapter 6 of the worked-example listing: the frame transformation
// matrices (sections 6.1 to 6.5), and the block its sections 6.4 and 6.5
// share.
#pragma once

namespace satastro {

void FORJOB060();

// Time block of a moment with sidereal times, twelve lines: the UTC moment
// [19:8], UT1 - UTC DELUT in seconds [14:3], the TT and TDB moments [19:8],
// and the mean and true sidereal times GMST and GAST in radians [19:12].
void WRITESIDEREALMOMENT(long double UTC, long double DELUT, long double TDT, long double TEPH,
                         long double GMST, long double GAST);

}  // namespace satastro
