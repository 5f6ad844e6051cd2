// The 1976 IAU precession (Lieske) between two epochs and the 1980 IAU
// nutation matrix. Moments are MJD values in dynamical time (TT or TDB).
// Matrices act on column vectors (target = M * source).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

// The precession angles zeta (DZITA0), theta (TETA) and z (ZET), in
// arcseconds, from the mean equator and equinox of EPOCH to those of TMJD.
// EPOCH = TMJD gives three zeros.
void CLCPRECANGLES(long double EPOCH, long double TMJD, long double& DZITA0, long double& TETA,
                   long double& ZET);

// The precession matrix R3(-z) R2(theta) R3(-zeta) from the mean frame of
// EPOCH to the mean frame of TMJD.
void CLCPRECMATR(long double EPOCH, long double TMJD, TMATR33& PRECMATR);

// The nutation matrix R1(-(eps + DELTAEPS)) R3(-DELTAPSI) R1(eps), with
// eps = EPSMEAN, from the mean to the true frame of date. DELTAPSI, DELTAEPS
// and EPSMEAN are radians (from CLCNUT and TOGETEPSMEAN for one moment);
// TMJD is not used.
void CLCNUTMATR(long double TMJD, long double DELTAPSI, long double DELTAEPS, long double EPSMEAN,
                TMATR33& MATRNUT);

}  // namespace satastro
