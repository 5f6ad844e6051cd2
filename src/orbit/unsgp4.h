/// \file
/// The analytical orbit model of the NORAD mean elements: SGP4 for orbits of
/// period below 225 minutes, SDP4 (its deep-space form) above, as the 1980
/// Spacetrack Report No. 3 states them with the corrections of their 2006
/// revision (Vallado, Crawford, Hujsak and Kelso, "Revisiting Spacetrack
/// Report #3", AIAA 2006-6753).
///
/// Units of the model: the Earth's equatorial radius (er) for lengths,
/// minutes for time, radians for angles; positions and velocities come out in
/// km and km/s in TEME, the frame of the elements (true equator of date, the
/// mean equinox of date as its x axis).
///
/// Error codes of the model (0 is success):
///  - 1: the mean eccentricity is outside [-0.001, 1) (or the mean semi-major
///    axis is below 0.95 er, not tested by the revision);
///  - 2: the mean motion is not positive;
///  - 3: the eccentricity perturbed by the lunar-solar terms is outside [0, 1];
///  - 4: the semi-latus rectum is negative;
///  - 5: the epoch elements are sub-orbital (no longer an error of the
///    revision; never returned);
///  - 6: the satellite has decayed (its radius is below one er).
#pragma once

#include <satastro/uncontyp.h>

namespace satastro {

namespace sgp4_double_detail {
struct Reader;
}

/// The gravity constants an element set is propagated with.
enum class TSGP4GRAVITY {
  WGS72OLD,  ///< WGS-72 with the historical xke = 0.0743669161
  WGS72,     ///< WGS-72 (the constants the NORAD sets are made with)
  WGS84,     ///< WGS-84
};

/// The constants of a gravity model in the model's units.
struct TSGP4CONST {
  long double MU = 0.0L;      ///< gravitational parameter of the Earth, km^3/s^2
  long double RADIUS = 0.0L;  ///< equatorial radius of the Earth, km
  long double XKE = 0.0L;     ///< sqrt(mu) in er^1.5 per minute
  long double TUMIN = 0.0L;   ///< minutes per time unit, 1/XKE
  long double J2 = 0.0L;      ///< second zonal harmonic
  long double J3 = 0.0L;      ///< third zonal harmonic
  long double J4 = 0.0L;      ///< fourth zonal harmonic
  long double J3OJ2 = 0.0L;   ///< J3 / J2
};

/// The constants of a gravity model.
///
/// Given:
///  - G: the model.
///
/// Returned:
///  - its constants; XKE is 60/sqrt(RADIUS^3/MU) but for WGS72OLD, whose
///    historical value is given.
TSGP4CONST SGP4GRAVCONST(TSGP4GRAVITY G);

/// The mean elements of one set as the model reads them.
struct TSGP4ELEMENTS {
  long double EPOCH = 0.0L;  ///< epoch, days from 1950 January 0.0 UTC (JD 2433281.5)
  long double BSTAR = 0.0L;  ///< drag term B*, 1/er
  long double ECCO = 0.0L;   ///< eccentricity
  long double ARGPO = 0.0L;  ///< argument of perigee, rad
  long double INCLO = 0.0L;  ///< inclination, rad
  long double MO = 0.0L;     ///< mean anomaly, rad
  long double NO = 0.0L;     ///< mean motion as the set gives it (Kozai's), rad/min
  long double NODEO = 0.0L;  ///< right ascension of the ascending node, rad
};

/// One element set prepared for the model: the constants of SGP4 or SDP4
/// formed once from the mean elements, then evaluated at any time.
///
/// Notes:
///  - Immutable once made: PROPAGATE is const and may be called from any
///    number of threads at once. The resonance integrator of SDP4 starts from
///    the epoch at every call (its steps are those a cached integrator would
///    take, so the results are the same).
///  - Every real is 80-bit; the elementary functions are those of
///    unmathfn.h.
class TSGP4 {
 public:
  /// An empty set: PROPAGATE gives error 2 until INIT is called.
  TSGP4() = default;

  /// Forms the model's constants for an element set.
  ///
  /// Given:
  ///  - E: the mean elements; G: the gravity constants; MODE: 'a' for the
  ///    historical operation (the sidereal time of the epoch by the 1970
  ///    formula, the node reduced to [0, 2pi) in the Lyddane modification) or
  ///    'i' for the improved one (the sidereal time by the IAU 1982 formula).
  ///
  /// Returned:
  ///  - the error code of the model at the epoch (0 for success, see the
  ///    file's block); the set is made in any case and may be evaluated.
  ///
  /// Notes:
  ///  - Any MODE other than 'a' is taken as 'i'.
  ///  - A mean motion NO that is not positive (or NaN) gives error 2 at every
  ///    time; another NaN or infinite element gives error 1.
  int INIT(const TSGP4ELEMENTS& E, TSGP4GRAVITY G = TSGP4GRAVITY::WGS72, char MODE = 'i');

