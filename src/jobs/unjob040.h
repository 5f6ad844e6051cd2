// Chapter 4 of the worked-example listing: precession, obliquity, the
// fundamental arguments and nutation (sections 4.1 to 4.6), and the blocks
// its sections share.
#pragma once

namespace satastro {

void FORJOB040();

// Time block of a UTC moment, eight lines: the UTC moment TMJD, the TT moment
// TDT, TT - UTC (DT in days) in seconds, the TDB moment TDB and TDB - TT in
// seconds.
void WRITETDBMOMENT(long double TMJD, long double TDT, long double DT, long double TDB);

// Input line of a TDB moment: "  " [T 19:8] "  TDB moment in modified julian day".
void WRITETDBINPUT(long double T);

// Nutation lines, three: a heading, then the nutation in longitude X and in
// obliquity Y, each in radians [19:15] and in arcseconds [19:5].
void WRITENUTATION(long double X, long double Y);

}  // namespace satastro
