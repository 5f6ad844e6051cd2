// Two-line sets from a --tle file, prepared for SGP4/SDP4.
#include "tle_input.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include <satastro/astro.h>
#include <satastro/tle.h>

namespace satastro::cli {

std::string tle_source_name(const std::string& path) { return path == "-" ? std::string("standard input") : path; }

std::string read_tle_file(const std::string& path) {
  if (path == "-") {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (std::cin.bad()) throw BadInput("--tle", "standard input cannot be read");
    return text;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw BadInput("--tle " + path, std::string("cannot open: ") + std::strerror(errno));
  std::ostringstream text;
  // An empty file sets failbit on text, not on in, so it comes back as an empty string rather than
  // an error here.
  text << in.rdbuf();
  if (in.bad()) throw BadInput("--tle " + path, "cannot be read");
  return text.str();
}

std::vector<Sgp4> read_sgp4_sets(const std::string& path) {
  const std::string name = tle_source_name(path);
  const auto sets = for_argument(name, [&] { return parse_tle(read_tle_file(path)); });
  if (sets.empty()) throw BadInput(name, "no two-line set");
  std::vector<Sgp4> out;
  out.reserve(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k) {
    out.push_back(for_argument(name, [&] { return Sgp4(sets[k]); }));
    // One set that fails at its epoch refuses the whole file, so a caller never gets a partial
    // list. The message counts from 1: k = 0 is reported as "set 1".
    if (out.back().epoch_error() != 0)
      throw BadInput(name, "set " + std::to_string(k + 1) + " (" + std::to_string(sets[k].satellite_number) +
                               "): " + sgp4_error_message(out.back().epoch_error()));
  }
  return out;
}

State sgp4_fixed_at(const Sgp4& s, const Time& t) {
  const State teme = s.at(t);
  // One matrix turns both position and velocity, with no term for a rotation rate, because the
  // target is the fixed system of J2000.0 and not one turning with the Earth. The epoch passes
  // through unchanged.
  const Mat33 m = frame_matrix(Frame::TEME, Frame::Fixed, t);
  return State{teme.epoch, apply(m, teme.position), apply(m, teme.velocity)};
}

}  // namespace satastro::cli
