// The matrices of the IAU 2006/2000A frames for frame_matrix (private to the
// typed layer; defined in iau2006_frames.cpp).
#pragma once

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/frame.h>
#include <satastro/time.h>

namespace satastro::internal {

// The matrix from FROM to TO, one of them (at least) a frame of the IAU
// 2006 models, with the Earth orientation V (not checked here).
Mat33 frame_matrix_2006(Frame from, Frame to, const Time& t, const EopValues& v);

// Whether the matrix between FROM and TO needs Earth orientation values
// (false between the celestial frames of either family).
bool needs_earth_orientation(Frame from, Frame to);

// Throws satastro::error naming WHO and the member for a NaN or infinite
// value of V.
void check_eop_values(const char* who, const EopValues& v);

}  // namespace satastro::internal
