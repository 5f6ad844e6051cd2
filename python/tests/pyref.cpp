// The reference side of the Python tests: the typed API called from C++
// with no Python in between, its reals printed as their bytes, for the
// tests to compare with the bytes of the module's numpy.longdouble results.
//
// One request a line on standard input, one answer a line on standard
// output: "ok" and the results, or "error" and the exception's message.
// A real is written as the hex digits of its 10 bytes (little-endian), both
// ways; a text token carries '_' in place of each blank, "~" for an empty text.
//
//   time_mjd SCALE X | time_utc Y M D h m S | time_parse TEXT | plus X S
//       -> utc tt tdb (tt-utc) leap past iso
//   sun|moon X LOW FRAME -> x y z          sun_ecl|moon_ecl X LOW -> lon lat dist
//   gmst|gast X DUT1 -> angle              frame FROM TO X DUT1 -> m00 m01 .. m22
//   radec V3 -> ra dec dist                fromradec RA DEC DIST -> x y z
//   apply M9 V3 -> x y z
//   elements X A E I NODE ARGP M -> p v    to_elements X P V -> a e i node argp m
//   cond MERIDIAN P V -> c6                fromcond MERIDIAN C6 -> p v
//   prop MODEL STEP X P V TO -> p v lowest steps
//   ephem MODEL STEP X P V N T1..TN -> (p v) per moment
//   many MODEL STEP THREADS X N (P V)*N TO -> (p v) per orbit
//   tle FILE K -> the fields of set K      tle_state FILE K X -> p v  (FILE as it is)
//   tle_from X P V NUMBER -> the fields
// where X, TO and T are UTC MJDs and MODEL is "P", "H" or "A", then
// optionally "r" REFL AREA MASS, then optionally "d" AREA MASS, then "-".
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <satastro/astro.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>

