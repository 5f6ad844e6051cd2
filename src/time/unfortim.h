// Time scales: UTC to Terrestrial Time (TT, named TDT here) and TT to
// Barycentric Dynamical Time (TDB). Moments are MJD values (days).
#pragma once

namespace satastro {

// TT - UTC from the tables compiled into the module:
//  - before MJD 35473 (1956 January 1): a straight line from 0 s at MJD 15020
//    (1900 January 1) to 31.34 s at 35473, continued below zero before 1900;
//  - 35473 to 37665 (1962 January 1): linear interpolation in TABLONE;
//  - from 37665 on: the TAI - UTC formulas and leap-second steps of TABL plus
//    32.184 s, each row from its start inclusive to the next row's start
//    exclusive; from MJD 56109 (2012 July 1) on, 67.184 s for every later
//    date (later leap seconds are not in the table).
// Out: TINTDT = TINUTC + DELTATA, the moment in TT; DELTATA = TT - UTC in days.
// A NaN TINUTC gives NaN in both; -inf gives -inf, +inf gives +inf.
void TRANSUTCTOTDT(long double TINUTC, long double& TINTDT, long double& DELTATA);

// TDB from TT by the periodic term of amplitude 0.001658 s in the mean
// anomaly of the Earth (the terms of a few tens of microseconds from the
// planets and the secular terms are left out).
void TRANSTDTTOTDB(long double TINTDT, long double& TINTDB);

}  // namespace satastro
