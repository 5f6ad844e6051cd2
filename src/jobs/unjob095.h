// Section 9.5 of the worked-example listing.
#pragma once

#include <string>

namespace satastro {

void FORJOB095();

// The density text of the section: X in exponent form of width 12 with a
// four-digit exponent (" 2.000E-0013"), then the first two exponent digits
// deleted and "E" turned into "e" (" 2.000e-13"). Infinities and NaN give
// the number text's "+Inf", "-Inf", "Nan".
std::string DENSITYTEXT(long double X);

}  // namespace satastro
