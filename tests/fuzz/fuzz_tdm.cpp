// libFuzzer target: the tracking data message reader (KVN and XML) on any
// text. It may refuse a text (satastro::error) but never crash or throw
// anything else; a message it reads writes as KVN and XML that read back
// as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <satastro/error.h>
#include <satastro/tdm.h>

namespace {

bool same(const satastro::Tdm& a, const satastro::Tdm& b) {
  if (a.segments.size() != b.segments.size()) return false;
  for (std::size_t s = 0; s < a.segments.size(); ++s) {
    const auto& x = a.segments[s];
    const auto& y = b.segments[s];
    if (x.metadata != y.metadata || x.data.size() != y.data.size()) return false;
    for (std::size_t r = 0; r < x.data.size(); ++r)
      if (x.data[r].keyword != y.data[r].keyword || x.data[r].value != y.data[r].value) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  satastro::Tdm tdm;
  try {
    tdm = satastro::parse_tdm(text);
  } catch (const satastro::error&) {
    return 0;
  }
  // Comments and values that held characters a line cannot (a stray
  // carriage return) may be refused by the writers; what they write must
  // read back.
  for (const bool xml : {false, true}) {
    std::string out;
    try {
      out = xml ? satastro::tdm_xml(tdm) : satastro::tdm_kvn(tdm);
    } catch (const satastro::error&) {
      continue;
    }
    try {
      if (!same(tdm, satastro::parse_tdm(out))) std::abort();
    } catch (const satastro::error&) {
      std::abort();
    }
  }
  return 0;
}
