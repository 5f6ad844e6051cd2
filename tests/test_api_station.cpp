// Stations and topocentric geometry: geodetic coordinates against ERFA on
// both ellipsoids, look angles against an ERFA pipeline (IAU 1976/1980
// precession-nutation, sidereal time 1994, polar motion) on the same
// geometric position and Earth orientation, the range rate against the
// change of the range, masks, refraction and the errors of bad arguments.
#include <gtest/gtest.h>
#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/error.h>
#include <satastro/station.h>
#include <satastro/uncontyp.h>

#include "test_errors.h"

using namespace satastro;

namespace {

constexpr double MJDZERO = 2400000.5;
constexpr long double DEG = 3.14159265358979323846264338327950288L / 180.0L;
constexpr double ARCSEC = 4.84813681109535993589914102357947975e-6;
const long double NAN80 = std::numeric_limits<long double>::quiet_NaN();

const char* const C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";

std::shared_ptr<const EopTable> c04() {
  static const std::shared_ptr<const EopTable> table = EopTable::from_file(C04);
  return table;
}

long double norm(const Vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Angle between two directions given by azimuth and elevation, rad.
double separation(double az1, double el1, double az2, double el2) {
  double a[3], b[3];
  eraS2c(az1, el1, a);
  eraS2c(az2, el2, b);
  return eraSepp(a, b);
}

}  // namespace

// Geodetic <-> Cartesian on both ellipsoids: round trip within 1 um and
// against eraGd2gce within 1e-9 km from below the surface to the Moon's
// distance, against eraGc2gde within 1e-9 km up to 400 km, at the equator, near and at the poles, in every quadrant
// of longitude. An approximation to first order in the flattening is off by
// tens of metres; a wrong sign of the latitude or a swapped x/y by far more.
TEST(Geodetic, RoundTripAndErfaOnBothEllipsoids) {
  const long double lats[] = {-90.0L, -89.9999999L, -60.0L, -33.3L, -1e-9L, 0.0L, 1e-9L, 15.0L, 45.0L, 80.0L, 90.0L};
  const long double lons[] = {-180.0L, -135.5L, -1.0L, 0.0L, 37.0L, 90.0L, 179.9L};
  const long double heights[] = {-10.0L, 0.0L, 0.001L, 2.5L, 400.0L, 20200.0L, 35786.0L, 384400.0L};
  for (const Ellipsoid& ell : {Ellipsoid::reference(), Ellipsoid::wgs84()}) {
    const double a = static_cast<double>(ell.equatorial_radius_km), f = static_cast<double>(ell.flattening);
    long double worst_trip = 0.0L, worst_erfa = 0.0L, worst_inverse = 0.0L;
    for (const long double lat : lats)
      for (const long double lon : lons)
        for (const long double h : heights) {
          const Geodetic g{lat * DEG, lon * DEG, h};
          const Vec3 r = from_geodetic(g, ell);
          double xyz[3];
          ASSERT_EQ(eraGd2gce(a, f, static_cast<double>(g.longitude_rad), static_cast<double>(g.latitude_rad),
                              static_cast<double>(h), xyz),
                    0);
          for (std::size_t k = 0; k < 3; ++k)
            worst_erfa = std::max(worst_erfa, std::fabs(r[k] - static_cast<long double>(xyz[k])));
          const Geodetic back = to_geodetic(r, ell);
          const Vec3 again = from_geodetic(back, ell);
          for (std::size_t k = 0; k < 3; ++k) worst_trip = std::max(worst_trip, std::fabs(again[k] - r[k]));
          // eraGc2gde (Fukushima's method in double) loses its accuracy above
          // the Earth: 3e-10 km at 400 km, 7e-7 km at 20000 km; there the
          // round trip through eraGd2gce's inverse above is the check.
          if (h > 400.0L) continue;
          double elong, phi, height;
          double rd[3] = {static_cast<double>(r[0]), static_cast<double>(r[1]), static_cast<double>(r[2])};
          ASSERT_EQ(eraGc2gde(a, f, rd, &elong, &phi, &height), 0);
          const long double reach = norm(r);
          worst_inverse = std::max({worst_inverse, std::fabs(back.height_km - static_cast<long double>(height)),
                                    std::fabs(back.latitude_rad - static_cast<long double>(phi)) * reach});
          EXPECT_NEAR(static_cast<double>(back.height_km), height, 1e-9) << lat << " " << lon << " " << h;
          EXPECT_NEAR(static_cast<double>(back.latitude_rad - phi) * static_cast<double>(reach), 0.0, 1e-9)
              << lat << " " << lon << " " << h;
          if (std::fabs(lat) < 90.0L) {
            const double dl = std::remainder(static_cast<double>(back.longitude_rad) - elong, 2 * ERFA_DPI);
            EXPECT_NEAR(dl * std::cos(phi) * static_cast<double>(reach), 0.0, 1e-9) << lat << " " << lon << " " << h;
          }
        }
    EXPECT_LT(worst_trip, 1e-12L) << ell.name;
    EXPECT_LT(worst_erfa, 1e-9L) << ell.name;
    std::printf("geodetic %s: round trip %.3Lg km, against eraGd2gce %.3Lg km, against eraGc2gde %.3Lg km\n",
                ell.name.c_str(), worst_trip, worst_erfa, worst_inverse);
  }
}

// Points where the meridian-plane solution degenerates still get a defined
// result: on the axis, at the centre, on the equator inside the evolute.
TEST(Geodetic, DegeneratePoints) {
  const Ellipsoid ell = Ellipsoid::wgs84();
  const long double b = ell.equatorial_radius_km * (1.0L - ell.flattening);
  struct Case {
    Vec3 r;
    long double lat_deg, height_km;
  };
  const Case cases[] = {
      {{0.0L, 0.0L, 7000.0L}, 90.0L, 7000.0L - b},
      {{0.0L, 0.0L, -b}, -90.0L, 0.0L},
      {{0.0L, 0.0L, 0.0L}, 90.0L, -b},
      {{10.0L, 0.0L, 0.0L}, 0.0L, 10.0L - ell.equatorial_radius_km},
      {{7000.0L, 0.0L, 0.0L}, 0.0L, 7000.0L - ell.equatorial_radius_km},
  };
  for (const Case& c : cases) {
    const Geodetic g = to_geodetic(c.r, ell);
    EXPECT_NEAR(static_cast<double>(g.latitude_rad / DEG), static_cast<double>(c.lat_deg), 1e-12) << c.r[0] << " " << c.r[2];
    EXPECT_NEAR(static_cast<double>(g.height_km), static_cast<double>(c.height_km), 1e-12) << c.r[0] << " " << c.r[2];
    EXPECT_EQ(g.longitude_rad, 0.0L);
  }
}

TEST(Geodetic, EllipsoidsByName) {
  EXPECT_EQ(Ellipsoid::from_name("WGS84").equatorial_radius_km, 6378.137L);
  EXPECT_EQ(Ellipsoid::from_name("wgs-84").flattening, 1.0L / 298.257223563L);
  EXPECT_EQ(Ellipsoid::from_name("Reference").equatorial_radius_km, 6378.1363L);
  EXPECT_EQ(Ellipsoid::from_name("library").name, "reference");
}

// Azimuth and elevation against ERFA on the same geometric position and
// Earth orientation: ITRS = POM00(x_p, y_p, 0) R3(GST94(UT1)) PNM80(TT) r,
// the station by eraGd2gce, the topocentric vector resolved on the local
// east-north-up axes. Within 1" from LEO to GEO and the Moon's distance, for
// stations at mid, polar and equatorial latitudes. A missing polar motion
// is 0.3" x ratio; a wrong UT1 - UTC 15" per second; a geocentric instead
// of a geodetic vertical up to 690".
TEST(LookAngles, AgainstErfaPipelineWithC04) {
  const auto eop = c04();
  const EarthOrientation orient{0.0L, eop};
  const Station stations[] = {Station::from_degrees(48.2L, 16.37L, 0.2L, Ellipsoid::wgs84()),
                              Station::from_degrees(78.23L, 15.4L, 0.5L, Ellipsoid::wgs84()),
                              Station::from_degrees(-0.5L, -78.6L, 2.8L, Ellipsoid::reference())};
  const char* moments[] = {"1985-03-04T05:06:07", "2003-07-01T23:59:00", "2016-12-31T12:00:00", "2022-06-15T18:30:00"};
  const long double distances[] = {6778.0L, 7200.0L, 26560.0L, 42164.0L, 384400.0L};
  double worst = 0.0;
  for (const Station& st : stations) {
    const double a = static_cast<double>(st.ellipsoid().equatorial_radius_km);
    const double f = static_cast<double>(st.ellipsoid().flattening);
    double sxyz[3];
    eraGd2gce(a, f, static_cast<double>(st.geodetic().longitude_rad), static_cast<double>(st.geodetic().latitude_rad),
              static_cast<double>(st.geodetic().height_km), sxyz);
    const double sl = std::sin(static_cast<double>(st.geodetic().latitude_rad));
    const double cl = std::cos(static_cast<double>(st.geodetic().latitude_rad));
    const double so = std::sin(static_cast<double>(st.geodetic().longitude_rad));
    const double co = std::cos(static_cast<double>(st.geodetic().longitude_rad));
    for (const char* m : moments) {
      const Time t = Time::parse(m);
      const EopValues v = eop->at(t);
      const double tt = static_cast<double>(t.mjd(Scale::TT));
      const double ut1 = static_cast<double>(t.mjd(Scale::UTC) + v.ut1_minus_utc_s / 86400.0L);
      double npb[3][3], pom[3][3], c2t[3][3];
      eraPnm80(MJDZERO, tt, npb);
      eraPom00(static_cast<double>(v.x_pole_arcsec) * ARCSEC, static_cast<double>(v.y_pole_arcsec) * ARCSEC, 0.0, pom);
      eraCr(npb, c2t);
      eraRz(eraGst94(MJDZERO, ut1), c2t);
      eraRxr(pom, c2t, c2t);
      // Directions spread over the sky of the station and beyond.
      for (int k = 0; k < 12; ++k) {
        for (const long double dist : distances) {
          const long double ra = static_cast<long double>(k) * 0.53L, dec = (static_cast<long double>(k % 5) - 2.0L) * 0.6L;
          const State s{t, from_ra_dec(RaDec{ra, dec, dist}), {1.0L, -2.0L, 3.0L}};
          double r[3] = {static_cast<double>(s.position[0]), static_cast<double>(s.position[1]),
                         static_cast<double>(s.position[2])};
          double itrs[3];
          eraRxp(c2t, r, itrs);
          double d[3];
          eraPmp(itrs, sxyz, d);
          const double e = -so * d[0] + co * d[1];
          const double n = -sl * co * d[0] - sl * so * d[1] + cl * d[2];
          const double u = cl * co * d[0] + cl * so * d[1] + sl * d[2];
          const double az = std::atan2(e, n), el = std::atan2(u, std::hypot(e, n));
          const LookAngles look = look_angles(st, s, orient);
          const double sep = separation(static_cast<double>(look.azimuth_rad), static_cast<double>(look.elevation_rad),
                                        az, el);
          worst = std::max(worst, sep);
          EXPECT_LT(sep, ARCSEC) << m << " " << k << " " << dist;
          EXPECT_NEAR(static_cast<double>(look.range_km), eraPm(d), 1e-4);  // 1 mas at the Earth radius is 3e-5 km
        }
      }
    }
  }
  RecordProperty("worst_arcsec", std::to_string(worst / ARCSEC));
  std::printf("look angles against ERFA: worst %.3g arcsec\n", worst / ARCSEC);
}

// The range rate is the change of the range: two-body states 1 s either
// side of the epoch, through the Earth's rotation, against the rate at the
// epoch (a sign error of the rotation term is ~0.5 km/s for a LEO).
TEST(LookAngles, RangeRateIsTheRateOfTheRange) {
  const Station st = Station::from_degrees(40.0L, -105.0L, 1.6L);
  const Time t0 = Time::parse("2021-03-20T10:00:00");
  struct Orbit {
    long double a, e, i;
  };
  for (const Orbit o : {Orbit{6778.0L, 0.001L, 51.6L}, Orbit{26560.0L, 0.7L, 63.4L}, Orbit{42164.0L, 0.0002L, 0.1L}}) {
    const long double n = std::sqrt(398600.4415L / (o.a * o.a * o.a)) / DEG;  // deg/s
    for (int k = 0; k < 6; ++k) {
      const long double m0 = 60.0L * static_cast<long double>(k);
      auto at = [&](long double dt) {
        return from_elements(t0.plus_seconds(dt), o.a, o.e, o.i, 20.0L, 30.0L, m0 + n * dt);
      };
      constexpr long double h = 1.0L;
      for (const EarthOrientation& orient : {EarthOrientation{}, EarthOrientation{0.0L, c04()}}) {
        const long double rate = look_angles(st, at(0.0L), orient).range_rate_km_s;
        const long double diff =
            (look_angles(st, at(h), orient).range_km - look_angles(st, at(-h), orient).range_km) / (2.0L * h);
        EXPECT_NEAR(static_cast<double>(rate), static_cast<double>(diff), 2e-6) << o.a << " " << k;
      }
    }
  }
  // The Sun and the Moon: the range rate is the geocentric one plus the
  // station's eastward speed (0.465 km/s at the equator) against the
  // direction, to the parallax (4e-5 rad) times the Earth's orbital speed,
  // 1.3e-3 km/s; a sign error of the rotation is 0.9 km/s.
  const Station eq = Station::from_degrees(0.0L, 0.0L, 0.0L);
  const Time rise = Time::parse("2021-03-20T06:00:00");
  const LookAngles sun = sun_look_angles(eq, rise);
  EXPECT_NEAR(static_cast<double>(sun.elevation_rad / DEG), 0.0, 2.0);
  const long double geocentric =
      (sun_ecliptic(rise.plus_seconds(60.0L)).distance_km - sun_ecliptic(rise.plus_seconds(-60.0L)).distance_km) / 120.0L;
  const long double east = 7.292115e-5L * eq.position_km()[0];
  EXPECT_NEAR(static_cast<double>(sun.range_rate_km_s),
              static_cast<double>(geocentric - east * std::cos(sun.elevation_rad) * std::sin(sun.azimuth_rad)), 2e-3);
  const LookAngles moon = moon_look_angles(eq, Time::parse("2021-03-20T06:00:00"));
  EXPECT_GT(moon.range_km, 350000.0L);
  EXPECT_LT(moon.range_km, 410000.0L);
}

// On the station's vertical the topocentric direction is the vertical: in
// the true system of date (whose pole is the terrestrial z axis without
// polar motion) its declination is the geodetic latitude and its right
// ascension the apparent sidereal time plus the longitude.
TEST(LookAngles, ZenithAndTopocentricRaDec) {
  const Time t = Time::parse("2019-11-05T03:04:05");
  const Station st = Station::from_degrees(-33.9L, 18.4L, 0.1L, Ellipsoid::wgs84(), "Cape Town");
  const Mat33 to_fixed = frame_matrix(Frame::Terrestrial, Frame::Fixed, t);
  const Vec3 up = st.enu()[2];
  Vec3 r = st.position_km();
  for (std::size_t k = 0; k < 3; ++k) r[k] += 1000.0L * up[k];
  const State s{t, satastro::apply(to_fixed, r), {}};
  const LookAngles look = look_angles(st, s);
  EXPECT_NEAR(static_cast<double>(look.elevation_rad / DEG), 90.0, 1e-12);
  EXPECT_NEAR(static_cast<double>(look.range_km), 1000.0, 1e-9);
  const RaDec topo = topocentric_ra_dec(st, s, {}, Frame::True);
  EXPECT_NEAR(static_cast<double>(topo.dec_rad - st.geodetic().latitude_rad), 0.0, 1e-15);
  EXPECT_NEAR(std::remainder(static_cast<double>(topo.ra_rad - gast(t) - st.geodetic().longitude_rad), 2 * ERFA_DPI), 0.0,
              1e-15);
  EXPECT_NEAR(static_cast<double>(topo.distance_km), 1000.0, 1e-9);
  // The sub-satellite point is the station's place, 1000 km up.
  const Geodetic sub = sub_satellite_point(s, {}, Ellipsoid::wgs84());
  EXPECT_NEAR(static_cast<double>(sub.latitude_rad - st.geodetic().latitude_rad), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(sub.longitude_rad - st.geodetic().longitude_rad), 0.0, 1e-15);
  EXPECT_NEAR(static_cast<double>(sub.height_km), 1000.1, 1e-9);
  // A body far away is seen in its geocentric direction.
  const State far{t, from_ra_dec(RaDec{1.0L, 0.3L, 1e12L}), {}};
  const RaDec g = ra_dec(far.position), tr = topocentric_ra_dec(st, far);
  EXPECT_NEAR(static_cast<double>(tr.ra_rad - g.ra_rad), 0.0, 1e-8);
  EXPECT_NEAR(static_cast<double>(tr.dec_rad - g.dec_rad), 0.0, 1e-8);
}

// Without a table the ITRF is the terrestrial system; with one, the
// terrestrial state of a look is that of frame_matrix(Fixed, ITRF, table).
TEST(LookAngles, TerrestrialStateFollowsTheFrames) {
  const Time t = Time::parse("2010-01-01T00:00:00");
  const State s{t, {7000.0L, 100.0L, -300.0L}, {0.1L, 7.4L, 1.0L}};
  const TerrestrialState plain = to_terrestrial(s, {0.3L, nullptr});
  const Vec3 want = satastro::apply(frame_matrix(Frame::Fixed, Frame::Terrestrial, t, 0.3L), s.position);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(plain.position[k], want[k]);
  const TerrestrialState itrf = to_terrestrial(s, {0.0L, c04()});
  const Vec3 wi = satastro::apply(frame_matrix(Frame::Fixed, Frame::ITRF, t, *c04()), s.position);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(static_cast<double>(itrf.position[k] - wi[k]), 0.0, 1e-12);
  // The velocity relative to the Earth: a point fixed on the Earth has none.
  const Vec3 fixed_point = satastro::apply(frame_matrix(Frame::ITRF, Frame::Fixed, t, *c04()), {6378.0L, 0.0L, 0.0L});
  const long double w = 2.0L * 3.14159265358979323846L * 1.002737909350795L / 86400.0L;
  const Vec3 pef = satastro::apply(frame_matrix(Frame::Fixed, Frame::Terrestrial, t, c04()->at(t).ut1_minus_utc_s), fixed_point);
  // The inertial velocity of that point is w x r in the terrestrial system.
  const Vec3 inertial_pef = {-w * pef[1], w * pef[0], 0.0L};
  const Vec3 inertial = satastro::apply(frame_matrix(Frame::Terrestrial, Frame::Fixed, t, c04()->at(t).ut1_minus_utc_s), inertial_pef);
  const TerrestrialState still = to_terrestrial(State{t, fixed_point, inertial}, {0.0L, c04()});
  EXPECT_LT(norm(still.velocity), 1e-12L);
}

// Masks by azimuth interpolate linearly round the circle.
TEST(Station, HorizonMask) {
  const HorizonMask m = HorizonMask::by_azimuth(
      {{350.0L * DEG, 10.0L * DEG}, {10.0L * DEG, 0.0L}, {90.0L * DEG, 20.0L * DEG}, {-90.0L * DEG, 5.0L * DEG}});
  struct Case {
    long double az_deg, want_deg;
  };
  const Case cases[] = {{10.0L, 0.0L}, {50.0L, 10.0L}, {90.0L, 20.0L}, {180.0L, 12.5L}, {270.0L, 5.0L},
                        {310.0L, 7.5L}, {0.0L, 5.0L}, {360.0L, 5.0L}, {-10.0L, 10.0L}, {720.0L + 50.0L, 10.0L}};
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(m.elevation_rad(c.az_deg * DEG) / DEG), static_cast<double>(c.want_deg), 1e-12)
        << c.az_deg;
  EXPECT_EQ(HorizonMask::constant(0.1L).elevation_rad(2.0L), 0.1L);
  EXPECT_EQ(HorizonMask().elevation_rad(1.0L), 0.0L);
  EXPECT_EQ(HorizonMask::by_azimuth({{1.0L, 0.2L}}).elevation_rad(5.0L), 0.2L);
}

