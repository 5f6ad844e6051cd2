/// \file
/// Typed astrometry: the Sun and the Moon, sidereal time, the matrices
/// between the reference systems, and spherical coordinates, at a Time.
///
/// Every routine is a thin layer over the library's routines at the
/// matching scale of the Time (UTC for the Earth's rotation with UT1 - UTC
/// given, TDB for the ephemerides and the frames), with the same bits.
/// Vectors and matrices are 0-based std::arrays.
#pragma once

#include <array>
#include <string_view>

#include <satastro/frame.h>
#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// A 3x3 matrix, 0-based: m[row][column], acting on column vectors
/// (target = m * source).
using Mat33 = std::array<std::array<long double, 3>, 3>;

/// The rotation from one reference system to another at a moment.
///
/// Given:
///  - from, to: the systems; t: the moment; ut1_minus_utc_s: UT1 - UTC, s
///    (for the terrestrial system only).
///
/// Returned:
///  - the matrix M with target = M * source.
///
/// Notes:
///  - FROMMEANTOFIXEQUM, FROMFIXTOTRUEEQUM, FROMTRUETOFIXEQUM at TDB and
///    the PTM of FROMFIXTOTERRAMWTT at UTC with the Time's TT (so the
///    Time's leap-second table), their transposes and products; from ==
///    to gives the identity. Into or out of the fixed system the result is
///    the library's matrix itself (the same bits); between two other
///    systems it is (fixed -> to) * (from -> fixed).
///  - TEME (true equator, mean equinox of date) is the true system turned
///    about its pole by the equation of the equinoxes E = GAST - GMST (the
///    nutation in longitude times the cosine of the mean obliquity, at TT):
///    x_TEME = R3(E) x_true, so that x_terrestrial = R3(GMST) x_TEME. Its
///    matrix from the fixed system is R3(E) times FROMFIXTOTRUEEQUM at TDB.
///  - Throws satastro::error for a NaN or infinite ut1_minus_utc_s (for any
///    pair of systems).
Mat33 frame_matrix(Frame from, Frame to, const Time& t, long double ut1_minus_utc_s = 0.0L);

class EopTable;
struct EopValues;

/// The rotation from one reference system to another at a moment, UT1 -
/// UTC and the pole from an Earth orientation table.
///
/// Given:
///  - from, to: the systems; t: the moment; eop: the table.
///
/// Returned:
///  - the matrix M with target = M * source.
///
/// Notes:
///  - The terrestrial system is that of frame_matrix with UT1 - UTC =
///    eop.at(t).ut1_minus_utc_s (the same bits); the ITRF is W times it,
///    W = polar_motion_matrix(x_p, y_p) of the table at t. The systems of
///    neither kind do not use the table (the same bits as frame_matrix).
///  - Without a table, frame_matrix gives Frame::ITRF as Frame::Terrestrial
///    (no polar motion), so every result stays as it was.
///  - Throws satastro::error as EopTable::at for a moment outside the
///    table (with EopOutside::Refuse), when a terrestrial system is asked.
Mat33 frame_matrix(Frame from, Frame to, const Time& t, const EopTable& eop);

/// The rotation from one reference system to another at a moment with
/// given Earth orientation values.
///
/// Given:
///  - from, to: the systems; t: the moment; eop: UT1 - UTC, the pole and
///    the celestial pole offsets dX, dY at t.
///
/// Returned:
///  - the matrix M with target = M * source.
///
/// Notes:
///  - For the frames of the 1976/1980 models the same bits as the table's
///    frame_matrix whose at(t) gives these values.
///  - With a frame of the IAU 2006/2000A models (GCRS, CIRS, TIRS, ITRS,
///    EME2000; see iau2006_frames.h): the CIO-based chain with dX, dY
///    added to the CIP's X, Y and the pole with s'. The other two
///    frame_matrix give these frames with the table's values at t, or with
///    UT1 - UTC alone (no pole, dX = dY = 0).
///  - Throws satastro::error for a NaN or infinite value in eop.
Mat33 frame_matrix(Frame from, Frame to, const Time& t, const EopValues& eop);

