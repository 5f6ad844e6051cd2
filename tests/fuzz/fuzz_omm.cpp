// libFuzzer target: the OMM reader (XML, KVN, CSV, JSON, and UTF-16 of
// each) and the two-line catalogue reader on any text. Neither may crash or
// throw; a set the OMM reader returns is within the bounds it documents,
// and each writer (JSON, XML, KVN, CSV) writes it so that its reader gives
// back the same elements, bit for bit.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/omm.h>
#include <satastro/tle.h>
#include <satastro/utf8.h>

namespace {

// Whether a text comes back unchanged: valid UTF-8 (which the writers
// keep), without controls but the tab where only JSON can carry them, and
// without blanks at its ends where the reader trims them (all but CSV,
// whose writer quotes them).
bool kept(std::string_view s, satastro::OmmFormat form) {
  const bool json = form == satastro::OmmFormat::Json;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  if (form != satastro::OmmFormat::Csv && !s.empty() && (blank(s.front()) || blank(s.back()))) return false;
  for (std::size_t k = 0; k < s.size();) {
    const std::size_t n = satastro::utf8_sequence_length(s, k);
    if (n == 0 || (!json && static_cast<unsigned char>(s[k]) < 0x20 && s[k] != '\t')) return false;
    k += n;
  }
  return true;
}

bool same(const satastro::TwoLineElements& a, const satastro::TwoLineElements& b, bool texts) {
  return (!texts || (a.name == b.name && a.international_designator == b.international_designator)) &&
         a.satellite_number == b.satellite_number && a.classification == b.classification &&
         a.epoch_year == b.epoch_year && a.epoch_day == b.epoch_day && a.mean_motion_dot == b.mean_motion_dot &&
         a.mean_motion_ddot == b.mean_motion_ddot && a.bstar == b.bstar && a.ephemeris_type == b.ephemeris_type &&
         a.element_number == b.element_number && a.inclination_deg == b.inclination_deg && a.node_deg == b.node_deg &&
         a.eccentricity == b.eccentricity && a.arg_perigee_deg == b.arg_perigee_deg &&
         a.mean_anomaly_deg == b.mean_anomaly_deg && a.mean_motion == b.mean_motion &&
         a.revolution_number == b.revolution_number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const satastro::Catalogue tle = satastro::read_catalogue(text);
  for (const auto& e : tle.sets)
    if (!(e.elements.mean_motion > 0.0L) || e.line < 1) std::abort();
  for (const auto format : {satastro::OmmFormat::Auto, satastro::OmmFormat::Xml, satastro::OmmFormat::Kvn,
                            satastro::OmmFormat::Csv, satastro::OmmFormat::Json}) {
    const satastro::Catalogue c = satastro::read_omm(text, format);
    for (const auto& e : c.sets) {
      const satastro::TwoLineElements& s = e.elements;
      if (!(s.mean_motion > 0.0L) || !(s.eccentricity >= 0.0L && s.eccentricity < 1.0L) || s.epoch_year < 1957 ||
          s.epoch_year > 2056 || !std::isfinite(s.bstar) || e.line < 1)
        std::abort();
      for (const auto form : {satastro::OmmFormat::Json, satastro::OmmFormat::Xml, satastro::OmmFormat::Kvn,
                              satastro::OmmFormat::Csv}) {
        std::string written;
        try {
          written = satastro::write_omm({s}, form);
        } catch (const satastro::error&) {
          std::abort();  // every set read can be written
        }
        const satastro::Catalogue back = satastro::read_omm(written, form);
        if (!back.errors.empty() || back.sets.size() != 1 ||
            !same(back.sets[0].elements, s, kept(s.name, form) && kept(s.international_designator, form)))
          std::abort();
      }
    }
    for (const auto& e : c.errors)
      if (e.line < 1 || e.what.empty()) std::abort();
  }
  return 0;
}
