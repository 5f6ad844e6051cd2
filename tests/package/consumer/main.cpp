// A small user program: a few calls across the library, the stores the
// library fills read from here and the ones the user sets read by the
// library. Prints one line and exits 0 when every check holds.
#include <cstdio>

#include <satastro/satastro.h>

// In clash.cpp, which declares its own global PI, TVECT3 and CTES.
extern "C" int user_globals_ok();

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++failures;
  }
}

}  // namespace

int main() {
  namespace sa = satastro;

  check(sa::VERSION_MAJOR == 0 && sa::VERSION_MINOR == 1, "version 0.1");
  // 1 January 2000, 03:00 Moscow decree winter time is 0 h UTC, MJD 51544.
  check(sa::FROMDATETOMJD(1, 1, 2000, 3, 0, 0.0L) == 51544.0L, "civil date to MJD");

  // The coefficient store is filled inside the library and read here.
  check(sa::CZON[2] == 0.0L, "harmonics empty before HARMCSVALUE");
  sa::HARMCSVALUE();
  check(sa::CZON[2] < -1.0E-3L && sa::CZON[2] > -1.1E-3L, "C(2,0) loaded");

  // A store set here is read inside the library: the central force alone.
  const sa::TVECT3 R{{7000.0L, 0.0L, 0.0L}}, V{{0.0L, 7.5L, 0.0L}};
  sa::TVECT3 F, P;
  sa::CHARSELF = 'P';
  sa::CLCRIGHTHANDCOOR(51544.0L, R, V, F);
  sa::THEMAINFORCE(R, P);
  check(F[1] == P[1] && F[2] == P[2] && F[3] == P[3], "CHARSELF 'P' is the central force");
  check(P[1] < 0.0L && P[2] == 0.0L, "central force points to the centre");

  check(user_globals_ok() == 1, "the user's own PI, TVECT3 and CTES");

  if (failures != 0) return 1;
  std::printf("consumer of satastro %s: all checks passed\n", sa::VERSION);
  return 0;
}
