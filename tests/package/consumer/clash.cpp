// A translation unit of a user who has global names of their own that the
// library also uses inside namespace satastro: a constant PI, a struct
// TVECT3 and a C global CTES. Beside the umbrella header they compile, and
// link beside the library, since none of the library's names is global or
// has C linkage.
#include <satastro/satastro.h>

extern const double PI;
const double PI = 3.14159;

struct TVECT3 {
  double x, y, z;
};

extern "C" {
double CTES = 2.0;
}

// Called after HARMCSVALUE: the library's CTES holds C(2,2) at index 12.
extern "C" int user_globals_ok() {
  const TVECT3 mine{PI, CTES, 0.0};
  satastro::TVECT3 theirs;
  theirs[1] = satastro::PI;
  const bool own = mine.x == 3.14159 && mine.y == 2.0;
  const bool library = theirs[1] > static_cast<long double>(mine.x) && satastro::CTES[12] > 0.0L;
  return own && library ? 1 : 0;
}
