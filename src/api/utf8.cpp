/*
 * Finds the length of the UTF-8 sequence at one position from its lead byte, or 0 when the bytes
 * are malformed.
 */
#include <satastro/utf8.h>

namespace satastro {

std::size_t utf8_sequence_length(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(at);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first, so s[at + 1] is read only when it exists: E2 82 at the end gives
  // 0.
  if (at + n > s.size() || b(at + 1) < lo || b(at + 1) > hi) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(at + k) < 0x80 || b(at + k) > 0xBF) return 0;
  return n;
}

}  // namespace satastro
