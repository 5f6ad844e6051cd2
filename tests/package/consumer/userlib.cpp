// A user's shared library with the library inside: links only if the
// library's code is position-independent (a static satastro included).
#include <satastro/unfordat.h>

long double userlib_j2000_utc() { return satastro::FROMDATETOMJD(1, 1, 2000, 15, 0, 0.0L); }