  /// The state at a time from the epoch.
  ///
  /// Given:
  ///  - TSINCE: minutes from the epoch (negative before it).
  ///
  /// Returned:
  ///  - R, V: position (km) and velocity (km/s) in TEME;
  ///  - the error code (0 for success). With a code other than 0, R and V
  ///    are NaN.
  ///
  /// Notes:
  ///  - A NaN or infinite TSINCE, or one beyond 1E9 minutes (1900 years)
  ///    in magnitude, gives error 1: the resonance integrator steps 720
  ///    minutes at a time from the epoch, so a bound keeps its work finite.
  int PROPAGATE(long double TSINCE, TVECT3& R, TVECT3& V) const;

  /// Whether the set is propagated by SDP4 (period of 225 minutes or more).
  bool DEEPSPACE() const { return method_ == 'd'; }
  /// The resonance of a deep-space set: 0 none, 1 one day, 2 half a day.
  int RESONANCE() const { return irez_; }
  /// The error code of the model at the epoch (as INIT returned it).
  int EPOCHERROR() const { return epoch_error_; }
  /// The mean motion without Kozai's correction (Brouwer's), rad/min.
  long double NOUNKOZAI() const { return no_unkozai_; }
  /// Greenwich sidereal time of the epoch as the mode forms it, rad.
  long double GSTO() const { return gsto_; }
  /// The gravity constants of the set.
  const TSGP4CONST& CONSTANTS() const { return c_; }

 private:
  // The double-precision lane (sgp4_double.h) reads the prepared constants.
  friend struct sgp4_double_detail::Reader;

  // One evaluation's mean elements after the secular and resonance terms.
  struct Mean;
  void dscom(long double tc);
  void dsinit(long double cosim, long double sinim, long double emsq, long double xpidot);
  void dspace(long double t, Mean& m) const;
  void dpper(long double t, long double& ep, long double& inclp, long double& nodep, long double& argpp,
             long double& mp) const;

  TSGP4CONST c_{};
  TSGP4ELEMENTS e_{};
  char mode_ = 'i';
  char method_ = 'n';
  int isimp_ = 0;
  int irez_ = 0;
  int epoch_error_ = 0;
  bool ready_ = false;

  // Near-Earth constants.
  long double no_unkozai_ = 0.0L, ao_ = 0.0L, gsto_ = 0.0L, sinio_ = 0.0L, cosio_ = 1.0L;
  long double con41_ = 0.0L, x1mth2_ = 0.0L, x7thm1_ = 0.0L;
  long double cc1_ = 0.0L, cc4_ = 0.0L, cc5_ = 0.0L, d2_ = 0.0L, d3_ = 0.0L, d4_ = 0.0L;
  long double delmo_ = 0.0L, eta_ = 0.0L, argpdot_ = 0.0L, omgcof_ = 0.0L, sinmao_ = 0.0L;
  long double t2cof_ = 0.0L, t3cof_ = 0.0L, t4cof_ = 0.0L, t5cof_ = 0.0L;
  long double xlcof_ = 0.0L, aycof_ = 0.0L, xmcof_ = 0.0L, nodecf_ = 0.0L, mdot_ = 0.0L, nodedot_ = 0.0L;

  // Deep-space constants: lunar-solar long-period terms.
  long double e3_ = 0.0L, ee2_ = 0.0L, se2_ = 0.0L, se3_ = 0.0L, sgh2_ = 0.0L, sgh3_ = 0.0L, sgh4_ = 0.0L;
  long double sh2_ = 0.0L, sh3_ = 0.0L, si2_ = 0.0L, si3_ = 0.0L, sl2_ = 0.0L, sl3_ = 0.0L, sl4_ = 0.0L;
  long double xgh2_ = 0.0L, xgh3_ = 0.0L, xgh4_ = 0.0L, xh2_ = 0.0L, xh3_ = 0.0L, xi2_ = 0.0L, xi3_ = 0.0L;
  long double xl2_ = 0.0L, xl3_ = 0.0L, xl4_ = 0.0L, zmol_ = 0.0L, zmos_ = 0.0L;
  // Lunar-solar secular rates.
  long double dedt_ = 0.0L, didt_ = 0.0L, dmdt_ = 0.0L, dnodt_ = 0.0L, domdt_ = 0.0L;
  // Resonance terms.
  long double d2201_ = 0.0L, d2211_ = 0.0L, d3210_ = 0.0L, d3222_ = 0.0L, d4410_ = 0.0L, d4422_ = 0.0L;
  long double d5220_ = 0.0L, d5232_ = 0.0L, d5421_ = 0.0L, d5433_ = 0.0L;
  long double del1_ = 0.0L, del2_ = 0.0L, del3_ = 0.0L, xfact_ = 0.0L, xlamo_ = 0.0L;

  // What dscom passes to dsinit (initialisation only).
  struct Dscom {
    long double s1, s2, s3, s4, s5, ss1, ss2, ss3, ss4, ss5;
    long double sz1, sz3, sz11, sz13, sz21, sz23, sz31, sz33;
    long double z1, z3, z11, z13, z21, z23, z31, z33;
  };
  Dscom ds_{};
};

}  // namespace satastro
