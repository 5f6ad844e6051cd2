/*
 * Converts between Frame values and their lower-case names. The two functions hold separate lists
 * that must be changed together: each name frame_name gives for an enumerator is accepted by
 * frame_from_name. The aliases j2000 and earth go one way only and come back as fixed and
 * terrestrial.
 */
#include <satastro/frame.h>

#include <string>

#include <satastro/error.h>

namespace satastro {

const char* frame_name(Frame frame) {
  switch (frame) {
    case Frame::Fixed:
      return "fixed";
    case Frame::Mean:
      return "mean";
    case Frame::True:
      return "true";
    case Frame::Terrestrial:
      return "terrestrial";
    case Frame::TEME:
      return "teme";
    case Frame::ITRF:
      return "itrf";
    case Frame::GCRS:
      return "gcrs";
    case Frame::CIRS:
      return "cirs";
    case Frame::TIRS:
      return "tirs";
    case Frame::ITRS:
      return "itrs";
    case Frame::EME2000:
      return "eme2000";
  }
  // Reached only by a value outside the enumerators; frame_from_name throws on this text.
  return "unknown";
}

Frame frame_from_name(std::string_view name) {
  std::string lower;
  // "TEME" becomes "teme"; other characters pass unchanged, and spaces are not trimmed, so " teme"
  // is refused.
  for (const char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;  // ASCII, any locale
  if (lower == "fixed" || lower == "j2000") return Frame::Fixed;
  if (lower == "mean") return Frame::Mean;
  if (lower == "true") return Frame::True;
  if (lower == "terrestrial" || lower == "earth") return Frame::Terrestrial;
  if (lower == "teme") return Frame::TEME;
  if (lower == "itrf") return Frame::ITRF;
  if (lower == "gcrs") return Frame::GCRS;
  if (lower == "cirs") return Frame::CIRS;
  if (lower == "tirs") return Frame::TIRS;
  if (lower == "itrs") return Frame::ITRS;
  if (lower == "eme2000") return Frame::EME2000;
  throw error("frame_from_name: frame = \"" + std::string(name) +
              "\" is not one of fixed, j2000, mean, true, terrestrial, earth, teme, itrf, gcrs, cirs, tirs, itrs, "
              "eme2000");
}

}  // namespace satastro
