// Chapter 7 of the worked-example listing: positions of the Moon and the Sun
// (sections 7.1 to 7.6), and the moment and blocks its sections share.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

void FORJOB070();

// The moment of every section of the chapter, 17 June 2019, 5:45:00 Moscow
// decree winter time, as MJD in UTC, TT and TDB.
void CHAPTER7MOMENT(long double& UTC, long double& TDT, long double& TDB);

// Time block, six lines: the moment in UTC, TT and TDB as [X 19:8].
void WRITEMOMENTS(long double UTC, long double TDT, long double TDB);

// Ecliptic block, four lines: the title naming BODY ("Moon" or "Sun"), the
// longitude AL and latitude AB in radians [19:9] and degrees [19:6], and the
// range AR * K in km [19:3] (K = 1 for km, 149597870.691 for au).
void WRITEECLIPTIC(const char* BODY, long double AL, long double AB, long double AR, long double K);

// Rectangular block, three lines: X[1], X[2], X[3] in km as [19:3].
void WRITERECT(const TVECT3& X);

}  // namespace satastro
