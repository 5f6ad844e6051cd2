/// \file
/// Typed moments: one Time carries the same moment in UTC, TT and TDB, with
/// the table of leap seconds it was converted by.
///
/// TT - UTC is TAI - UTC + 32.184 s, TAI - UTC by the official relations:
///  - 1960 January 1 to 1961 December 31: 1.4178180 s + (MJD - 37300) x
///    0.001296 s, with steps of +0.005 s on 1961 January 1 and -0.05 s on
///    1961 August 1 (as ERFA's eraDat); the library's TRANSUTCTOTDT
///    interpolates a table there, up to 72 ms off, and is not used.
///  - 1962 January 1 to 2015 June 30: the library's own table
///    (TRANSUTCTOTDT: the official rates and steps of 1962-1971, then the
///    leap seconds), so a Time gives the bits of the library's routines
///    there.
///  - from 2015 July 1 on: the leap seconds of 2015 July 1 and 2017 January
///    1 and those a leap-seconds.list file adds (LeapSecondTable).
///  - before 1960 UTC did not exist: the Time takes TRANSUTCTOTDT's values,
///    TT - UT of the almanacs interpolated from 1956 October 1 (31.56 s) to
///    1960 (33.1 s) and a straight line from 0 s at 1900 January 1 to 31.34
///    s at 1956 January 1, so that "UTC" there is a universal time good to
///    a few seconds only (the line is 3 s off TT - UT in 1900); 1960 January 1
///    steps by 14 ms onto the official relation.
///
/// TDB is TRANSTDTTOTDB of TT. Moments are accepted from 1900 March 1 to
/// 2100 February 28 (UTC), the span of the library's calendar.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace satastro {

/// A time scale of the typed API.
enum class Scale {
  UTC,  ///< Coordinated Universal Time
  TT,   ///< Terrestrial Time (TDT in the library's routines)
  TDB,  ///< Barycentric Dynamical Time
};

/// The name of a scale: "UTC", "TT" or "TDB".
const char* scale_name(Scale scale);

/// The scale of a name, "utc", "tt" or "tdb" in any case.
///
/// Notes:
///  - Throws satastro::error naming the text for any other name.
Scale scale_from_name(std::string_view name);

/// One step of TAI - UTC: from the UTC moment mjd on, TAI - UTC is tai_minus_utc_s.
struct LeapSecond {
  long double mjd = 0.0L;              ///< first day of the new value, MJD (0 h UTC)
  long double tai_minus_utc_s = 0.0L;  ///< TAI - UTC from then on, s
};

/// A table of TAI - UTC, the basis of TT - UTC for a Time.
///
/// Notes:
///  - Immutable once made; shared by any number of threads and Times.
///  - builtin(): the steps from 1972 through 2017 January 1 (TAI - UTC = 37 s),
///    expiring on 2026 June 28 (the expiry of the IERS table that announced
///    no further step, as compiled in).
///  - from_file(): the built-in steps plus the later steps of a file in the
///    IERS/NTP leap-seconds.list format, and the file's expiry.
///  - A moment after the expiry is converted with the last step; Time marks
///    it (Time::past_expiry), it is never silently taken as certain.
class LeapSecondTable {
 public:
  /// The table compiled into the library.
  static std::shared_ptr<const LeapSecondTable> builtin();

  /// The built-in table extended by a leap-seconds.list file.
  ///
  /// Given:
  ///  - path: the file (lines "NTP-seconds TAI-UTC" and "#@ NTP-seconds",
  ///    the expiry; other '#' lines are comments).
  ///
  /// Notes:
  ///  - Throws satastro::error naming the file and the line when it cannot
  ///    be read (a directory included), a line is malformed (each number
  ///    must be a whole number of seconds, read independently of the C
  ///    locale: "-1", "38.9" or "38abc" are refused; a line is at most 4096
  ///    characters), the steps are not in order, or a step up to 2017
  ///    January 1 disagrees with the built-in table.
  ///  - A step of several seconds is a leap second of as many seconds (UTC
  ///    runs 23:59:60, 23:59:61, ... before the next day). A negative step
  ///    (a day without 23:59:59) is refused: the typed Time does not model
  ///    it.
  static std::shared_ptr<const LeapSecondTable> from_file(const std::string& path);

