// Chapter 3 of the worked-example listing: civil date, MJD and the time
// scales TT and TDB (sections 3.1 to 3.4), and the blocks its sections share.
#pragma once

namespace satastro {

void FORJOB030();

// Civil date block, seven lines: "  Moscow decret winter time", then day,
// month, year, hour and minute as [N 10] and the seconds as [SEC 14:3],
// each after two blanks and before its label.
void WRITECIVILDATE(int ND, int NM, int NY, int KH, int KM, long double SEC);

// TT block, five lines: the UTC moment TMJD and the TT moment TDT as
// [X 19:8], and TT - UTC (DT in days) in seconds as [X 19:5].
void WRITETTMOMENT(long double TMJD, long double TDT, long double DT);

}  // namespace satastro
