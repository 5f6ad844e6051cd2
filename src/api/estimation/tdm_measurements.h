/// \file
/// The observations of a tracking data message as measurement models, and
/// the message of simulated observations.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <satastro/measurements.h>
#include <satastro/tdm.h>

namespace satastro {

/// The sigmas given to the observations read from a message (a TDM holds
/// none).
struct TdmSigmas {
  long double range_km = 0.010L;          ///< RANGE, km
  long double range_rate_km_s = 1.0E-5L;  ///< DOPPLER_INSTANTANEOUS, km/s
  long double angle_rad = 0.01L * 3.14159265358979323846264338327950288L / 180.0L;  ///< ANGLE_1, ANGLE_2, rad
};

/// The measurements of a message's records.
///
/// Given:
///  - tdm: the message; stations: the stations, matched by name to each
///    segment's PARTICIPANT_1; sigmas: the sigmas of each kind.
///
/// Returned:
///  - in the order of the records: RANGE (RANGE_UNITS km, the default) as
///    a two-way range, DOPPLER_INSTANTANEOUS (km/s, positive receding) as a
///    two-way range rate, and each ANGLE_1 with the ANGLE_2 of the same
///    moment (degrees) as azimuth-elevation (ANGLE_TYPE AZEL) or right
///    ascension-declination (RADEC, REFERENCE_FRAME EME2000 (the fixed
///    system, the default), GCRF, TOD or MOD). Other keywords are left
///    out.
///
/// Notes:
///  - Throws satastro::error naming the segment and the value for a
///    participant no station is named after, RANGE_UNITS other than km, an
///    ANGLE_TYPE other than AZEL or RADEC, an ANGLE_1 without its ANGLE_2
///    (or the reverse), a sigma that is not finite and positive.
std::vector<Measurement> measurements_from_tdm(const Tdm& tdm, std::span<const Station> stations,
                                               const TdmSigmas& sigmas = {});

/// The message of ground observations: a segment per station and angle
/// kind, in the order they first appear, with PARTICIPANT_1 the station's
/// name, PARTICIPANT_2 the object, MODE SEQUENTIAL, PATH 1,2,1 and the
/// units; the records in the observations' order.
///
/// Notes:
///  - Throws satastro::error for an observation that is not a ground kind,
///    a station without a name, or a bad creation moment.
Tdm tdm_from_measurements(std::span<const Measurement> measurements, const std::string& object,
                          const std::string& originator, const Time& creation);

}  // namespace satastro