// Saemundsson's refraction: the tabulated values of the formula, 0 at the
// zenith and below -1 degree, and Bennett's formula (apparent -> true)
// takes it back within 5".
// Heights with and without their unit, and the warning of a bare height
// that is more likely metres than km; masks from text in degrees.
TEST(Station, HeightsAndMasksFromText) {
  struct Case {
    const char* text;
    long double km;
    bool bare, warned;
  };
  const Case cases[] = {{"0.144", 0.144L, true, false},   {"144m", 0.144L, false, false}, {"144 M", 0.144L, false, false},
                        {"0.144km", 0.144L, false, false}, {"+2KM", 2.0L, false, false},  {"-0.4", -0.4L, true, false},
                        {"9", 9.0L, true, false},          {"9.001", 9.001L, true, true}, {"144", 144.0L, true, true},
                        {"144km", 144.0L, false, false},   {"1e3m", 1.0L, false, false}};
  for (const Case& c : cases) {
    const HeightReading h = read_height(c.text);
    EXPECT_EQ(h.km, c.km) << c.text;
    EXPECT_EQ(h.bare, c.bare) << c.text;
    EXPECT_EQ(!h.warning.empty(), c.warned) << c.text;
  }
  EXPECT_EQ(read_height("144").warning,
            "the height 144 has no unit and is taken as 144 km, above any place on the Earth; write 144m for metres "
            "or 144km to keep km");
  const HorizonMask constant = read_mask("5");
  EXPECT_TRUE(constant.is_constant());
  EXPECT_EQ(constant.elevation_rad(1.0L), 5.0L * GRARAD);
  const HorizonMask points = read_mask("180:20; 0:10 90:0,");
  ASSERT_EQ(points.points().size(), 3U);
  EXPECT_NEAR(points.elevation_rad(45.0L * GRARAD) * RADGRA, 5.0L, 1e-15L);
  EXPECT_NEAR(points.elevation_rad(270.0L * GRARAD) * RADGRA, 15.0L, 1e-15L);
}

