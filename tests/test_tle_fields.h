// What the tests of the two-line reader, the catalogue reader and the OMM
// forms share: two standard sets, lines edited with their checksum redone,
// and every field of two sets the same.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include <satastro/tle.h>

namespace satastro {

// The ISS of 2008 September 20 and Vanguard 1 of 2000, standard sets.
inline const std::string ISS1 = "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927";
inline const std::string ISS2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537";
inline const std::string VAN1 = "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753";
inline const std::string VAN2 = "2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.82419157413667";

// The line with its column 69 set to the checksum of its columns 1-68.
inline std::string with_checksum(std::string line) {
  int sum = 0;
  for (std::size_t k = 0; k < 68; ++k) {
    if (line[k] >= '0' && line[k] <= '9') sum += line[k] - '0';
    if (line[k] == '-') ++sum;
  }
  line.resize(69);
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

// The line with the columns from a (1-based) replaced by text, checksum redone.
inline std::string replaced(std::string line, std::size_t a, const std::string& text) {
  line.replace(a - 1, text.size(), text);
  return with_checksum(line);
}

inline void expect_same_fields(const TwoLineElements& a, const TwoLineElements& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.satellite_number, b.satellite_number);
  EXPECT_EQ(a.classification, b.classification);
  EXPECT_EQ(a.international_designator, b.international_designator);
  EXPECT_EQ(a.epoch_year, b.epoch_year);
  EXPECT_EQ(a.epoch_day, b.epoch_day);
  EXPECT_EQ(a.mean_motion_dot, b.mean_motion_dot);
  EXPECT_EQ(a.mean_motion_ddot, b.mean_motion_ddot);
  EXPECT_EQ(a.bstar, b.bstar);
  EXPECT_EQ(a.ephemeris_type, b.ephemeris_type);
  EXPECT_EQ(a.element_number, b.element_number);
  EXPECT_EQ(a.inclination_deg, b.inclination_deg);
  EXPECT_EQ(a.node_deg, b.node_deg);
  EXPECT_EQ(a.eccentricity, b.eccentricity);
  EXPECT_EQ(a.arg_perigee_deg, b.arg_perigee_deg);
  EXPECT_EQ(a.mean_anomaly_deg, b.mean_anomaly_deg);
  EXPECT_EQ(a.mean_motion, b.mean_motion);
  EXPECT_EQ(a.revolution_number, b.revolution_number);
}

}  // namespace satastro
