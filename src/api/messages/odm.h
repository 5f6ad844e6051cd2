/// \file
/// What the orbit data messages (CCSDS OEM and OPM, versions 1 to 3) share:
/// their forms, a keyword kept as text, the 6x6 covariance block, and the
/// moments of their time systems.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <satastro/covariance.h>
#include <satastro/state.h>
#include <satastro/time.h>

namespace satastro {

/// The forms of an orbit data message.
enum class OdmFormat {
  Auto,  ///< told from the text: XML when its first character other than a blank is '<', else KVN
  Kvn,   ///< the keyword = value notation, one keyword (or one ephemeris line) a line
  Xml,   ///< the XML form: an `oem` or `opm` element (header, body, segments)
};

/// A keyword kept as its text: its name, its value and its units ("" none).
struct OdmField {
  std::string keyword;  ///< e.g. "USER_DEFINED_EARTH_MODEL"
  std::string value;    ///< e.g. "WGS-84"
  std::string units;    ///< "" when none was given
};

/// A covariance block: the 6x6 covariance of x, y, z, x_dot, y_dot, z_dot.
struct OdmCovariance {
  std::vector<std::string> comments;  ///< its COMMENT lines
  /// EPOCH of the block as given (an OEM's; "" in an OPM, where it is the
  /// state's epoch).
  std::string epoch;
  /// COV_REF_FRAME ("" none given: the metadata's REF_FRAME): EME2000,
  /// RTN, RSW, TNW, ...
  std::string ref_frame;
  /// The matrix, row-major 6x6, symmetric (from the message's lower
  /// triangle): km**2, km**2/s, km**2/s**2.
  std::array<long double, 36> matrix{};
};

/// The moment of an epoch text of a message in its time system.
///
/// Given:
///  - text: YYYY-MM-DDThh:mm:ss[.d...][Z] or YYYY-DDDThh:mm:ss[.d...][Z].
///  - time_system: the TIME_SYSTEM: UTC, TT, TAI, GPS or TDB (any case).
///
/// Notes:
///  - TAI = TT - 32.184 s, GPS = TAI - 19 s.
///  - Throws satastro::error quoting the text or the time system when it is
///    not one of these.
Time odm_time(std::string_view text, std::string_view time_system = "UTC");

/// The epoch text of a moment in UTC: YYYY-MM-DDThh:mm:ss.d with decimals
/// digits of the second (0 to 18), without the final Z.
std::string odm_epoch(const Time& t, int decimals = 9);

/// The covariance of a block as a Covariance of the typed API.
///
/// Given:
///  - block: the message's block; reference: the state it is about (in the
///    fixed system of J2000.0); metadata_frame: the message's REF_FRAME, used
///    when the block gives no COV_REF_FRAME.
///
/// Notes:
///  - EME2000 is the fixed system; RTN, RSW, RIC and QSW are the RTN axes
///    of the reference state. Throws satastro::error naming the frame for
///    any other, and as the Covariance constructor for a matrix that is not
///    a covariance.
Covariance odm_covariance(const OdmCovariance& block, const State& reference, std::string_view metadata_frame);

/// The block of a Covariance of the state (its parameters' rows left out):
/// COV_REF_FRAME EME2000 or RTN, EPOCH epoch ("" none).
OdmCovariance odm_covariance_block(const Covariance& covariance, const std::string& epoch = "");

}  // namespace satastro