  /// The table a Time takes by default: the built-in one, or the file that
  /// expires latest, of $SATASTRO_LEAP_SECONDS,
  /// /usr/share/zoneinfo/leap-seconds.list and the data directory's
  /// leap-seconds.list (data_update.h). Read once per process
  /// (thread-safe); an unreadable file is skipped.
  static std::shared_ptr<const LeapSecondTable> standard();

  /// TT - UTC at a UTC moment, s.
  ///
  /// Notes:
  ///  - 1960 and 1961: the official relation (see the file's notes); from
  ///    1962 to MJD 57204 (2015 July 1) and before 1960 the library's
  ///    TRANSUTCTOTDT, the same bits; from then on the step in force plus
  ///    32.184 s. NaN gives NaN.
  long double tt_minus_utc(long double utc_mjd) const;

  /// TT - UTC at a UTC moment, days, formed as TRANSUTCTOTDT forms its
  /// DELTATA (so utc_mjd + tt_minus_utc_days(utc_mjd) is its TT, the same
  /// bits before 2015 July 1 but for 1960 and 1961).
  long double tt_minus_utc_days(long double utc_mjd) const;

  /// TAI - UTC at a UTC moment from 1972 on, s (10 s before 1972, where the
  /// table holds no step; the library's smooth rates of 1961-1971 are not
  /// steps of this table). With in_leap_second, the value after the step
  /// that ends utc_mjd's day.
  long double tai_minus_utc(long double utc_mjd, bool in_leap_second = false) const;

  /// The steps from 1972 on, in order.
  const std::vector<LeapSecond>& steps() const { return steps_; }
  /// The last day the table is known to hold, MJD (UTC).
  long double expiry_mjd() const { return expiry_mjd_; }
  /// Where the table came from: "built-in" or the file's path.
  const std::string& source() const { return source_; }

  /// A table of the given steps (from 1972 on, in order, the built-in ones
  /// first), expiry and source. Prefer builtin(), from_file() or standard().
  ///
  /// Notes:
  ///  - Throws satastro::error for no steps, a step not at 0 h of a day or
  ///    not after the one before, or a step that lowers TAI - UTC.
  LeapSecondTable(std::vector<LeapSecond> steps, long double expiry_mjd, std::string source);

 private:
  static void check_steps(const std::vector<LeapSecond>& steps, const std::string& where);
  std::vector<LeapSecond> steps_;
  long double expiry_mjd_;
  std::string source_;
};

/// One moment in every scale of the typed API.
///
/// Notes:
///  - Holds the moment as MJD in UTC, TT and TDB (80-bit each): the value a
///    Time was made from is kept exactly, the others derived from it, so
///    Time::from_mjd(x, s).mjd(s) == x bit for bit.
///  - During a leap second (UTC 23:59:60 of a step day; 23:59:60 to
///    23:59:6n for a step of n seconds) the UTC MJD repeats the last n
///    seconds of the day, as a UTC MJD cannot name them; in_leap_second()
///    tells, and iso_utc() prints 23:59:60 on.
///  - Cheap to copy; immutable.
class Time {
 public:
  /// A moment from its UTC calendar date and time of day (not civil time).
  ///
  /// Given:
  ///  - year 1900..2100, month 1..12, day 1..days of the month, hour 0..23,
  ///    minute 0..59, second 0 <= s < 60 (< 60 + n in the last minute of a
  ///    day that ends in a leap second of n seconds, 60.005 on 1960 December
  ///    31, 60.1 on the seven days of 1963-1965 before a step of +0.1 s,
  ///    60.107758 on 1971 December 31; < 59.95 on 1961 July 31 and < 59.9
  ///    on 1968 January 31, whose last 0.05 s and 0.1 s UTC skipped).
  ///  - table: the leap-second table (default: LeapSecondTable::standard()).
  ///
  /// Notes:
  ///  - Throws satastro::error naming the field and its value when a field is
  ///    out of its range or the moment is outside 1900 March 1 to 2100
  ///    February 28.
  ///  - The UTC MJD is the day number plus ((second/60 + minute)/60 +
  ///    hour)/24, the day fraction of the library's FROMDATETOMJD.
  static Time from_utc(int year, int month, int day, int hour, int minute, long double second,
                       std::shared_ptr<const LeapSecondTable> table = nullptr);

