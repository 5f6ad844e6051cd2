/*
 * Converts between tracking data messages and measurement objects, in both directions. Reading
 * matches a segment to a station by name, takes units, angle type and frame from the segment's
 * metadata, then walks its records and builds measurements with the caller's sigmas. Writing
 * checks an observation, finds or opens a segment for its station and angle kind, and appends its
 * records there. Both directions share their conventions: degrees in the message against radians
 * in the measurement, and an ANGLE_1 directly followed by its ANGLE_2.
 */
#include <satastro/tdm_measurements.h>

#include <cmath>
#include <map>
#include <string>

#include <satastro/error.h>
#include <satastro/uncontyp.h>

#include "../internal/common.h"

namespace satastro {

using internal::num;

std::vector<Measurement> measurements_from_tdm(const Tdm& tdm, std::span<const Station> stations,
                                               const TdmSigmas& sigmas) {
  const std::string who = "measurements_from_tdm";
  for (const long double s : {sigmas.range_km, sigmas.range_rate_km_s, sigmas.angle_rad})
    if (!std::isfinite(s) || !(s > 0.0L)) throw error(who + ": a sigma = " + num(s) + " is not finite and positive");
  std::vector<Measurement> out;
  for (std::size_t k = 0; k < tdm.segments.size(); ++k) {
    const TdmSegment& seg = tdm.segments[k];
    const std::string where = who + ": segment " + std::to_string(k + 1);
    const std::string participant = seg.meta("PARTICIPANT_1");
    const Station* station = nullptr;
    std::string names;
    // The loop runs on after a match because names must list the stations for the error text. If
    // two stations share the name, the later one is used.
    for (const Station& s : stations) {
      if (s.name() == participant) station = &s;
      names += (names.empty() ? "" : ", ") + ("\"" + s.name() + "\"");
    }
    if (!station)
      throw error(where + ": no station is named \"" + participant + "\" (PARTICIPANT_1); the stations are " +
                  (names.empty() ? std::string("none") : names));
    const std::string units = seg.meta("RANGE_UNITS");
    const std::string angle = seg.meta("ANGLE_TYPE");
    const std::string frame_name_text = seg.meta("REFERENCE_FRAME");
    // EME2000 and an absent REFERENCE_FRAME both leave Fixed. An unknown name is refused only for
    // RADEC, since azimuth and elevation do not use frame.
    Frame frame = Frame::Fixed;
    if (frame_name_text == "GCRF") frame = Frame::GCRS;
    else if (frame_name_text == "TOD") frame = Frame::True;
    else if (frame_name_text == "MOD") frame = Frame::Mean;
    else if (!frame_name_text.empty() && frame_name_text != "EME2000" && angle == "RADEC")
      throw error(where + ": REFERENCE_FRAME = \"" + frame_name_text + "\" is not EME2000, GCRF, TOD or MOD");
    for (std::size_t r = 0; r < seg.data.size(); ++r) {
      const TdmRecord& rec = seg.data[r];
      if (rec.keyword == "RANGE") {
        // Tested when a RANGE record is met, so a segment without ranges may state other units.
        if (!units.empty() && units != "km")
          throw error(where + ": RANGE_UNITS = \"" + units + "\" is not km");
        out.push_back(Measurement::range(*station, rec.epoch, rec.value, sigmas.range_km));
      } else if (rec.keyword == "DOPPLER_INSTANTANEOUS") {
        out.push_back(Measurement::range_rate(*station, rec.epoch, rec.value, sigmas.range_rate_km_s));
      } else if (rec.keyword == "ANGLE_1" || rec.keyword == "ANGLE_2") {
        if (angle != "AZEL" && angle != "RADEC")
          throw error(where + ": ANGLE_TYPE = \"" + angle + "\" is not AZEL or RADEC");
        const bool first = rec.keyword == "ANGLE_1";
        const std::string other = first ? "ANGLE_2" : "ANGLE_1";
        // The bound is tested before record r + 1 is read. A complete pair is consumed whole
        // below, so an ANGLE_2 that reaches this point is unpaired and is refused, as is a pair
        // split by another record.
        if (!first || r + 1 >= seg.data.size() || seg.data[r + 1].keyword != other ||
            !(seg.data[r + 1].epoch == rec.epoch))
          throw error(where + ": the " + rec.keyword + " at " + rec.epoch.iso_utc(6) + " (line " +
                      std::to_string(rec.line) + ") has no " + other + " of the same moment after it");
        const long double a1 = rec.value * GRARAD, a2 = seg.data[r + 1].value * GRARAD;
        if (angle == "AZEL")
          out.push_back(Measurement::az_el(*station, rec.epoch, a1, a2, sigmas.angle_rad));
        else
          out.push_back(Measurement::ra_dec(*station, rec.epoch, a1, a2, sigmas.angle_rad, frame));
        // Steps over the ANGLE_2 just used: with the pair at r = 4 and 5, the loop goes on at 6.
        ++r;
      }
    }
  }
  return out;
}

Tdm tdm_from_measurements(std::span<const Measurement> measurements, const std::string& object,
                          const std::string& originator, const Time& creation) {
  const std::string who = "tdm_from_measurements";
  Tdm tdm;
  tdm.creation_date = creation.iso_utc(3);
  if (!tdm.creation_date.empty() && tdm.creation_date.back() == 'Z') tdm.creation_date.pop_back();
  tdm.originator = originator.empty() ? "SATASTRO" : originator;
  // Maps a station name and angle kind (0 none, 1 AZEL, 2 RADEC) to an index in tdm.segments. An
  // index stays valid when push_back moves the segments; a pointer would not.
  std::map<std::pair<std::string, int>, std::size_t> segment_of;
  for (std::size_t k = 0; k < measurements.size(); ++k) {
    const Measurement& m = measurements[k];
    check_measurement(m, who + ": measurements[" + std::to_string(k) + "]");
    if (!m.station)
      throw error(who + ": measurements[" + std::to_string(k) + "] is a " + measurement_type_name(m.type) +
                  " observation: a tracking data message holds ground observations");
    if (m.station->name().empty()) throw error(who + ": measurements[" + std::to_string(k) + "]'s station has no name");
    const int angle = m.type == MeasurementType::AzEl ? 1 : m.type == MeasurementType::RaDec ? 2 : 0;
    // Ranges and rates go with the station's first segment of any kind.
    std::pair<std::string, int> key{m.station->name(), angle};
    auto it = segment_of.find(key);
    // A range or rate without an entry of its own tries the station's AZEL segment, then its RADEC
    // one, before a new segment is opened.
    if (it == segment_of.end() && angle == 0)
      for (int a = 1; a <= 2 && it == segment_of.end(); ++a) it = segment_of.find({m.station->name(), a});
    if (it == segment_of.end()) {
      TdmSegment s;
      s.metadata = {{"TIME_SYSTEM", "UTC"},     {"PARTICIPANT_1", m.station->name()},
                    {"PARTICIPANT_2", object.empty() ? "OBJECT" : object},
                    {"MODE", "SEQUENTIAL"},     {"PATH", "1,2,1"}};
      if (angle == 1) s.metadata.emplace_back("ANGLE_TYPE", "AZEL");
      if (angle == 2) {
        s.metadata.emplace_back("ANGLE_TYPE", "RADEC");
        s.metadata.emplace_back("REFERENCE_FRAME", "EME2000");
        if (m.frame != Frame::Fixed)
          throw error(who + ": measurements[" + std::to_string(k) + "] is in " + frame_name(m.frame) +
                      "; the message takes right ascensions of the fixed system (EME2000)");
      }
      s.metadata.emplace_back("RANGE_UNITS", "km");
      tdm.segments.push_back(std::move(s));
      it = segment_of.emplace(key, tdm.segments.size() - 1).first;
      // A segment opened by a range is also entered as the station's AZEL segment, so later
      // azimuths join it. For one station giving a range, an azimuth-elevation and a right
      // ascension-declination in turn, the first two share segment 0 and the third opens segment
      // 1.
      if (angle == 0) segment_of.emplace(std::make_pair(m.station->name(), 1), tdm.segments.size() - 1);
    }
    TdmSegment& s = tdm.segments[it->second];
    // A segment opened by a range has no ANGLE_TYPE until its first angles arrive.
    if (angle != 0 && s.meta("ANGLE_TYPE").empty()) s.metadata.emplace_back("ANGLE_TYPE", angle == 1 ? "AZEL" : "RADEC");
    switch (m.type) {
      case MeasurementType::Range: s.data.push_back(TdmRecord{"RANGE", m.epoch, m.value[0], 0}); break;
      case MeasurementType::RangeRate:
        s.data.push_back(TdmRecord{"DOPPLER_INSTANTANEOUS", m.epoch, m.value[0], 0});
        break;
      case MeasurementType::AzEl:
      case MeasurementType::RaDec:
        // The two records must stay adjacent and of one epoch, or measurements_from_tdm would
        // refuse the message.
        s.data.push_back(TdmRecord{"ANGLE_1", m.epoch, m.value[0] * RADGRA, 0});
        s.data.push_back(TdmRecord{"ANGLE_2", m.epoch, m.value[1] * RADGRA, 0});
        break;
      default: break;
    }
  }
  if (tdm.segments.empty()) throw error(who + ": no observations are given");
  return tdm;
}

}  // namespace satastro