TEST(Refraction, SaemundssonAndBennett) {
  struct Case {
    long double h_deg, arcmin;
  };
  const Case cases[] = {{0.0L, 28.98L}, {5.0L, 9.676L}, {10.0L, 5.409L}, {45.0L, 1.015L}, {90.0L, 0.0L}, {-2.0L, 0.0L}};
  for (const Case& c : cases)
    EXPECT_NEAR(static_cast<double>(refraction_rad(c.h_deg * DEG) / DEG * 60.0L), static_cast<double>(c.arcmin), 0.01)
        << c.h_deg;
  for (long double h = -0.5L; h <= 89.0L; h += 3.5L) {
    const long double app = h + refraction_rad(h * DEG) / DEG;
    const long double bennett = 1.0L / std::tan((app + 7.31L / (app + 4.4L)) * DEG) / 60.0L;  // deg
    EXPECT_NEAR(static_cast<double>((app - bennett - h) * 3600.0L), 0.0, 5.0) << h;
  }
  // Denser air refracts more.
  EXPECT_GT(refraction_rad(0.1L, 1030.0L, -10.0L), refraction_rad(0.1L));
  const LookAngles a{1.0L, 0.05L, 1000.0L, 2.0L};
  const LookAngles r = refracted(a);
  EXPECT_EQ(r.azimuth_rad, a.azimuth_rad);
  EXPECT_EQ(r.range_km, a.range_km);
  EXPECT_GT(r.elevation_rad, a.elevation_rad);
}

