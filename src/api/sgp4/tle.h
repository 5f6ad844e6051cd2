/// \file
/// Typed orbit representations beside the Cartesian state: condition vectors
/// and NORAD two-line element sets (read one by one or as whole catalogues
/// that keep going past their bad sets, written, and converted to and from a
/// state by the library's intermediate orbit of two fixed centres; SGP4/SDP4
/// is in sgp4.h, the OMM forms of the same elements in omm.h).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/propagator.h>
#include <satastro/time.h>

namespace satastro {

/// An equator (or meridian) condition vector: range, speed, the flight-path
/// angle and the orbit's plane and phase.
struct ConditionVector {
  long double range_km = 0.0L;            ///< distance from the Earth's centre, km
  long double speed_km_s = 0.0L;          ///< speed, km/s
  long double flight_path_rad = 0.0L;     ///< angle of the velocity above the local horizontal, rad
  long double inclination_rad = 0.0L;     ///< inclination, rad
  long double node_rad = 0.0L;            ///< node, rad
  long double arg_latitude_rad = 0.0L;    ///< argument of latitude, rad
};

/// The condition vector of a position and velocity (CARTTOCOND, or
/// CARTTOCONZ against the z-x plane with meridian).
///
/// Notes:
///  - Throws satastro::error naming the quantity that does not exist (a zero
///    position or velocity, motion along the radius), or the component that
///    is NaN or infinite.
ConditionVector to_condition_vector(const Vec3& position, const Vec3& velocity, bool meridian = false);

/// The position and velocity of a condition vector (CONDTOCART or
/// CONZTOCART), as {position, velocity}.
///
/// Notes:
///  - Throws satastro::error for a NaN or infinite member (named).
std::array<Vec3, 2> from_condition_vector(const ConditionVector& c, bool meridian = false);

/// The mean elements of one NORAD two-line element set, in its own units.
struct TwoLineElements {
  std::string name;                         ///< the name line, blank-trimmed ("" without one)
  long satellite_number = 0;                ///< catalogue number, columns 3-7 (Alpha-5 above 99999: A0000 is 100000, Z9999 339999)
  char classification = 'U';                ///< column 8 (a printable character or blank)
  std::string international_designator;     ///< columns 10-17, blank-trimmed
  int epoch_year = 0;                       ///< four digits: 57-99 are 19xx, 00-56 20xx
  long double epoch_day = 0.0L;             ///< day of the year with its fraction, 1.0 = 1 January 0 h UTC
  long double mean_motion_dot = 0.0L;       ///< first derivative of the mean motion / 2, rev/day^2 (the field as written)
  long double mean_motion_ddot = 0.0L;      ///< second derivative / 6, rev/day^3
  long double bstar = 0.0L;                 ///< B*, 1/earth radii
  int ephemeris_type = 0;                   ///< column 63
  int element_number = 0;                   ///< columns 65-68
  long double inclination_deg = 0.0L;       ///< degrees
  long double node_deg = 0.0L;              ///< right ascension of the ascending node, degrees
  long double eccentricity = 0.0L;          ///< with the leading decimal point supplied
  long double arg_perigee_deg = 0.0L;       ///< degrees
  long double mean_anomaly_deg = 0.0L;      ///< degrees
  long double mean_motion = 0.0L;           ///< revolutions per day
  long revolution_number = 0;               ///< at the epoch

  /// The epoch (UTC).
  Time epoch() const;

  /// The position and velocity at a moment by FROMNORADTODESCART, in the
  /// frame of the elements (TEME for a NORAD set), km and km/s.
  ///
  /// Notes:
  ///  - The library's DNOB is the rate of the mean motion itself, so twice
  ///    the first-derivative field is passed. The epoch and the moment are
  ///    taken as UTC MJDs.
  ///  - Throws satastro::error naming the quantity when the conversion has no
  ///    result (an equatorial orbit, e outside [0, 1), an eccentricity near 1
  ///    for which the series do not converge, a mean motion that is not
  ///    positive, a NaN or infinite element).
  State state_at(const Time& t) const;

