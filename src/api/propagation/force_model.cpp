/*
 * Builds force models as immutable values: a factory makes a base model with a one-letter
 * selection, and the with_ methods derive variants from it. Each with_ method first refuses a
 * selection other than 'A', then checks its arguments, copies the current model, changes a few
 * fields of the copy and wraps it in a new ForceModel. Settings therefore chain, and a setting
 * holds only in the returned object. The accessors read the stored fields back without computing
 * anything.
 */
#include <satastro/force_model.h>

#include <cmath>
#include <memory>
#include <string>

#include <satastro/error.h>
#include <satastro/uncontyp.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;

// HARM is filled for every selection, 'P' included, so the selection letter alone tells the models
// of the three factories apart.
std::shared_ptr<const TFORCEMODEL> make_model(char selection) {
  auto m = std::make_shared<TFORCEMODEL>();
  m->CHARSELF = selection;
  HARMCSVALUEX(m->HARM);
  return m;
}

}  // namespace

// ---------------------------------------------------------------- ForceModel

ForceModel ForceModel::central() { return ForceModel(make_model('P')); }
ForceModel ForceModel::geopotential() { return ForceModel(make_model('H')); }
ForceModel ForceModel::all() { return ForceModel(make_model('A')); }

// The result depends on the area per mass, so the mass must be above 0 before the quotient is
// formed. An area of 0 is accepted.
ForceModel ForceModel::with_radiation_pressure(long double reflectivity, long double area_m2,
                                               long double mass_kg) const {
  const std::string who = "ForceModel::with_radiation_pressure";
  if (model_->CHARSELF != 'A')
    throw error(who + ": the model has no radiation pressure (only ForceModel::all() does)");
  if (!(std::isfinite(reflectivity) && reflectivity >= 0.0L))
    throw error(who + ": reflectivity = " + num(reflectivity) + " is not a finite number >= 0");
  if (!(std::isfinite(area_m2) && area_m2 >= 0.0L))
    throw error(who + ": area_m2 = " + num(area_m2) + " is not a finite number >= 0");
  if (!(std::isfinite(mass_kg) && mass_kg > 0.0L))
    throw error(who + ": mass_kg = " + num(mass_kg) + " is not a finite number > 0");
  // Written as a negated <= so that a quotient that overflows to infinity, or is NaN, is refused
  // too. 1000000 m^2 on 1000 kg gives exactly 1000 and still passes.
  if (!(area_m2 / mass_kg <= 1000.0L))
    throw error(who + ": area_m2 / mass_kg = " + num(area_m2 / mass_kg) +
                " m^2/kg is above 1000 m^2/kg (a solar sail has about 100)");
  if (!(reflectivity <= 10.0L)) throw error(who + ": reflectivity = " + num(reflectivity) + " is above 10");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SATREFLCOEF = TOGETREFLVALUE(reflectivity, area_m2, mass_kg);
  // The same quantity for a reflectivity of 1, kept beside the full coefficient so that it stays
  // usable when reflectivity is 0.
  m->SATREFLPERCR = TOGETREFLVALUE(1.0L, area_m2, mass_kg);
  return ForceModel(std::move(m));
}

namespace {

// The most area per mass of drag or radiation pressure, m^2/kg.
constexpr long double MOST_AREA_PER_MASS = 1000.0L;

}  // namespace

ForceModel ForceModel::with_drag(long double area_m2, long double mass_kg, long double cd) const {
  const std::string who = "ForceModel::with_drag";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (!(std::isfinite(area_m2) && area_m2 >= 0.0L))
    throw error(who + ": area_m2 = " + num(area_m2) + " is not a finite number >= 0");
  if (!(std::isfinite(mass_kg) && mass_kg > 0.0L))
    throw error(who + ": mass_kg = " + num(mass_kg) + " is not a finite number > 0");
  if (!(std::isfinite(cd) && cd >= 0.0L && cd <= 10.0L))
    throw error(who + ": cd = " + num(cd) + " is not a drag coefficient in [0, 10]");
  // Unlike the radiation pressure limit, this one includes the coefficient: 4 m^2, 1000 kg and cd
  // 2.2 give 0.0088 m^2/kg.
  const long double ratio = cd * area_m2 / mass_kg;
  if (!(ratio <= MOST_AREA_PER_MASS))
    throw error(who + ": cd area_m2 / mass_kg = " + num(ratio) + " m^2/kg is above " + num(MOST_AREA_PER_MASS) +
                " m^2/kg (a solar sail has about 100)");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  // cd/2 is 1 for the library's cd = 2: the same bits.
  m->SATBALLCOEF = TOGETBALLVALUE(area_m2, mass_kg) * (cd / 2.0L);
  // Half the cd = 2 value is the share of one unit of cd, so SATBALLCOEF is cd times this: for cd
  // = 2.2 the factors are 1.1 and 0.5.
  m->SATBALLPERCD = TOGETBALLVALUE(area_m2, mass_kg) / 2.0L;
  return ForceModel(std::move(m));
}

