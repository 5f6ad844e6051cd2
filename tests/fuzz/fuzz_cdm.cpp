// libFuzzer target: the conjunction data message reader (KVN and XML) on
// any text. It may refuse a text (satastro::error) but never crash or throw
// anything else; a message it reads writes as KVN and XML that read back
// as the same states and covariances, and its objects' probability is a
// number in [0, 1] or a refusal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/cdm.h>
#include <satastro/error.h>
#include <satastro/probability.h>

namespace {

bool same_states(const satastro::Cdm& a, const satastro::Cdm& b) {
  for (int n = 0; n < 2; ++n)
    if (a.objects[n].position_km != b.objects[n].position_km || a.objects[n].velocity_kms != b.objects[n].velocity_kms ||
        a.objects[n].covariance != b.objects[n].covariance ||
        a.objects[n].covariance_rows != b.objects[n].covariance_rows)
      return false;
  return a.tca == b.tca && a.miss_distance_m == b.miss_distance_m && a.hbr_m == b.hbr_m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto format : {satastro::CdmFormat::Auto, satastro::CdmFormat::Kvn, satastro::CdmFormat::Xml}) {
    satastro::Cdm cdm;
    try {
      cdm = satastro::parse_cdm(text, format);
    } catch (const satastro::error& e) {
      if (std::string(e.what()).rfind("parse_cdm: ", 0) != 0) std::abort();
      continue;
    }
    for (int form = 0; form < 2; ++form) {
      std::string written;
      try {
        written = form == 0 ? satastro::cdm_kvn(cdm) : satastro::cdm_xml(cdm);
      } catch (const satastro::error&) {
        continue;  // a text with a line break, which KVN cannot hold
      }
      try {
        if (!same_states(cdm, satastro::parse_cdm(written))) std::abort();
      } catch (const satastro::error&) {
        std::abort();  // what was written reads back
      }
    }
    try {
      const satastro::PcResult r = satastro::collision_probability(
          satastro::encounter_object(cdm.objects[0]), satastro::encounter_object(cdm.objects[1]), cdm.hbr_m ? *cdm.hbr_m : 10.0L);
      if (!(r.pc >= 0.0L && r.pc <= 1.0L)) std::abort();
    } catch (const satastro::error&) {
    }
  }
  return 0;
}