  /// The two lines (69 characters each, checksums computed), without the name.
  ///
  /// Notes:
  ///  - Each field at the decimals of the format (numbers written
  ///    independently of the C locale), or, where the value is that of a
  ///    text with more decimals that still fits the columns (a field read
  ///    so: node "3.248724", mean motion ".0000000015"), with those
  ///    decimals, so that what parse_tle reads is written back; a value no
  ///    text of the columns holds is rounded to the format's decimals. The
  ///    exponent fields (second derivative, B*) write magnitudes below 1E-10
  ///    at the exponent -9 ("00001-9" for 1E-14), those below 5E-15 as 0.
  ///    An epoch day that rounds to the end of its year (the last 0.43 ms of
  ///    it) is written as day 1.00000000 of the next year. A catalogue
  ///    number above 99999 is written in the Alpha-5 form (a letter for the
  ///    ten-thousands, A = 10 to Z = 33 without I and O, then four digits).
  ///  - Throws satastro::error naming the field and its value when it does
  ///    not fit its columns or is outside the bounds parse_tle reads (an
  ///    epoch year outside 1957 to 2056, an epoch day outside 1 to the days
  ///    of its year, an angle outside 0 to 180 or 0 to 360 degrees, an
  ///    eccentricity that rounds to 1, a mean motion not above 0, of 100 or
  ///    more, or so small that it rounds to 0 in its columns, a catalogue
  ///    number outside 0 to 339999, a first-derivative field of magnitude 1
  ///    or more after its
  ///    rounding, a classification that is neither printable nor blank, a
  ///    NaN ...).
  std::array<std::string, 2> lines() const;
};

/// Options of the catalogue reader.
struct TleReadOptions {
  /// Verify the checksum in column 69 of each line (false: read the sets of
  /// files whose checksums are not kept, e.g. hand-made test sets).
  bool verify_checksums = true;
};

/// One set of a catalogue and where it stands in the text.
struct CatalogueEntry {
  TwoLineElements elements;  ///< the set
  int line = 0;              ///< the number (from 1) of the line that begins it: its line 1, or the record of an OMM
  std::string extra;         ///< two-line sets: the text after column 69 of line 2, blank-trimmed ("" for none)
};

/// A set of a catalogue that could not be read.
struct CatalogueError {
  int line = 0;                 ///< the number (from 1) of the line at fault
  long satellite_number = -1;   ///< the set's catalogue number where it could be read, else -1
  std::string name;             ///< the set's name line or OBJECT_NAME ("" without one)
  std::string what;             ///< what is wrong (the columns or the field and the cause)
};

/// The sets of a catalogue that could be read, in the order of the text,
/// and one error for each that could not.
struct Catalogue {
  std::vector<CatalogueEntry> sets;     ///< the good sets
  std::vector<CatalogueError> errors;   ///< the bad sets and stray lines, in the order of the text
};

/// Reads a catalogue of two-line element sets as their users write them,
/// keeping on past a bad set.
///
/// Given:
///  - text: pairs of lines "1 ..." and "2 ...", each optionally preceded by
///    a name line (a "0 " prefix is dropped); options: see TleReadOptions.
///
/// Returned:
///  - the sets that could be read, each with the number of its line 1 and
///    the text after column 69 of its line 2; one CatalogueError for each
///    set that could not (a checksum that does not match, a line shorter
///    than 69 characters, a field that is not a number or out of its range,
///    line 2's catalogue number not that of line 1), for a line 1 without a
///    line 2, a line 2 without a line 1 and a name line without its set.
///
/// Notes:
///  - A UTF-8 byte-order mark at the start, CR LF line ends, blank lines and
///    comment lines (first non-blank character '#') are skipped; blanks
///    before a line are dropped (its columns count from its first non-blank
///    character); text after column 69 is kept in CatalogueEntry::extra.
///  - The columns and bounds of each field are those of parse_tle; numbers
///    are read independently of the C locale.
///  - A bad set costs only itself: a line 1 and the line 2 after it are one
///    set, good or bad. Lines of more than 4096 characters are errors.
///  - Never throws for any text (short of memory).
Catalogue read_catalogue(std::string_view text, const TleReadOptions& options = {});

/// Reads two-line element sets from text: pairs of lines "1 ..." and
/// "2 ...", each optionally preceded by a name line (a "0 " prefix is
/// dropped), every set good or none returned.
///
/// Notes:
///  - Lines as read_catalogue takes them (comments, blank lines, a
///    byte-order mark, blanks before a line, text after column 69).
///  - Columns as the format defines them, each line at least 69 characters.
///    The checksum (column 69: the digits plus one per '-', modulo 10) of
///    each line is verified, and both lines must carry the same catalogue
///    number.
///  - The fields: the catalogue number (columns 3-7) five digits or the
///    Alpha-5 form (a letter other than I and O, then four digits: A0000
///    is 100000, Z9999 339999; the checksum counts its digits alone); the
///    classification (column 8) printable or blank; the
///    epoch day in 1 to the days of its year; the first derivative (columns
///    34-43) a sign or blank, a point and at most 8 decimals; the angles in
///    0 to 180 (inclination) or 0 to 360 degrees; the mean motion above 0
///    (and below 100, its columns' bound) revolutions per day. These are
///    the bounds TwoLineElements::lines writes, so what one reads the other
///    writes.
///  - Throws satastro::error "parse_tle: line N: ..." for the first bad set
///    or stray line of the text (the first CatalogueError of
///    read_catalogue: the column range and what is wrong), and
///    "parse_tle: no two-line set in the text" for a text without a set
///    (empty, blank or comments only).
std::vector<TwoLineElements> parse_tle(std::string_view text);

/// The mean elements of a state by FROMDESCARTTONORAD, as a two-line set.
///
/// Notes:
///  - The elements refer to TEME, the frame of the sets: a state of another
///    inertial frame is carried into TEME first (inertial_state; a TEME
///    state of Sgp4 or state_at as it is), one of an Earth-fixed frame is
///    refused naming its frame.
///  - The epoch is the state's epoch; the derivative fields and B* are 0;
///    satellite_number and name as given.
///  - Throws satastro::error naming the element that does not exist (an
///    unbound state, an equatorial orbit, e = 0 for the perigee), or the
///    component of the state that is NaN or infinite.
TwoLineElements tle_from_state(const State& state, long satellite_number = 99999, std::string name = "");

}  // namespace satastro
