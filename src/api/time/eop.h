/// \file
/// Earth orientation data: UT1 - UTC and the coordinates of the pole from
/// the IERS series (EOP C04 and finals2000A), interpolated at a moment, and
/// the choice of Earth orientation that the terrestrial systems, stations
/// and look angles take.
///
/// Without a table the library's terrestrial system is the true pole of
/// date with UT1 = UTC + a given constant; with a table UT1 - UTC comes
/// from it, and the ITRF (Frame::ITRF in astro.h) adds the polar motion.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/time.h>

namespace satastro {

/// One day of an Earth orientation series, as the file gives it.
struct EopRecord {
  long double mjd = 0.0L;              ///< the moment, MJD (UTC, 0 h of the day in the IERS series)
  long double x_pole_arcsec = 0.0L;    ///< x coordinate of the pole, arcsec
  long double y_pole_arcsec = 0.0L;    ///< y coordinate of the pole, arcsec
  long double ut1_minus_utc_s = 0.0L;  ///< UT1 - UTC, s
  bool predicted = false;              ///< a prediction (flag "P" of finals2000A), not an observed value
  long double dx_mas = 0.0L;           ///< celestial pole offset dX of the IAU 2006/2000A CIP, mas (0 where the file gives none)
  long double dy_mas = 0.0L;           ///< celestial pole offset dY, mas (0 where the file gives none)
};

/// How an EopTable interpolates between its days.
///
/// Notes:
///  - The two differ by up to 1.2e-4 s in UT1 - UTC and 0.8 mas in the pole
///    on the daily C04 series of 1972-2022 (where the rate of UT1 changes
///    fastest); linear is what astropy's IERS tables give, to 1e-16 s.
enum class EopInterpolation {
  /// Linear interpolation between the two days either side (the default).
  Linear,
  /// Four-point Lagrange interpolation on the two days either side of the
  /// moment (the method IERS Gazette no. 13 recommends; linear in the first
  /// and last interval of the table).
  Lagrange4,
};

/// What an EopTable does for a moment outside the span of its days.
enum class EopOutside {
  Refuse,  ///< throw satastro::error naming the moment and the span
  Hold,    ///< give the first or last day's values, marked EopValues::held
};

/// The choices of an EopTable.
struct EopOptions {
  /// The interpolation (linear by default).
  EopInterpolation interpolation = EopInterpolation::Linear;
  /// Outside the span: refuse (default) or hold the end values.
  EopOutside outside = EopOutside::Refuse;
  /// The table of TAI - UTC whose steps are taken out of UT1 - UTC before
  /// interpolating (nullptr: LeapSecondTable::standard()).
  std::shared_ptr<const LeapSecondTable> leap_seconds;
  /// finals2000A: the Bulletin B values (columns 135-165) on the days that
  /// have them, Bulletin A on the others (as astropy's IERS_A does); false
  /// (default): Bulletin A throughout. EOP C04 has one series and ignores it.
  bool bulletin_b = false;
};

/// The Earth orientation at one moment.
struct EopValues {
  long double ut1_minus_utc_s = 0.0L;  ///< UT1 - UTC, s
  long double x_pole_arcsec = 0.0L;    ///< x coordinate of the pole, arcsec
  long double y_pole_arcsec = 0.0L;    ///< y coordinate of the pole, arcsec
  bool held = false;                   ///< outside the table's span: the end values held (EopOutside::Hold)
  bool predicted = false;              ///< a predicted day took part in the interpolation
  long double dx_mas = 0.0L;           ///< celestial pole offset dX, mas (the GCRS X of the CIP less the model's)
  long double dy_mas = 0.0L;           ///< celestial pole offset dY, mas
};

/// A table of Earth orientation parameters: UT1 - UTC and the pole by day.
///
/// Notes:
///  - Immutable once made; shared by any number of threads through
///    std::shared_ptr<const EopTable>, as LeapSecondTable.
///  - UT1 - UTC steps by one second at each leap second; the table takes
///    the steps out before interpolating (it interpolates UT1 - TAI, with
///    TAI - UTC = TT - UTC - 32.184 s of its leap-second table, which also
///    holds the smooth rates of 1961-1971) and puts back TAI - UTC of the
///    moment asked.
///  - The pole coordinates are interpolated as they stand. No tidal terms
///    are removed or restored: the daily values of both series include them.
class EopTable {
 public:
  /// A table from a file of EOP C04 or finals2000A, told apart by its lines.
  ///
  /// Given:
  ///  - path: the file. EOP C04 (the IERS 14 C04 series, lines
  ///    "YYYY MM DD MJD x y UT1-UTC ..." after a header, or the 20 C04
  ///    layout "YYYY MM DD HH MJD.00 x y UT1-UTC ..."; lines that do not
  ///    start with a digit are header lines) or finals2000A (the IERS
  ///    Rapid Service fixed columns: MJD in 8-15, x in 19-27, y in 38-46,
  ///    UT1 - UTC in 59-68, the Bulletin A values, or with
  ///    EopOptions::bulletin_b those of Bulletin B in 135-165 where a day
  ///    has them; the lines of future days without values, a date and an
  ///    MJD alone, end the table).
  ///    The celestial pole offsets dX, dY are read where the file gives
  ///    them (0 elsewhere): in EOP C04 the two fields after LOD (14 C04) or
  ///    after UT1 - UTC (20 C04), arcsec; in finals2000A columns 98-106 and
  ///    117-125 (Bulletin A) or 166-175 and 176-185 (Bulletin B), mas.
  ///  - options: interpolation, what to do outside the span, leap seconds.
  ///
  /// Notes:
  ///  - Throws satastro::error naming the file and the line when the file
  ///    cannot be read, is larger than 64 MiB, a line is longer than 1024
  ///    characters or malformed (a field that is not a number, a date that
  ///    does not match its MJD, a value out of range: |x|, |y| > 10 arcsec,
  ///    |UT1 - UTC| > 2 s, |dX|, |dY| > 1000 mas), the days do not follow one another (a gap of more
  ///    than 31 days, or not increasing), or it holds fewer than two days.
  ///  - A line that is not whole is refused the same way: a C04 line with
  ///    other fields than the first day's line, or a field with other
  ///    decimals (the series is written in fixed formats); a finals2000A
  ///    line that ends inside one of the format's fields, lacks x, y or
  ///    UT1 - UTC, or has values after a day without them; with bulletin_b,
  ///    a day with some of the three Bulletin B values but not all. The
  ///    optional columns of finals2000A are read as far as a line has them.
  static std::shared_ptr<const EopTable> from_file(const std::string& path, const EopOptions& options = {});

