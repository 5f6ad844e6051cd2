/// \file
/// The 1976 IAU precession (Lieske) between two epochs and the 1980 IAU
/// nutation matrix.
///
/// Moments are MJD values in dynamical time (TT or TDB). Matrices act on
/// column vectors (target = M * source).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

/// The precession angles zeta, theta and z from one epoch to another.
///
/// Given:
///  - EPOCH: the starting epoch, MJD (days), TT or TDB.
///  - TMJD: the final moment, MJD, the same scale.
///
/// Returned:
///  - DZITA0, TETA, ZET: zeta, theta and z, arcseconds, from the mean
///    equator and equinox of EPOCH to those of TMJD.
///
/// Notes:
///  - Polynomials in the Julian centuries of EPOCH from J2000.0 and of the
///    interval TMJD - EPOCH. EPOCH = TMJD gives three zeros.
void CLCPRECANGLES(long double EPOCH, long double TMJD, long double& DZITA0, long double& TETA,
                   long double& ZET);

/// The precession matrix from the mean system of one epoch to that of
/// another.
///
/// Given:
///  - EPOCH: the starting epoch, MJD (days), TT or TDB.
///  - TMJD: the final moment, MJD, the same scale.
///
/// Returned:
///  - PRECMATR: R3(-z) R2(theta) R3(-zeta), from the mean frame of EPOCH to
///    the mean frame of TMJD.
///
/// Notes:
///  - Calls CLCPRECANGLES. The transpose is the way back.
void CLCPRECMATR(long double EPOCH, long double TMJD, TMATR33& PRECMATR);

/// The nutation matrix from the mean to the true system of date.
///
/// Given:
///  - TMJD: the moment (not used).
///  - DELTAPSI, DELTAEPS: the nutation in longitude and obliquity, rad (from
///    CLCNUT).
///  - EPSMEAN: the mean obliquity, rad (from TOGETEPSMEAN), for the same
///    moment.
///
/// Returned:
///  - MATRNUT: R1(-(eps + DELTAEPS)) R3(-DELTAPSI) R1(eps), eps = EPSMEAN.
///
/// Notes:
///  - Evaluates no series: the caller supplies the angles.
void CLCNUTMATR(long double TMJD, long double DELTAPSI, long double DELTAEPS, long double EPSMEAN,
                TMATR33& MATRNUT);

}  // namespace satastro
