// The moments the Earth's rotation is formed from, for the frames' routines
// (private to the typed layer).
#pragma once

#include <satastro/time.h>
#include <satastro/uncontyp.h>

namespace satastro::internal {

// The UTC MJD the Earth's rotation is formed from: the Time's own, except
// within a leap second, where the UTC MJD repeats the day's last seconds
// while UT1 runs on: there it is the MJD after the day's end by the time
// into the leap second (23:59:60.5 turns the Earth as 00:00:00.5 of the old
// count), the UT1 of UT1 - UTC given for the day of the leap second.
inline long double rotation_utc(const Time& t) {
  const long double utc = t.mjd(Scale::UTC);
  if (!t.in_leap_second()) return utc;
  const LeapSecondTable& table = *t.table();
  const long double step = table.tai_minus_utc(utc, true) - table.tai_minus_utc(utc, false);
  return utc + step / SECDAY;
}

}  // namespace satastro::internal
