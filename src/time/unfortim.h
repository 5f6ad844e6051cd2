/// \file
/// Time scales: UTC to Terrestrial Time (TT, named TDT here) and TT to
/// Barycentric Dynamical Time (TDB).
///
/// Moments are MJD values (days) in the scale that the parameter names.
#pragma once

namespace satastro {

/// TT and TT - UTC of a UTC moment, from the tables of TT - UTC compiled into
/// the module.
///
/// Given:
///  - TINUTC: the moment, MJD (days), UTC.
///
/// Returned:
///  - TINTDT: the moment in TT, MJD: TINUTC + DELTATA.
///  - DELTATA: TT - UTC, days.
///
/// Notes:
///  - Before MJD 35473 (1956 January 1): a straight line from 0 s at MJD
///    15020 (1900 January 1) to 31.34 s at 35473, continued below zero
///    before 1900.
///  - 35473 to 37665 (1962 January 1): linear interpolation in the table of
///    TT - UTC at seven dates.
///  - From 37665 on: the TAI - UTC formulas and leap-second steps plus
///    32.184 s, each row from its start inclusive to the next row's start
///    exclusive; from MJD 56109 (2012 July 1) on, 67.184 s for every later
///    date (later leap seconds are not in the table).
///  - A NaN TINUTC gives NaN in both; -inf gives -inf in both, +inf gives
///    +inf and 67.184 s.
void TRANSUTCTOTDT(long double TINUTC, long double& TINTDT, long double& DELTATA);

/// TDB of a TT moment by the main periodic term.
///
/// Given:
///  - TINTDT: the moment, MJD (days), TT.
///
/// Returned:
///  - TINTDB: the moment in TDB, MJD: TINTDT + 0.001658 s sin(G + 0.0167 sin G),
///    G = 357.528 deg + 35999.05 deg T the mean anomaly of the Earth, T in
///    Julian centuries of TT from J2000.0.
///
/// Notes:
///  - The terms of a few tens of microseconds from the planets and the
///    secular terms are left out.
///  - NaN and infinite moments give NaN.
void TRANSTDTTOTDB(long double TINTDT, long double& TINTDB);

}  // namespace satastro
