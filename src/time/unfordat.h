/// \file
/// Civil date and time of day <-> Modified Julian Date.
///
/// The civil side is Moscow decree winter time, 3 hours (0.125 day) ahead of
/// UTC; the MJD side (days since 1858 November 17, 0 h) is UTC. The calendar
/// counts a leap day every fourth year, without the Gregorian rule for
/// century years: it is exact from 1 March 1900 to 28 February 2100.
///
/// The calendar fields (day, month, year, hour, minute) are plain ints; inside
/// the range above every result equals the one of 16-bit field arithmetic.
/// Day numbers are formed in 64-bit integers, so no int input can overflow:
/// outside the range the same formulas are simply extended, with no wrap.
#pragma once

namespace satastro {

/// The UTC MJD of a civil date and time of day in Moscow decree winter time.
///
/// Given:
///  - NDAY, NMONTH, NYEAR: the date, Moscow decree winter time (UTC + 3 h).
///  - NHOUR, NMINUTE: the time of day, h and min.
///  - SECOND: the seconds of the minute, s.
///
/// Returned:
///  - the moment, MJD (days), UTC.
///
/// Notes:
///  - Years below 85 have 2000 added (0 to 84 mean 2000 to 2084; a negative
///    year is moved up by 2000 as well), then years below 100 have 1900
///    added (85 to 99 mean 1985 to 1999); 100 and above are taken as given.
///  - Day, month and time fields are not checked; out-of-range values are
///    carried by the formulas (day 0 is the last day of the previous month).
///  - A NaN or infinite SECOND gives that NaN or infinity.
long double FROMDATETOMJD(int NDAY, int NMONTH, int NYEAR, int NHOUR, int NMINUTE,
                          long double SECOND);

/// The civil date and time of day, Moscow decree winter time, of a UTC MJD.
///
/// Given:
///  - TMJD: the moment, MJD (days), UTC.
///
/// Returned:
///  - NDAY, NMONTH, NYEAR (four digits): the date, Moscow decree winter time.
///  - NHOUR, NMINUTE, SECOND: the time of day, h, min and s.
///
/// Notes:
///  - The time of day comes from FROMSECPARTTOHOURMINSEC: seconds above
///    59.999 are carried into the minute; within 0.001 s of midnight the hour
///    then reads 24 and the date is left as it is.
///  - Moments before 1 March 1900 (Moscow time) give fields that are not a
///    calendar date, without undefined behaviour.
///  - A NaN TMJD, or one of magnitude 1E9 days or more, gives all fields 0
///    and SECOND NaN.
void TRANSMJDTODATE(long double TMJD, int& NDAY, int& NMONTH, int& NYEAR, int& NHOUR,
                    int& NMINUTE, long double& SECOND);

/// Hours, minutes and seconds of a number of seconds since the start of the
/// day.
///
/// Given:
///  - SECPART: seconds since the start of the day, s (normally 0 to 86400).
///
/// Returned:
///  - INTHOUR, INTMIN: the whole hours and minutes, each truncated toward
///    zero.
///  - SECOND: the remaining seconds, s.
///
/// Notes:
///  - Seconds above 59.999 become 0 with a carry into the minute, and 60
///    minutes into the hour, so that a time printed with three decimals of a
///    second never shows 60.000 (86399.9995 gives 24 h 0 min 0 s).
///  - A negative SECPART gives fields of its sign (-90 s gives 0 h, -1 min,
///    -30 s).
///  - A NaN SECPART, or one of magnitude 1E12 s or more, gives INTHOUR =
///    INTMIN = 0 and SECOND NaN.
void FROMSECPARTTOHOURMINSEC(long double SECPART, int& INTHOUR, int& INTMIN, long double& SECOND);

}  // namespace satastro
