// Every field of two two-line sets the same, shared by the tests of the
// two-line reader, the catalogue reader and the OMM forms.
#pragma once

#include <gtest/gtest.h>

#include <satastro/tle.h>

namespace satastro {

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