// Writes the same two fields as with_drag, so whichever of the two is called last decides the
// drag.
ForceModel ForceModel::with_bstar(long double bstar) const {
  const std::string who = "ForceModel::with_bstar";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  if (!(std::isfinite(bstar) && bstar >= 0.0L))
    throw error(who + ": bstar = " + num(bstar) +
                " 1/ER is not a finite number >= 0 (a negative B* has no ballistic coefficient)");
  const long double ratio = 2.0L * bstar / BSTAR_RHO0;  // cd A/m, m^2/kg
  if (!(ratio <= MOST_AREA_PER_MASS))
    throw error(who + ": bstar = " + num(bstar) + " 1/ER gives cd A/m = " + num(ratio) + " m^2/kg, above " +
                num(MOST_AREA_PER_MASS) + " m^2/kg");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  // The ratio already contains cd, so it is passed as the area of a 1 kg body with cd = 1; the
  // division by 2 is the cd / 2 factor of with_drag.
  m->SATBALLCOEF = TOGETBALLVALUE(ratio, 1.0L) / 2.0L;
  m->SATBALLPERCD = m->SATBALLCOEF;  // cd = 1 in B*'s relation
  return ForceModel(std::move(m));
}

// Drag and radiation coefficients are carried over unchanged. An exponent of 0 is stored as it is,
// and model_for replaces it per trajectory for Harris-Priester: a start inclined 30 degrees gets
// 2, one at 98 degrees gets 6.
ForceModel ForceModel::with_atmosphere(Atmosphere density, bool rotating, int exponent) const {
  const std::string who = "ForceModel::with_atmosphere";
  if (model_->CHARSELF != 'A') throw error(who + ": the model has no drag (only ForceModel::all() does)");
  // An enum can hold a value cast from any integer, which the choice of letter below would
  // silently turn into 'E'.
  if (density != Atmosphere::Exponential && density != Atmosphere::HarrisPriester)
    throw error(who + ": density = " + std::to_string(static_cast<int>(density)) + " is not an Atmosphere");
  if (exponent != 0 && (exponent < 2 || exponent > 6))
    throw error(who + ": exponent = " + std::to_string(exponent) + " is not 0 (by inclination) or 2 to 6");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->ATMMODEL = density == Atmosphere::HarrisPriester ? 'H' : 'E';
  m->ATMROTATES = rotating;
  m->HPEXPONENT = exponent;
  return ForceModel(std::move(m));
}

ForceModel ForceModel::with_shadow(bool shadow) const {
  if (model_->CHARSELF != 'A')
    throw error("ForceModel::with_shadow: the model has no radiation pressure (only ForceModel::all() does)");
  auto m = std::make_shared<TFORCEMODEL>(*model_);
  m->SHADOW = shadow;
  return ForceModel(std::move(m));
}

// Any letter other than 'H' reads as Exponential, also for a model whose selection has no drag.
Atmosphere ForceModel::atmosphere() const {
  return model_->ATMMODEL == 'H' ? Atmosphere::HarrisPriester : Atmosphere::Exponential;
}
bool ForceModel::rotating_atmosphere() const { return model_->ATMROTATES; }
// Returns 0 while the exponent is left to the inclination, not the value a trajectory ends up
// using.
int ForceModel::bulge_exponent() const { return model_->HPEXPONENT; }
bool ForceModel::shadow() const { return model_->SHADOW; }

char ForceModel::selection() const { return model_->CHARSELF; }
long double ForceModel::radiation_coefficient() const { return model_->SATREFLCOEF; }
long double ForceModel::ballistic_coefficient() const { return model_->SATBALLCOEF; }

}  // namespace satastro