  /// A moment from ISO 8601 text in UTC.
  ///
  /// Given:
  ///  - iso_utc: "YYYY-MM-DDTHH:MM:SS[.fff...]" with an optional "Z" (or
  ///    the offset "+00:00"; another offset is refused), a
  ///    blank in place of the "T", or a date alone "YYYY-MM-DD" (0 h);
  ///    "HH:MM" without seconds is accepted too. The fraction is read as an
  ///    exact decimal, rounded once into 80 bits.
  ///
  /// Notes:
  ///  - Throws satastro::error quoting the text when it is not such a
  ///    moment, and as from_utc when a field is out of range.
  static Time parse(std::string_view iso_utc, std::shared_ptr<const LeapSecondTable> table = nullptr);

  /// A moment from an MJD in a scale.
  ///
  /// Notes:
  ///  - TT from UTC as TRANSUTCTOTDT does (UTC + (TT - UTC)/86400); UTC from
  ///    TT and TT from TDB by fixed-point iteration of those conversions.
  ///  - Throws satastro::error for a NaN or infinite mjd or a moment outside
  ///    1900 March 1 to 2100 February 28.
  static Time from_mjd(long double mjd, Scale scale, std::shared_ptr<const LeapSecondTable> table = nullptr);

  /// The moment as MJD in a scale, days.
  long double mjd(Scale scale) const;
  /// TT - UTC at this moment, s.
  long double tt_minus_utc() const;
  /// The UTC moment as ISO 8601 text, "YYYY-MM-DDTHH:MM:SS.fffZ", with
  /// decimals (0 to 18) digits of the second, rounded half up.
  ///
  /// Notes:
  ///  - Throws satastro::error naming decimals when it is outside 0 to 18.
  std::string iso_utc(int decimals = 3) const;
  /// The moment in a scale as "YYYY-MM-DDTHH:MM:SS.fff" plus " TT" or " TDB"
  /// (UTC as iso_utc), the calendar of that scale's MJD.
  ///
  /// Notes:
  ///  - Throws satastro::error naming decimals when it is outside 0 to 18.
  std::string iso(Scale scale, int decimals = 3) const;
  /// Whether the moment lies within a leap second (UTC 23:59:60).
  bool in_leap_second() const { return in_leap_second_; }
  /// Whether the moment lies after the expiry of its leap-second table: TT -
  /// UTC is then the last step's, not a certain value.
  bool past_expiry() const;
  /// The leap-second table of the moment.
  const std::shared_ptr<const LeapSecondTable>& table() const { return table_; }
  /// This moment, holding its table through another handle.
  ///
  /// Given:
  ///  - handle: a shared pointer to this moment's own table (the same
  ///    object), typically one with a reference count of its own (a
  ///    shared_ptr made with a deleter that keeps table()).
  ///
  /// Notes:
  ///  - The same bits in every scale; the Times made from the result (by
  ///    plus_seconds, by copies) count their references on handle's count.
  ///    Threads that each make many Times from their own moments, each
  ///    with a handle of its own, then never meet on one count (whose cache
  ///    line every copy of a Time writes).
  ///  - Throws satastro::error when handle points to another table or none.
  Time with_table_handle(std::shared_ptr<const LeapSecondTable> handle) const;

  /// A copy. A Time is a value: a move copies too, so a Time moved from
  /// keeps its moment and table and stays usable.
  Time(const Time&) = default;
  /// Assigns a copy (as the copy).
  Time& operator=(const Time&) = default;

  /// This moment plus seconds of uniform time (TT), s.
  Time plus_seconds(long double seconds) const;
  /// The uniform time (TT) from other to this moment, s.
  long double seconds_since(const Time& other) const;

  /// Whether both name the same TT (and UTC) bits.
  bool operator==(const Time& other) const;

 private:
  Time() = default;
  long double utc_ = 0.0L, tt_ = 0.0L, tdb_ = 0.0L;
  long double delta_ = 0.0L;  // TT - UTC, days, as the conversion used it
  bool in_leap_second_ = false;
  std::shared_ptr<const LeapSecondTable> table_;
};

}  // namespace satastro
