// Chapter 5 of the worked-example listing: sidereal time and the Earth
// rotation matrix (sections 5.3 to 5.5), and the blocks its sections share.
#pragma once

namespace satastro {

void FORJOB050();

// Input block, nine lines: the civil date (Moscow decree winter time) and
// the universal time correction UT1 - UTC DUT in seconds [14:3].
void WRITEDATEANDDUT(int ND, int NM, int NY, int KH, int KM, long double SEC, long double DUT);

// Output block, ten lines: the UTC and TT moments [19:8], the mean obliquity
// EP and the nutation in longitude DP in arcseconds [19:3], and the mean
// and true sidereal times GMST and GAST in radians [19:12].
void WRITESIDEREAL(long double UTC, long double TDT, long double EP, long double DP, long double GMST,
                   long double GAST);

}  // namespace satastro
