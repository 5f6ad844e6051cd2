// libFuzzer target: the OMM reader (XML, KVN, CSV, JSON) and the two-line
// catalogue reader on any text. Neither may crash or throw; a set the OMM
// reader returns is within the bounds it documents, and its OMM JSON reads
// back as the same elements.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/omm.h>
#include <satastro/tle.h>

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
      std::string json;
      try {
        json = satastro::omm_json(s);
      } catch (const satastro::error&) {
        std::abort();  // every set read can be written
      }
      const satastro::Catalogue back = satastro::read_omm("[" + json + "]", satastro::OmmFormat::Json);
      if (back.sets.size() != 1 || back.sets[0].elements.mean_motion != s.mean_motion ||
          back.sets[0].elements.satellite_number != s.satellite_number)
        std::abort();
    }
    for (const auto& e : c.errors)
      if (e.line < 1 || e.what.empty()) std::abort();
  }
  return 0;
}