/// The polar motion matrix W = R1(-y_p) R2(-x_p), from the terrestrial
/// system of the true pole of date to the ITRF.
///
/// Notes:
///  - x_p, y_p in arcsec; the TIO locator s' (below 0.1 mas until 2100)
///    is left out, as in the equinox-based transformation of sidereal time
///    1982 that the terrestrial system uses.
///  - Throws satastro::error for NaN or infinite values.
Mat33 polar_motion_matrix(long double x_pole_arcsec, long double y_pole_arcsec);

/// m * v.
Vec3 apply(const Mat33& m, const Vec3& v);

/// Greenwich mean sidereal time, rad in [0, 2pi) (TOGETGMSTIME at UTC).
///
/// Notes:
///  - Within a leap second the Earth turns on: UTC 23:59:60.x is taken as
///    the UTC MJD x seconds after the day's end (UT1 = TAI - (TAI - UTC of
///    the day) + UT1 - UTC, as ERFA's eraUtcut1 forms it), not the repeated
///    MJD of the Time; the same for gast and the terrestrial system of
///    frame_matrix.
///  - Throws satastro::error for a NaN or infinite ut1_minus_utc_s.
long double gmst(const Time& t, long double ut1_minus_utc_s = 0.0L);
/// Greenwich apparent sidereal time, rad (TOGETGASTIMETT at UTC, with TT of
/// the Time's table).
///
/// Notes:
///  - Not reduced: the mean sidereal time in [0, 2pi) plus the equation of
///    the equinoxes, so it may fall slightly below 0 or above 2pi.
///  - Throws satastro::error for a NaN or infinite ut1_minus_utc_s.
long double gast(const Time& t, long double ut1_minus_utc_s = 0.0L);

/// Geocentric ecliptic coordinates of date.
struct Ecliptic {
  long double longitude_rad = 0.0L;  ///< ecliptic longitude of date, rad, as the series give it (not reduced: it may lie outside [0, 2pi))
  long double latitude_rad = 0.0L;   ///< ecliptic latitude of date, rad
  long double distance_km = 0.0L;    ///< distance, km
};

/// The Moon, geocentric, of date (MOONECLPOS, full series; SIMPLEMOON with low).
Ecliptic moon_ecliptic(const Time& t, bool low = false);
/// The Sun, geocentric, of date (SUNNEWCOMB; SIMPLESUN with low), distance in km.
Ecliptic sun_ecliptic(const Time& t, bool low = false);

/// The Moon, geocentric, km, in a frame (fixed by default; mean or true of
/// date, or terrestrial).
///
/// Notes:
///  - The coordinates of moon_ecliptic by BRMFIXPOS for the fixed system;
///    by BRMEQUPOS for the mean system of date, then for the true and the
///    terrestrial systems the frame_matrix from the mean one (terrestrial
///    with UT1 - UTC = 0).
Vec3 moon_position(const Time& t, bool low = false, Frame frame = Frame::Fixed);
/// The Sun, geocentric, km, in a frame (fixed by default), from
/// sun_ecliptic as moon_position.
Vec3 sun_position(const Time& t, bool low = false, Frame frame = Frame::Fixed);

/// Right ascension, declination and distance.
struct RaDec {
  long double ra_rad = 0.0L;       ///< right ascension, rad in [0, 2pi)
  long double dec_rad = 0.0L;      ///< declination, rad in [-pi/2, pi/2]
  long double distance_km = 0.0L;  ///< distance, km (the vector's length, in its unit)
};

/// The right ascension, declination and distance of a vector (in the frame
/// of the vector).
///
/// Notes:
///  - ra is DATAN2(y, x), dec the arctangent of z over the length of (x, y);
///    on the z axis ra is 0 and dec +-pi/2.
///  - Throws satastro::error for a zero vector or a NaN or infinite
///    component, since no direction exists.
RaDec ra_dec(const Vec3& v);
/// The vector of a right ascension, declination and distance.
///
/// Notes:
///  - DESCFROMSPHERCOOR.
///  - Throws satastro::error for NaN or infinite values or a negative distance.
Vec3 from_ra_dec(const RaDec& s);

}  // namespace satastro
