// The Earth's orientation at a moment as the frames and the ground routines
// turn states and places with it (private to the typed layer).
#pragma once

#include <cstddef>
#include <string>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/time.h>

#include "../../internal/common.h"

namespace satastro::internal {

// The transpose of m (the inverse of a rotation).
inline Mat33 transpose(const Mat33& m) {
  Mat33 t{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

// The Earth's orientation at a moment: the matrix from the fixed system to
// the terrestrial one of the true pole (pef) and, with a table, the polar
// motion (pole) from there to the ITRF.
struct EarthMatrices {
  Mat33 pef{};
  Mat33 pole{};
  bool has_pole = false;
};

// The matrices at t: UT1 - UTC and the pole from the table where o has one,
// else o's UT1 - UTC (refused naming who when it is not finite) and no pole.
inline EarthMatrices earth_matrices(const std::string& who, const Time& t, const EarthOrientation& o) {
  EarthMatrices e;
  long double dut = o.ut1_minus_utc_s;
  if (o.eop) {
    const EopValues v = o.eop->at(t);
    dut = v.ut1_minus_utc_s;
    e.pole = polar_motion_matrix(v.x_pole_arcsec, v.y_pole_arcsec);
    e.has_pole = true;
  } else {
    require_finite(who, "ut1_minus_utc_s", dut);
  }
  e.pef = frame_matrix(Frame::Fixed, Frame::Terrestrial, t, dut);
  return e;
}

}  // namespace satastro::internal