namespace {

using namespace satastro;
using LD = long double;

std::string hex(LD v) {
  unsigned char b[sizeof(LD)];
  std::memcpy(b, &v, sizeof(LD));
  std::string s;
  char d[3];
  for (int k = 0; k < 10; ++k) {
    std::snprintf(d, sizeof d, "%02x", b[k]);
    s += d;
  }
  return s;
}

LD unhex(const std::string& s) {
  if (s.size() != 20) throw std::runtime_error(std::string("a real must be 20 hex digits: ").append(s));
  unsigned char b[sizeof(LD)] = {};
  for (int k = 0; k < 10; ++k) b[k] = static_cast<unsigned char>(std::stoi(s.substr(2 * k, 2), nullptr, 16));
  LD v;
  std::memcpy(&v, b, sizeof(LD));
  return v;
}

std::string text_token(std::string s) {
  if (s.empty()) return "~";
  for (char& c : s)
    if (c == ' ') c = '_';
  return s;
}

std::string untext(std::string s) {
  if (s == "~") return "";
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

struct Request {
  std::istringstream in;
  std::string word() {
    std::string w;
    if (!(in >> w)) throw std::runtime_error("a request too short");
    return w;
  }
  LD real() { return unhex(word()); }
  long integer() { return std::stol(word()); }
  Vec3 vec() { return {real(), real(), real()}; }
  Time utc() { return Time::from_mjd(real(), Scale::UTC); }
  ForceModel model() {
    const std::string base = word();
    ForceModel m = base == "P" ? ForceModel::central() : base == "H" ? ForceModel::geopotential() : ForceModel::all();
    for (std::string w = word(); w != "-"; w = word()) {
      if (w == "r") {
        const LD r = real(), a = real(), mass = real();
        m = m.with_radiation_pressure(r, a, mass);
      } else if (w == "d") {
        const LD a = real(), mass = real();
        m = m.with_drag(a, mass);
      } else {
        throw std::runtime_error(std::string("a model term ").append(w));
      }
    }
    return m;
  }
};

struct Answer {
  std::string s = "ok";
  Answer& word(const std::string& w) {
    s += ' ';
    s += w;
    return *this;
  }
  Answer& operator<<(LD v) { return word(hex(v)); }
  Answer& operator<<(const std::string& t) { return word(text_token(t)); }
  Answer& operator<<(long v) { return word(std::to_string(v)); }
  Answer& operator<<(const Vec3& v) { return *this << v[0] << v[1] << v[2]; }
  Answer& operator<<(const Time& t) {
    *this << t.mjd(Scale::UTC) << t.mjd(Scale::TT) << t.mjd(Scale::TDB) << t.tt_minus_utc();
    return *this << static_cast<long>(t.in_leap_second()) << static_cast<long>(t.past_expiry()) << t.iso_utc(9);
  }
  Answer& operator<<(const State& st) { return *this << st.position << st.velocity; }
  Answer& operator<<(const TwoLineElements& e) {
    *this << e.name << e.satellite_number << std::string(1, e.classification) << e.international_designator
          << static_cast<long>(e.epoch_year) << static_cast<long>(e.ephemeris_type)
          << static_cast<long>(e.element_number) << e.revolution_number;
    *this << e.epoch_day << e.mean_motion_dot << e.mean_motion_ddot << e.bstar << e.inclination_deg << e.node_deg
          << e.eccentricity << e.arg_perigee_deg << e.mean_anomaly_deg << e.mean_motion;
    const auto l = e.lines();
    return *this << l[0] << l[1];
  }
};

std::vector<TwoLineElements> sets_of(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return parse_tle(s.str());
}

std::string answer(const std::string& line) {
  Request q{std::istringstream(line)};
  Answer a;
  const std::string cmd = q.word();
  if (cmd == "time_mjd") {
    const Scale s = scale_from_name(q.word());
    a << Time::from_mjd(q.real(), s);
  } else if (cmd == "time_utc") {
    const int y = static_cast<int>(q.integer()), mo = static_cast<int>(q.integer()), d = static_cast<int>(q.integer());
    const int h = static_cast<int>(q.integer()), mi = static_cast<int>(q.integer());
    a << Time::from_utc(y, mo, d, h, mi, q.real());
  } else if (cmd == "time_parse") {
    a << Time::parse(untext(q.word()));
  } else if (cmd == "plus") {
    const Time t = q.utc();
    a << t.plus_seconds(q.real());
  } else if (cmd == "sun" || cmd == "moon") {
    const Time t = q.utc();
    const bool low = q.integer() != 0;
    const Frame f = frame_from_name(q.word());
    a << (cmd == "sun" ? sun_position(t, low, f) : moon_position(t, low, f));
  } else if (cmd == "sun_ecl" || cmd == "moon_ecl") {
    const Time t = q.utc();
    const bool low = q.integer() != 0;
    const Ecliptic e = cmd == "sun_ecl" ? sun_ecliptic(t, low) : moon_ecliptic(t, low);
    a << e.longitude_rad << e.latitude_rad << e.distance_km;
  } else if (cmd == "gmst" || cmd == "gast") {
    const Time t = q.utc();
    const LD d = q.real();
    a << (cmd == "gmst" ? gmst(t, d) : gast(t, d));
  } else if (cmd == "frame") {
    const Frame f = frame_from_name(q.word()), g = frame_from_name(q.word());
    const Time t = q.utc();
    const Mat33 m = frame_matrix(f, g, t, q.real());
    for (const auto& row : m) a << Vec3{row[0], row[1], row[2]};
  } else if (cmd == "radec") {
    const RaDec r = ra_dec(q.vec());
    a << r.ra_rad << r.dec_rad << r.distance_km;
  } else if (cmd == "fromradec") {
    const LD ra = q.real(), dec = q.real(), dist = q.real();
    a << from_ra_dec({ra, dec, dist});
  } else if (cmd == "apply") {
    Mat33 m;
    for (auto& row : m) row = q.vec();
    a << satastro::apply(m, q.vec());
  } else if (cmd == "elements") {
    const Time t = q.utc();
    LD e[6];
    for (LD& x : e) x = q.real();
    a << from_elements(t, e[0], e[1], e[2], e[3], e[4], e[5]);
  } else if (cmd == "to_elements") {
    const Time t = q.utc();
    const Vec3 p = q.vec(), v = q.vec();
    const Elements e = to_elements(State{t, p, v});
    a << e.a_km << e.e << e.i_deg << e.node_deg << e.argp_deg << e.mean_anomaly_deg;
  } else if (cmd == "cond") {
    const bool meridian = q.integer() != 0;
    const Vec3 p = q.vec(), v = q.vec();
    const ConditionVector c = to_condition_vector(p, v, meridian);
    a << c.range_km << c.speed_km_s << c.flight_path_rad << c.inclination_rad << c.node_rad << c.arg_latitude_rad;
  } else if (cmd == "fromcond") {
    const bool meridian = q.integer() != 0;
    ConditionVector c;
    c.range_km = q.real();
    c.speed_km_s = q.real();
    c.flight_path_rad = q.real();
    c.inclination_rad = q.real();
    c.node_rad = q.real();
    c.arg_latitude_rad = q.real();
    const auto pv = from_condition_vector(c, meridian);
    a << pv[0] << pv[1];
  } else if (cmd == "prop" || cmd == "ephem") {
    const ForceModel m = q.model();
    const LD step = q.real();
    const Time t = q.utc();
    const Vec3 p = q.vec(), v = q.vec();
    Propagator prop(m, step);
    if (cmd == "prop") {
      a << prop.propagate(State{t, p, v}, q.utc()) << prop.lowest_height_km() << prop.steps_taken();
    } else {
      std::vector<Time> at;
      for (long n = q.integer(); n > 0; --n) at.push_back(q.utc());
      for (const State& s : prop.ephemeris(State{t, p, v}, at)) a << s;
    }
  } else if (cmd == "many") {
    const ForceModel m = q.model();
    const LD step = q.real();
    const unsigned threads = static_cast<unsigned>(q.integer());
    const Time t = q.utc();
    std::vector<State> starts;
    for (long n = q.integer(); n > 0; --n) {
      const Vec3 p = q.vec(), v = q.vec();
      starts.push_back(State{t, p, v});
    }
    for (const State& s : propagate_many(m, starts, q.utc(), step, threads)) a << s;
  } else if (cmd == "tle" || cmd == "tle_state") {
    const auto sets = sets_of(q.word());  // a path without blanks
    const auto& e = sets.at(static_cast<std::size_t>(q.integer()));
    if (cmd == "tle") {
      a << e;
    } else {
      a << e.state_at(q.utc());
    }
  } else if (cmd == "tle_from") {
    const Time t = q.utc();
    const Vec3 p = q.vec(), v = q.vec();
    a << tle_from_state(State{t, p, v}, q.integer());
  } else {
    throw std::runtime_error(std::string("no request ").append(cmd));
  }
  return a.s;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::string out;
    try {
      out = answer(line);
    } catch (const std::exception& e) {
      out = "error ";
      out += e.what();
      for (char& c : out)
        if (c == '\n') c = ' ';
    }
    std::cout << out << std::endl;
  }
  return 0;
}