TEST(Station, BadArguments) {
  const Time t = Time::parse("2020-01-01");
  const Station st = Station::from_degrees(10.0L, 20.0L, 0.0L);
  struct Case {
    std::function<void()> call;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[] { Ellipsoid::from_name("grs80"); },
       "Ellipsoid::from_name: ellipsoid = \"grs80\" is not one of reference, library, wgs84, wgs-84"},
      {[] { Ellipsoid::custom(-1.0L, 0.0L); }, "Ellipsoid::custom: equatorial_radius_km = -1 is not positive"},
      {[] { Ellipsoid::custom(6378.0L, 1.0L); }, "Ellipsoid::custom: flattening = 1 is not in [0, 1)"},
      {[] { to_geodetic({NAN80, 0.0L, 0.0L}); }, "to_geodetic: position_km[0] = nan is not a finite number"},
      {[] { to_geodetic({1e300L, 0.0L, 1.0L}); },
       "to_geodetic: position_km[0] = 1e+300 is beyond 1e30 km, where the squares of the coordinates overflow"},
      {[] { from_geodetic({2.0L, 0.0L, 0.0L}); }, "from_geodetic: latitude_rad = 2 is not in [-pi/2, pi/2]"},
      {[] { Station::from_degrees(91.0L, 0.0L, 0.0L); }, "Station::from_degrees: latitude_deg = 91 is not in [-90, 90]"},
      {[] { Station::from_degrees(0.0L, 0.0L, -2000.0L); }, "Station: height_km = -2000 is below -1000"},
      {[] { Station::from_degrees(0.0L, 0.0L, 1e4000L); },
       "Station: height_km = 1e+4000 is above 1500000 (four times the Moon's distance: no place of a station)"},
      {[] { read_height(""); }, "read_height: height \"\" is not a finite number, with km or m or none (km)"},
      {[] { read_height("km"); }, "read_height: height \"km\" is not a finite number, with km or m or none (km)"},
      {[] { read_height("1e5000"); }, "read_height: height \"1e5000\" is not a finite number, with km or m or none (km)"},
      {[] { read_height("35ft"); }, "read_height: height \"35ft\": the unit \"ft\" is not km or m"},
      {[] { read_height("--1"); }, "read_height: height \"--1\" is not a finite number, with km or m or none (km)"},
      {[] { read_mask(""); }, "read_mask: mask \"\" holds no elevation"},
      {[] { read_mask("0:5,90"); }, "read_mask: mask \"0:5,90\": \"90\" is not AZIMUTH:ELEVATION (degrees)"},
      {[] { read_mask("0:x"); }, "read_mask: mask \"0:x\": elevation \"x\" is not a finite number"},
      {[] { read_mask("95"); }, "HorizonMask::constant: elevation_rad = 1.6580627893946131 is not in [-pi/2, pi/2]"},
      {[] { Station::from_degrees(0.0L, NAN80, 0.0L); }, "Station::from_degrees: longitude_deg = nan is not a finite number"},
      {[] { HorizonMask::by_azimuth({}); }, "HorizonMask::by_azimuth: points is empty: a mask needs at least one point"},
      {[] { HorizonMask::by_azimuth({{0.0L, 0.0L}, {2.0L * 180.0L * DEG, 0.1L}}); }, "HorizonMask::by_azimuth: two points at azimuth_rad = 0"},
      {[] { HorizonMask::by_azimuth({{0.0L, 2.0L}}); },
       "HorizonMask::by_azimuth: points[0].elevation_rad = 2 is not in [-pi/2, pi/2]"},
      {[] { HorizonMask::constant(NAN80); }, "HorizonMask::constant: elevation_rad = nan is not a finite number"},
      {[&] { look_angles(st, State{t, {NAN80, 0.0L, 0.0L}, {}}); },
       "to_terrestrial: position[0] = nan is not a finite number"},
      {[&] { look_angles(st, State{t, {7000.0L, 0.0L, 0.0L}, {}}, {NAN80, nullptr}); },
       "to_terrestrial: ut1_minus_utc_s = nan is not a finite number"},
      {[&] { look_angles(st, TerrestrialState{{1e4000L, 1e4000L, 0.0L}, {}}); },
       "look_angles: the range or its rate overflows: the position or velocity is too large"},
      {[&] { look_angles(st, TerrestrialState{st.position_km(), {}}); },
       "look_angles: the position coincides with the station: no direction exists"},
      {[&] { topocentric_ra_dec(st, State{t, {7000.0L, 0.0L, 0.0L}, {}}, {}, Frame::ITRF); },
       "topocentric_ra_dec: frame = itrf is Earth-fixed: a right ascension needs the fixed, mean or true system"},
      {[] { refraction_rad(0.0L, -1.0L); }, "refraction_rad: pressure_hpa = -1 is negative"},
      {[] { refraction_rad(0.0L, 1010.0L, -300.0L); }, "refraction_rad: temperature_c = -300 is not above -273.15"},
      {[&] { look_angles(st, State{Time::parse("2030-01-01"), {7000.0L, 0.0L, 0.0L}, {}}, {0.0L, c04()}); },
       std::string("EopTable::at: the moment MJD 62502 (UTC) is outside the table \"") + C04 + "\", MJD 37665 to 59912"},
  };
  for (const Case& c : cases) EXPECT_EQ(MESSAGEOF<error>(c.call), c.message);
}
