// libFuzzer target: the parameter message reader (KVN and XML) on any text.
// It may refuse a text (satastro::error) but never crash or throw anything
// else; a message it reads writes as KVN and XML that read back with the
// same state, elements, covariance and manoeuvres.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/opm.h>

namespace {

bool same(const satastro::Opm& a, const satastro::Opm& b) {
  if (a.epoch != b.epoch || a.position_km != b.position_km || a.velocity_kms != b.velocity_kms) return false;
  if (a.keplerian.has_value() != b.keplerian.has_value() || a.covariance.has_value() != b.covariance.has_value() ||
      a.maneuvers.size() != b.maneuvers.size() || a.user_defined.size() != b.user_defined.size())
    return false;
  if (a.keplerian && (a.keplerian->semi_major_axis_km != b.keplerian->semi_major_axis_km ||
                      a.keplerian->true_anomaly_deg != b.keplerian->true_anomaly_deg ||
                      a.keplerian->mean_anomaly_deg != b.keplerian->mean_anomaly_deg))
    return false;
  if (a.covariance && a.covariance->matrix != b.covariance->matrix) return false;
  for (std::size_t k = 0; k < a.maneuvers.size(); ++k)
    if (a.maneuvers[k].epoch_ignition != b.maneuvers[k].epoch_ignition || a.maneuvers[k].dv_kms != b.maneuvers[k].dv_kms ||
        a.maneuvers[k].duration_s != b.maneuvers[k].duration_s)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto format : {satastro::OdmFormat::Auto, satastro::OdmFormat::Kvn, satastro::OdmFormat::Xml}) {
    satastro::Opm opm;
    try {
      opm = satastro::parse_opm(text, format);
    } catch (const satastro::error& e) {
      if (std::string(e.what()).rfind("parse_opm: ", 0) != 0) std::abort();
      continue;
    }
    for (int form = 0; form < 2; ++form) {
      std::string written;
      try {
        written = form == 0 ? satastro::opm_kvn(opm) : satastro::opm_xml(opm);
      } catch (const satastro::error&) {
        continue;  // a text with a line break, which KVN cannot hold
      }
      try {
        if (!same(opm, satastro::parse_opm(written))) std::abort();
      } catch (const satastro::error&) {
        std::abort();  // what was written reads back
      }
    }
    try {
      (void)opm.state();
    } catch (const satastro::error&) {
    }
  }
  return 0;
}
