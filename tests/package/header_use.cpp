// User code that instantiates what the public headers define inline: the
// array templates at every size the headers use, the elementary functions
// and the constants. Compiled, not linked, by headers.cmake under strict
// warnings as errors.
#include <satastro/satastro.h>

long double use_headers(long double x, int i) {
  namespace sa = satastro;
  sa::TVECT3 v{{x, 2.0L * x, 3.0L}};
  sa::TMATR33 m;
  m[i][1] = v[i];
  sa::TFUNDARG f;
  f[5] = sa::xm::atan(x);
  sa::COEFTYPE c;
  c[50] = sa::xm::sqrt(x) + sa::xm::exp(x) + sa::xm::ln(x);
  sa::TREALARRAY<12> z = sa::CZON;
  sa::TREALARRAY<77> t = sa::CTES;
  long double s = 0.0L, co = 0.0L;
  sa::xm::sincos(x, s, co);
  const sa::MOONTERM& moon = sa::MOONLONTERMS[0];
  const sa::SUNTERM& sun = sa::SUNTERMS[sa::NSUNTERMS - 1];
  const long double whole = sa::xm::fits_int64(x) ? sa::xm::intpart(x) + sa::xm::frac(x) : 0.0L;
  return m[i][1] + f[5] + c[50] + z[i] + t[i] + s + co + sa::xm::sin(x) + sa::xm::cos(x) +
         moon.COEF + sun.DLCOS + whole + sa::PI * sa::GRARAD + static_cast<long double>(sa::CHARSELF) +
         static_cast<long double>(sa::VERSION_MAJOR);
}
