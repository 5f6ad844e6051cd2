// Inputs that several sections of the listing compute alike: the time
// scales of a civil moment, a state from example elements, condition
// vectors of either kind, and the rounding of a table's moment column.
// Nothing here writes to the listing.
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// A moment in the four scales of the listing, all MJD (days) except DT.
struct TMOMENTS {
  long double UTC = 0.0L;  // coordinated universal time
  long double TT = 0.0L;   // terrestrial time
  long double DT = 0.0L;   // TT - UTC, days
  long double TDB = 0.0L;  // barycentric dynamical time
};

// The moment UTC (MJD) taken to TT (TRANSUTCTOTDT) and on to TDB
// (TRANSTDTTOTDB).
TMOMENTS MOMENTSOFUTC(long double UTC);

// The civil moment (Moscow decree winter time, as FROMDATETOMJD takes it)
// in the four scales: MOMENTSOFUTC of its MJD.
TMOMENTS CIVILMOMENT(int ND, int NM, int NY, int KH, int KM, long double SEC);

// Keplerian elements of an example orbit: the orbital period in seconds
// (which gives the semi-major axis), the eccentricity and the angles in
// degrees.
struct TEXAMPLEORBIT {
  long double PERIOD, ECCEN, INCLIN, NODE, ARGPER, MANOM;
};

// Position VECR (km) and velocity VECV (km/s) of the example orbit X in the
// frame its elements refer to: FROMKEPLERTOCART with the semi-major axis
// FROMPERIODTOA(X.PERIOD).
void STATEFROMELEMENTS(const TEXAMPLEORBIT& X, TVECT3& VECR, TVECT3& VECV);

// The number of example orbits of chapter 11.
inline constexpr int NUMEXAMPLES110 = 2;

// The state of example orbit NEXAMPLE of chapter 11 (2, or else 1): a
// nearly equatorial near-geostationary orbit and an eccentric inclined one.
void TOGETEXAMPLESTATE110(int NEXAMPLE, TVECT3& VECR, TVECT3& VECV);

// A condition vector: range (km), speed (km/s) and four angles (radians).
struct TCONDVECT {
  long double DIST = 0.0L, VELT = 0.0L, THET = 0.0L, INCL = 0.0L, NODE = 0.0L, ARGU = 0.0L;
};

// The meridian (MERIDIAN true, CARTTOCONZ) or equator (CARTTOCOND)
// condition vector of the state (R, V).
void TOCONDVECT(bool MERIDIAN, const TVECT3& R, const TVECT3& V, TCONDVECT& C);

// The state of the meridian (CONZTOCART) or equator (CONDTOCART) condition
// vector C.
void FROMCONDVECT(bool MERIDIAN, const TCONDVECT& C, TVECT3& R, TVECT3& V);

// The nearest integer to X, halves away from zero; 0 outside the 64-bit
// range and for NaN (no table of the listing counts that far).
long long ROUNDED(long double X);

}  // namespace satastro