  /// A table from the text of such a file; source names it in messages.
  ///
  /// Notes:
  ///  - As from_file, the messages naming source and the line.
  static std::shared_ptr<const EopTable> from_text(std::string_view text, const std::string& source,
                                                   const EopOptions& options = {});

  /// The values at a UTC moment, MJD.
  ///
  /// Notes:
  ///  - Throws satastro::error for a NaN or infinite moment, and, with
  ///    EopOutside::Refuse, for a moment before the first or after the last
  ///    day, naming the moment and the span.
  EopValues at(long double utc_mjd) const;
  /// The values at a Time (its UTC MJD).
  EopValues at(const Time& t) const;

  /// The days of the table, in order.
  const std::vector<EopRecord>& records() const { return records_; }
  /// The first day, MJD.
  long double first_mjd() const { return records_.front().mjd; }
  /// The last day, MJD.
  long double last_mjd() const { return records_.back().mjd; }
  /// Where the table came from: the file's path or the given source.
  const std::string& source() const { return source_; }
  /// "EOP C04" or "finals2000A".
  const std::string& format() const { return format_; }
  /// The choices the table was made with.
  const EopOptions& options() const { return options_; }

  /// A table of the given days (at least two, MJD increasing), format name,
  /// source and options. Prefer from_file or from_text.
  ///
  /// Notes:
  ///  - Throws satastro::error when the days are fewer than two, not
  ///    increasing, or hold NaN or infinite values.
  EopTable(std::vector<EopRecord> records, std::string format, std::string source, EopOptions options);

 private:
  std::vector<EopRecord> records_;
  std::vector<long double> ut1_tai_;  // UT1 - TAI of each day, s
  std::vector<long double> x_, y_;    // the pole of each day, arcsec
  std::vector<long double> dx_, dy_;  // the celestial pole offsets of each day, mas
  std::string format_;
  std::string source_;
  EopOptions options_;
};

/// The Earth orientation a terrestrial system takes: UT1 - UTC as a
/// constant, or UT1 - UTC and the pole from a table.
///
/// Notes:
///  - Default: UT1 = UTC, no polar motion (the library's terrestrial system
///    as it has always been).
///  - With eop set, UT1 - UTC and the pole come from the table and
///    ut1_minus_utc_s is not used.
struct EarthOrientation {
  /// UT1 - UTC, s, when no table is given.
  long double ut1_minus_utc_s = 0.0L;
  /// The table, or nullptr.
  std::shared_ptr<const EopTable> eop;
};

}  // namespace satastro
