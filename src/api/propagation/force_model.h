/// \file
/// The forces on a satellite: an immutable ForceModel shared by any number of
/// threads and Propagators, and the density models of its drag.
#pragma once

#include <memory>
#include <utility>

namespace satastro {

struct TFORCEMODEL;

/// The density model of the drag.
enum class Atmosphere {
  Exponential,     ///< the library's static exponential model, 2E-13 exp(-(h - 200)/60) g/cm^3
  HarrisPriester,  ///< Harris-Priester, mean solar activity, with the diurnal bulge of the library's Sun
};

/// The density at the SGP4 reference height in the relation of B* to the
/// ballistic coefficient, kg/m^2 per earth radius: 2.461E-5 kg/m^2/km
/// (2.461E-8 kg/m^3) times the two-line sets' earth radius, 6378.135 km.
inline constexpr long double BSTAR_RHO0 = 2.461E-5L * 6378.135L;

/// The forces on a satellite. Immutable once built: share one among any
/// number of threads and Propagators.
///
/// Notes:
///  - central(): the central field ('P'); geopotential(): with the harmonics
///    to degree and order 12 ('H'); all(): with the Moon, the Sun, and
///    radiation pressure and drag once their coefficients are set ('A').
///  - An all() model's options (the drag coefficient, the density model,
///    the atmosphere's rotation, the shadow, B*) are off by default, and
///    each at its default is the library's force bit for bit.
///  - The geopotential coefficients are the model's own (HARMCSVALUE's
///    table), not the library's stores.
///  - TT - UTC of the force model's moments comes from the leap-second table
///    of the start epoch of each propagation.
class ForceModel {
 public:
  /// The central field alone.
  static ForceModel central();
  /// The central field and the geopotential harmonics to degree 12.
  static ForceModel geopotential();
  /// Every force: harmonics, Moon, Sun; radiation pressure and drag off
  /// until set by with_radiation_pressure and with_drag.
  static ForceModel all();

  /// This model with solar radiation pressure of a satellite.
  ///
  /// Given:
  ///  - reflectivity: the reflection coefficient (>= 0); area_m2: the
  ///    cross-section (>= 0); mass_kg: the mass (> 0).
  ///
  /// Notes:
  ///  - TOGETREFLVALUE. Only an all() model feels it; throws
  ///    satastro::error for a central or geopotential model, or an argument
  ///    out of range (named with its value).
  ForceModel with_radiation_pressure(long double reflectivity, long double area_m2, long double mass_kg) const;

  /// This model with atmospheric drag of a satellite.
  ///
  /// Given:
  ///  - area_m2: the cross-section (>= 0); mass_kg: the mass (> 0).
  ///  - cd: the drag coefficient, 0 to 10 (default 2, the library's
  ///    formula).
  ///
  /// Notes:
  ///  - The acceleration is -(cd/2) (A/m) rho |v| v: TOGETBALLVALUE times
  ///    cd/2, so cd = 2 is the library's drag bit for bit.
  ///  - Only an all() model feels it; throws as with_radiation_pressure,
  ///    and for cd area_m2 / mass_kg above 1000 m^2/kg (a solar sail has
  ///    about 100), named with its value.
  ForceModel with_drag(long double area_m2, long double mass_kg, long double cd = 2.0L) const;

  /// This model with the drag of a two-line set's B*.
  ///
  /// Given:
  ///  - bstar: the set's B*, 1/earth radii (>= 0).
  ///
  /// Notes:
  ///  - The standard relation B* = (cd A/m) rho0 / 2 with rho0 =
  ///    BSTAR_RHO0 = 0.156966 kg/m^2/ER gives cd A/m = 2 B* / rho0, in
  ///    m^2/kg: with_drag(2 bstar / BSTAR_RHO0, 1, 1) in effect.
  ///  - Limits: B* is a parameter of SGP4's fit to observations, not a
  ///    measured ballistic coefficient. It absorbs the mismatch of SGP4's
  ///    power-law atmosphere with the real one at the fit's epoch and solar
  ///    activity, and other unmodelled forces; with this model's
  ///    atmospheres the drag it gives is right to a factor of about 2 at
  ///    best. A negative B* (a fit that lifts the orbit) has no ballistic
  ///    coefficient and is refused, as is one whose cd A/m would exceed
  ///    1000 m^2/kg.
  ForceModel with_bstar(long double bstar) const;

  /// This model with a drag density model and the atmosphere at rest or
  /// rotating with the Earth.
  ///
  /// Given:
  ///  - density: Atmosphere::Exponential (the default model) or
  ///    Atmosphere::HarrisPriester.
  ///  - rotating: the air moves with the Earth: the drag acts on the
  ///    velocity relative to it, v - w x r, w = 7.292115E-5 rad/s about
  ///    the true pole (default false, the library's drag).
  ///  - exponent: Harris-Priester's exponent n of cos^n(psi/2) of the
  ///    bulge, 2 to 6; 0 (the default) takes it from the inclination of
  ///    each propagation's start: 2 below 45 degrees (or above 135), 6
  ///    from 45 to 135, after Montenbruck and Gill's n = 2 for low
  ///    inclinations and n = 6 for polar orbits.
  ///
  /// Notes:
  ///  - Harris-Priester: the densities at the antapex and the apex of the
  ///    diurnal bulge from its table for mean solar activity (100 to 1000
  ///    km; beyond, the end intervals' exponentials continue), the apex at
  ///    the library's Sun turned 30 degrees east in right ascension
  ///    (HPDENSITY).
  ///  - Exponential, at rest: the library's drag, its bits.
  ///  - Throws satastro::error for a model that is not all(), or an
  ///    exponent out of range.
  ForceModel with_atmosphere(Atmosphere density, bool rotating = false, int exponent = 0) const;

  /// This model with radiation pressure in the Earth's conical shadow (or
  /// without it).
  ///
  /// Notes:
  ///  - The pressure times the illuminated fraction of the Sun's disc,
  ///    SHADOWFRACTION with the Sun of the pressure: 0 in the umbra, 1 in
  ///    sunlight, between in the penumbra; the events' shadow function.
  ///  - Only an all() model; the shadow acts once radiation pressure is set.
  ForceModel with_shadow(bool shadow = true) const;

  /// The density model of the drag.
  Atmosphere atmosphere() const;
  /// Whether the atmosphere rotates with the Earth.
  bool rotating_atmosphere() const;
  /// Harris-Priester's exponent (0: from the start's inclination).
  int bulge_exponent() const;
  /// Whether the radiation pressure has the Earth's shadow.
  bool shadow() const;

  /// The selection character of the library: 'P', 'H' or 'A'.
  char selection() const;
  /// The radiation-pressure acceleration at one astronomical unit, km/s^2 (0: off).
  long double radiation_coefficient() const;
  /// The coefficient of the library's drag formula, (cd/2)(A/m) 10^6 with
  /// A/m in m^2/kg (0: off).
  long double ballistic_coefficient() const;

  /// The library's force model this one holds (its coefficients included).
  const TFORCEMODEL& library_model() const { return *model_; }

  /// A copy: both share the one immutable model. A move copies too, so a
  /// ForceModel moved from keeps its model and stays usable.
  ForceModel(const ForceModel&) = default;
  /// Assigns a copy (as the copy).
  ForceModel& operator=(const ForceModel&) = default;

 private:
  explicit ForceModel(std::shared_ptr<const TFORCEMODEL> model) : model_(std::move(model)) {}
  std::shared_ptr<const TFORCEMODEL> model_;
};

}  // namespace satastro
