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
  }
  return "unknown";
}

bool is_earth_fixed(Frame frame) {
  switch (frame) {
    case Frame::Terrestrial:
    case Frame::ITRF:
      return true;
    default:
      return false;
  }
}

Frame frame_from_name(std::string_view name) {
  std::string lower;
  for (const char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;  // ASCII, any locale
  if (lower == "fixed" || lower == "j2000") return Frame::Fixed;
  if (lower == "mean") return Frame::Mean;
  if (lower == "true") return Frame::True;
  if (lower == "terrestrial" || lower == "earth") return Frame::Terrestrial;
  if (lower == "teme") return Frame::TEME;
  if (lower == "itrf" || lower == "itrs") return Frame::ITRF;
  throw error("frame_from_name: frame = \"" + std::string(name) +
              "\" is not one of fixed, j2000, mean, true, terrestrial, earth, teme, itrf, itrs");
}

}  // namespace satastro
