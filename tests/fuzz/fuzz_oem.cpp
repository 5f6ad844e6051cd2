// libFuzzer target: the ephemeris message reader (KVN and XML) on any text.
// It may refuse a text (satastro::error) but never crash or throw anything
// else; a message it reads writes as KVN and XML that read back with the
// same epochs, states and covariances, and its trajectory, where one can be
// made, gives a state at its first moment or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/oem.h>

namespace {

bool same(const satastro::Oem& a, const satastro::Oem& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (std::size_t s = 0; s < a.segments.size(); ++s) {
    const auto &x = a.segments[s], &y = b.segments[s];
    if (x.states.size() != y.states.size() || x.covariances.size() != y.covariances.size()) return false;
    for (std::size_t k = 0; k < x.states.size(); ++k)
      if (x.states[k].epoch != y.states[k].epoch || x.states[k].position_km != y.states[k].position_km ||
          x.states[k].velocity_kms != y.states[k].velocity_kms ||
          x.states[k].acceleration_kms2 != y.states[k].acceleration_kms2)
        return false;
    for (std::size_t k = 0; k < x.covariances.size(); ++k)
      if (x.covariances[k].matrix != y.covariances[k].matrix || x.covariances[k].epoch != y.covariances[k].epoch) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto format : {satastro::OdmFormat::Auto, satastro::OdmFormat::Kvn, satastro::OdmFormat::Xml}) {
    satastro::Oem oem;
    try {
      oem = satastro::parse_oem(text, format);
    } catch (const satastro::error& e) {
      if (std::string(e.what()).rfind("parse_oem: ", 0) != 0) std::abort();
      continue;
    }
    for (int form = 0; form < 2; ++form) {
      std::string written;
      try {
        written = form == 0 ? satastro::oem_kvn(oem) : satastro::oem_xml(oem);
      } catch (const satastro::error&) {
        continue;  // a text with a line break, which KVN cannot hold
      }
      try {
        if (!same(oem, satastro::parse_oem(written))) std::abort();
      } catch (const satastro::error&) {
        std::abort();  // what was written reads back
      }
    }
    try {
      const satastro::OemTrajectory t(oem);
      (void)t(t.start());
    } catch (const satastro::error&) {
    }
  }
  return 0;
}
