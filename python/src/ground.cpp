// The ground folder: ellipsoids, geodetic coordinates, stations and
// topocentric geometry (look angles of states, of the Sun and the Moon,
// topocentric right ascension, refraction, the sub-satellite point); the
// Earth's shadow on a satellite, event detectors (the built-in ones and a
// user's Python callable), find_events on a numerical Propagator or a
// trajectory callable, and passes. The searches run with the GIL released;
// a Python callable takes it for its call only.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/eop.h>
#include <satastro/events.h>
#include <satastro/passes.h>
#include <satastro/sgp4.h>
#include <satastro/station.h>
#include <satastro/sunlight.h>
#include <satastro/uncontyp.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "ld.h"

namespace satastro_py {

namespace {

using satastro::EarthOrientation;
using satastro::Ellipsoid;
using satastro::EopTable;
using satastro::Geodetic;
using satastro::HorizonMask;
using satastro::LookAngles;
using satastro::Station;

using EopPtr = std::shared_ptr<EopTable>;

// bind_station fills these in, and geodetics and looks call them, so it must have run before any
// function that returns such a record. A handle owns no reference: something else must keep the
// two types alive, and in return no Python object is released at static destruction, when the
// interpreter may already be gone.
py::handle GeodeticRecord, LookAnglesRecord;

// Radians in one degree: angles from the user are multiplied by it and angles for display divided
// by it. A mask elevation of 10 degrees becomes about 0.1745 rad.
constexpr LD DEG = satastro::GRARAD;

// Both sources are stored when both are given; choosing between the table and the single UT1 - UTC
// is left to the library functions that receive the result. The who argument goes into the
// messages, so that an error names the Python function called.
EarthOrientation orientation(py::handle eop, py::handle dut, const std::string& who) {
  EarthOrientation o;
  // The joined message is a temporary that lives until the end of this full expression, so the
  // pointer from c_str stays valid during to_ld but must not be kept beyond it.
  o.ut1_minus_utc_s = to_ld(dut, (who + ": ut1_minus_utc_s").c_str());
  if (!eop.is_none()) {
    if (!py::isinstance<EopTable>(eop)) type_error(who + ": eop: expected an EopTable or None, got " + type_name(eop));
    // The shared pointer makes the orientation a co-owner of the table, which therefore stays
    // alive during a loop that runs without the GIL, even if Python drops its own reference.
    o.eop = eop.cast<EopPtr>();
  }
  return o;
}

// None means the library's reference ellipsoid, but the Station constructor has "wgs84" as its own
// default. A plain to_geodetic call and a plain Station thus use different ellipsoids unless one
// is named. Anything that is neither None nor a string must be an Ellipsoid, or the cast throws.
Ellipsoid ellipsoid_arg(py::handle h) {
  if (h.is_none()) return Ellipsoid::reference();
  if (py::isinstance<py::str>(h)) return Ellipsoid::from_name(h.cast<std::string>());
  return h.cast<Ellipsoid>();
}

// Three forms are taken: None for the default mask, a sequence of (azimuth, elevation) pairs, or
// one number for a constant elevation. All angles come in degrees and are stored in radians.
HorizonMask mask_arg(py::handle h) {
  if (h.is_none()) return HorizonMask();
  // A Python string is a sequence too; it is excluded here so that it reaches to_ld below as a
  // single value instead of being read as a list of points.
  if (py::isinstance<py::sequence>(h) && !py::isinstance<py::str>(h)) {
    std::vector<satastro::MaskPoint> pts;
    for (py::handle p : h) {
      const py::sequence s = py::reinterpret_borrow<py::sequence>(p);
      if (s.size() != 2) type_error("Station: mask: expected (azimuth_deg, elevation_deg) pairs");
      // The pair (90, 10) is stored as about (1.5708, 0.1745).
      pts.push_back({to_ld(s[0], "Station: mask azimuth_deg") * DEG, to_ld(s[1], "Station: mask elevation_deg") * DEG});
    }
    return HorizonMask::by_azimuth(std::move(pts));
  }
  return HorizonMask::constant(to_ld(h, "Station: mask (elevation_deg)") * DEG);
}

// Look angles as a record of scalars (one) or of (n,) arrays.
py::object looks(const std::vector<LookAngles>& v, bool one) {
  // The caller must pass at least one element when one is true, because v[0] is read without a
  // check. states_of keeps to this: it sets one only together with a single state, and a scalar
  // Times holds one moment.
  if (one)
    return LookAnglesRecord(ld(v[0].azimuth_rad), ld(v[0].elevation_rad), ld(v[0].range_km), ld(v[0].range_rate_km_s));
  const auto n = static_cast<py::ssize_t>(v.size());
  // Each quantity gets an array of its own, so the fields of the record do not share memory. An
  // empty v gives four arrays of length 0. The order of the arguments in the final call must match
  // the field names given to make_record in bind_station.
  LdArray az = ld_array({n}), el = ld_array({n}), r = ld_array({n}), rr = ld_array({n});
  for (std::size_t k = 0; k < v.size(); ++k) {
    az.mutable_data()[k] = v[k].azimuth_rad;
    el.mutable_data()[k] = v[k].elevation_rad;
    r.mutable_data()[k] = v[k].range_km;
    rr.mutable_data()[k] = v[k].range_rate_km_s;
  }
  return LookAnglesRecord(az, el, r, rr);
}

// This follows the same rules as looks: scalars from v[0] when one is true, otherwise three
// separate arrays of length n in the record's field order, latitude, longitude, height.
py::object geodetics(const std::vector<Geodetic>& v, bool one) {
  if (one) return GeodeticRecord(ld(v[0].latitude_rad), ld(v[0].longitude_rad), ld(v[0].height_km));
  const auto n = static_cast<py::ssize_t>(v.size());
  LdArray a = ld_array({n}), b = ld_array({n}), c = ld_array({n});
  for (std::size_t k = 0; k < v.size(); ++k) {
    a.mutable_data()[k] = v[k].latitude_rad;
    b.mutable_data()[k] = v[k].longitude_rad;
    c.mutable_data()[k] = v[k].height_km;
  }
  return GeodeticRecord(a, b, c);
}

// The frame of plain arrays: frame= must name it.
satastro::Frame plain_frame(py::handle frame, const char* who) {
  // There is no default on purpose of meaning: the same three numbers are different places in
  // 'teme' and in 'itrf', so a missing name is an error rather than a guess.
  if (frame.is_none())
    type_error(std::string(who) + ": plain position and velocity arrays need frame= (\"fixed\", \"teme\", "
                                  "\"itrf\", ...): the numbers alone do not say their frame");
  return satastro::frame_from_name(frame.cast<std::string>());
}

// States of the forms the functions take: a State, a list of States, a
// States object, or moments with positions and velocities ((3,) or (n, 3))
// in the frame named by frame=.
std::vector<State> states_of(py::handle first, py::handle position, py::handle velocity, const char* who, bool& one,
                             py::handle frame = py::none()) {
  std::vector<State> s;
  // The forms are tried from the most specific to the most general, and one is set on each path
  // that returns. Arguments that would contradict the first one are refused, not ignored: a State
  // already holds its position, velocity and frame.
  if (py::isinstance<State>(first)) {
    if (!position.is_none() || !velocity.is_none())
      type_error(std::string(who) + ": give a State, a list of States, or t with position and velocity");
    if (!frame.is_none()) type_error(std::string(who) + ": a State carries its frame: frame= is for plain arrays");
    one = true;
    s.push_back(first.cast<State>());
    return s;
  }
  // A States object is recognised by having all four attributes, not by its type. This test has to
  // come before the general loop at the end, which would otherwise try to walk the object as a
  // list of State.
  if (py::hasattr(first, "frame") && py::hasattr(first, "r") && py::hasattr(first, "v") && py::hasattr(first, "t")) {
    // A States object: its arrays and its frame.
    if (!position.is_none() || !velocity.is_none() || !frame.is_none())
      type_error(std::string(who) + ": a States object carries its arrays and its frame: give it alone");
    // The object is taken apart and sent through this function again as moments with plain arrays
    // and a named frame, so the length and shape checks of the Times form apply to it as well.
    return states_of(first.attr("t"), first.attr("r"), first.attr("v"), who, one, first.attr("frame"));
  }
  if (py::isinstance<Times>(first)) {
    const Times& t = first.cast<const Times&>();
    if (position.is_none() || velocity.is_none()) type_error(std::string(who) + ": t needs position and velocity");
    // The name is resolved once, and each State built below gets the same frame.
    const satastro::Frame f = plain_frame(frame, who);
    bool p1 = false, v1 = false;
    const std::vector<Vec> p = to_vecs(position, (std::string(who) + ": position").c_str(), true, &p1);
    const std::vector<Vec> v = to_vecs(velocity, (std::string(who) + ": velocity").c_str(), true, &v1);
    // Comparing sizes is not enough. A Time array of one moment and a single (3,) vector both have
    // size 1, yet p1 is true and t.scalar false, so the mix is refused; otherwise it would be
    // unclear whether to return scalars or arrays.
    if (p.size() != t.size() || v.size() != t.size() || p1 != t.scalar || v1 != t.scalar)
      type_error(std::string(who) + ": t, position and velocity must be one moment with (3,) vectors or n moments "
                 "with (n, 3) arrays");
    one = t.scalar;
    for (std::size_t k = 0; k < t.size(); ++k) s.push_back(State{t.v[k], p[k], v[k], f});
    return s;
  }
  // Anything else is walked as a Python iterable. An empty list gives no states and, later, empty
  // arrays; a list of one State still gives arrays of length 1. Each State keeps its own epoch and
  // frame, so a list may mix frames.
  one = false;
  for (py::handle h : first) {
    if (!py::isinstance<State>(h)) type_error(std::string(who) + ": expected a State, a list of States or a Time");
    s.push_back(h.cast<State>());
  }
  return s;
}

}  // namespace

void bind_station(py::module_& m) {
  m.attr("_GRARAD") = ld(DEG);  // radians a degree, for the package's conversions
  // The field order here is a contract with geodetics and looks, which fill the records by
  // position. Swapping two names would exchange their values without any error.
  GeodeticRecord = make_record(m, "Geodetic", {"latitude_rad", "longitude_rad", "height_km"},
                               "Geodetic latitude, longitude (east) and height above the ellipsoid.");
  LookAnglesRecord = make_record(m, "LookAngles", {"azimuth_rad", "elevation_rad", "range_km", "range_rate_km_s"},
                                 "Azimuth (from north through east), elevation, range and range rate from a station.");

  py::class_<Ellipsoid>(m, "Ellipsoid", "An ellipsoid of revolution: equatorial radius (km) and flattening.")
      .def_static("reference", &Ellipsoid::reference, "The library's ellipsoid: 6378.1363 km, 1/298.257.")
      .def_static("wgs84", &Ellipsoid::wgs84, "WGS-84: 6378.137 km, 1/298.257223563.")
      .def_static("from_name", [](const std::string& n) { return Ellipsoid::from_name(n); }, py::arg("name"),
                  "'reference' (or 'library') or 'wgs84'.")
      .def_static("custom", [](py::handle a, py::handle f, std::string name) {
             return Ellipsoid::custom(to_ld(a, "Ellipsoid.custom: equatorial_radius_km"),
                                      to_ld(f, "Ellipsoid.custom: flattening"), std::move(name));
           }, py::arg("equatorial_radius_km"), py::arg("flattening"), py::arg("name") = "custom")
      .def_property_readonly("equatorial_radius_km", [](const Ellipsoid& e) { return ld(e.equatorial_radius_km); })
      .def_property_readonly("flattening", [](const Ellipsoid& e) { return ld(e.flattening); })
      .def_readonly("name", &Ellipsoid::name)
      .def("__repr__", [](const Ellipsoid& e) { return "Ellipsoid('" + e.name + "')"; })
      .def(py::pickle([](const Ellipsoid& e) {
             // The numbers are pickled through ld_bytes because a Python float holds only a
             // double, and a long double can carry more digits than that.
             return py::make_tuple(ld_bytes(e.equatorial_radius_km), ld_bytes(e.flattening), e.name);
           },
           [](const py::tuple& s) {
             if (s.size() != 3) throw py::value_error("Ellipsoid: a bad pickle");
             // The fields are restored directly from their bytes, in the order in which they were
             // written, with no lookup by name.
             return Ellipsoid{ld_from_bytes(s[0]), ld_from_bytes(s[1]), s[2].cast<std::string>()};
           }));

  m.def("to_geodetic", [](py::handle position, py::handle ellipsoid) {
        bool one = false;
        const std::vector<Vec> p = to_vecs(position, "to_geodetic: position_km", true, &one);
        // The ellipsoid is resolved once, before the loop, and serves all the positions.
        const Ellipsoid e = ellipsoid_arg(ellipsoid);
        std::vector<Geodetic> out(p.size());
        for (std::size_t k = 0; k < p.size(); ++k) out[k] = satastro::to_geodetic(p[k], e);
        return geodetics(out, one);
      }, py::arg("position_km"), py::arg("ellipsoid") = py::none(),
      "The geodetic coordinates of a terrestrial position (3,) or of positions (n, 3), exact.");
  m.def("from_geodetic", [](py::handle lat, py::handle lon, py::handle h, py::handle ellipsoid) -> py::object {
        const LdArray a = to_ld_array(lat, "from_geodetic: latitude_rad"), b = to_ld_array(lon, "from_geodetic: longitude_rad"),
                      c = to_ld_array(h, "from_geodetic: height_km");
        const Ellipsoid e = ellipsoid_arg(ellipsoid);
        if (a.ndim() == 0 && b.ndim() == 0 && c.ndim() == 0)
          return vec(satastro::from_geodetic({*a.data(), *b.data(), *c.data()}, e));
        // As with from_ra_dec, nothing is broadcast: after the all-scalar case, the three must be
        // one-dimensional and of the same length, since the loop reads b and c with the index of
        // a.
        if (a.ndim() != 1 || b.ndim() != 1 || c.ndim() != 1 || a.shape(0) != b.shape(0) || a.shape(0) != c.shape(0))
          type_error("from_geodetic: expected three scalars or three arrays of one shape (n,)");
        std::vector<Vec> out(static_cast<std::size_t>(a.shape(0)));
        for (std::size_t k = 0; k < out.size(); ++k)
          out[k] = satastro::from_geodetic({a.data()[k], b.data()[k], c.data()[k]}, e);
        return vecs(out);
      }, py::arg("latitude_rad"), py::arg("longitude_rad"), py::arg("height_km"), py::arg("ellipsoid") = py::none(),
      "The terrestrial position(s), km, of geodetic coordinates.");

  py::class_<Station>(m, "Station", "A place on the Earth: geodetic coordinates, ellipsoid, name and horizon mask.")
      .def(py::init([](py::handle lat, py::handle lon, py::handle h, py::handle ellipsoid, std::string name,
                       py::handle mask, py::handle h_m) {
             // The height stays 0 when neither argument is given. This is why both default to None
             // and not to 0: an explicit height_km=0 together with height_m can still be told
             // apart and refused.
             LD height_km = 0.0L;
             if (!h_m.is_none()) {
               if (!h.is_none())
                 type_error("Station: give one of height_km and height_m, not both");
               // Metres become kilometres here, so 250 gives 0.25; the check for an implausible
               // height below applies to height_km alone.
               height_km = to_ld(h_m, "Station: height_m") / 1000.0L;
             } else if (!h.is_none()) {
               height_km = to_ld(h, "Station: height_km");
               // A height in metres given as km is the likely slip: no
               // station stands 9 km above the ellipsoid.
               if (height_km > 9.0L) {
                 // The message offers the same number as metres: height_km=250 suggests
                 // height_m=250. A height of exactly 9 km does not warn.
                 const std::string w = "Station: height_km = " + real_text(height_km, false) +
                                       " km is above 9 km, higher than any place on the Earth; if metres were "
                                       "meant, give height_m=" + real_text(height_km, false);
                 // PyErr_WarnEx returns nonzero when the warning filters turn the warning into an
                 // exception. The Python error is then already set, and it has to be thrown on;
                 // returning normally with an error pending would confuse the interpreter.
                 // Otherwise the station is built with the height as given.
                 if (PyErr_WarnEx(PyExc_UserWarning, w.c_str(), 1) != 0) throw py::error_already_set();
               }
             }
             // Latitude and longitude are passed on in degrees, while mask_arg has already turned
             // the mask into radians.
             return Station::from_degrees(to_ld(lat, "Station: latitude_deg"), to_ld(lon, "Station: longitude_deg"),
                                          height_km, ellipsoid_arg(ellipsoid), std::move(name), mask_arg(mask));
           }), py::arg("latitude_deg"), py::arg("longitude_deg"), py::arg("height_km") = py::none(),
           py::arg("ellipsoid") = "wgs84", py::arg("name") = "", py::arg("mask") = py::none(), py::kw_only(),
           py::arg("height_m") = py::none(),
           "A station from geodetic latitude and longitude (degrees, east positive) and its height above the\n"
           "ellipsoid, height_km (km, 0 when neither is given) or height_m (metres); WGS-84 unless told. A\n"
           "height_km above 9 km warns (UserWarning): metres typed as km. mask: a constant elevation in degrees\n"
           "or a list of (azimuth_deg, elevation_deg) points.")
      .def_property_readonly("latitude_rad", [](const Station& s) { return ld(s.geodetic().latitude_rad); })
      .def_property_readonly("longitude_rad", [](const Station& s) { return ld(s.geodetic().longitude_rad); })
      .def_property_readonly("height_km", [](const Station& s) { return ld(s.geodetic().height_km); },
                             "The height above the ellipsoid, km.")
      .def_property_readonly("latitude_deg", [](const Station& s) { return ld(s.geodetic().latitude_rad / DEG); },
                             "The geodetic latitude, degrees.")
      .def_property_readonly("longitude_deg", [](const Station& s) { return ld(s.geodetic().longitude_rad / DEG); },
                             "The longitude, degrees east.")
      .def_property_readonly("ellipsoid", &Station::ellipsoid)
      .def_property_readonly("name", &Station::name)
      .def_property_readonly("position_km", [](const Station& s) { return vec(s.position_km()); },
                             "The terrestrial position, km.")
      .def("mask_elevation_rad", [](const Station& s, py::handle az) {
             return ld(s.mask().elevation_rad(to_ld(az, "Station.mask_elevation_rad: azimuth_rad")));
           }, py::arg("azimuth_rad"), "The lowest elevation of the mask at an azimuth, rad.")
      .def("__repr__", [](const Station& s) {
             // An empty name is left out, so the text then begins with the latitude. Angles are
             // shown in degrees, although the station stores radians.
             return "Station(" + (s.name().empty() ? std::string() : "'" + s.name() + "', ") +
                    std::to_string(static_cast<double>(s.geodetic().latitude_rad / DEG)) + ", " +
                    std::to_string(static_cast<double>(s.geodetic().longitude_rad / DEG)) + ", " +
                    std::to_string(static_cast<double>(s.geodetic().height_km)) + ", '" + s.ellipsoid().name + "')";
           })
      .def(py::pickle([](const Station& s) {
             // The state is a tuple of seven: latitude, longitude, height, the ellipsoid as a
             // nested triple, name, the constant flag and the mask points. Angles are written as
             // the stored radians, so that a round trip does not pass through degrees and pick up
             // rounding.
             py::list mask;
             for (const auto& p : s.mask().points()) mask.append(py::make_tuple(ld_bytes(p.azimuth_rad), ld_bytes(p.elevation_rad)));
             const Ellipsoid& e = s.ellipsoid();
             return py::make_tuple(ld_bytes(s.geodetic().latitude_rad), ld_bytes(s.geodetic().longitude_rad),
                                   ld_bytes(s.geodetic().height_km),
                                   py::make_tuple(ld_bytes(e.equatorial_radius_km), ld_bytes(e.flattening), e.name),
                                   s.name(), s.mask().is_constant(), mask);
           },
           [](const py::tuple& t) {
             // The count is checked before any item is read by index; the layout is the one
             // written just above, and the two must change together.
             if (t.size() != 7) throw py::value_error("Station: a bad pickle");
             const py::tuple e = t[3].cast<py::tuple>();
             std::vector<satastro::MaskPoint> pts;
             for (py::handle p : t[6].cast<py::list>()) {
               const py::tuple q = py::reinterpret_borrow<py::tuple>(p);
               pts.push_back({ld_from_bytes(q[0]), ld_from_bytes(q[1])});
             }
             // The flag is needed because a list of points alone does not say which kind of mask
             // it came from. A constant mask is rebuilt from the elevation of its first point, and
             // at() throws if there is none.
             const HorizonMask mask = t[5].cast<bool>() ? HorizonMask::constant(pts.at(0).elevation_rad)
                                                        : HorizonMask::by_azimuth(std::move(pts));
             // The constructor taking radians is used here, not from_degrees, in keeping with what
             // was pickled.
             return Station(Geodetic{ld_from_bytes(t[0]), ld_from_bytes(t[1]), ld_from_bytes(t[2])},
                            Ellipsoid{ld_from_bytes(e[0]), ld_from_bytes(e[1]), e[2].cast<std::string>()},
                            t[4].cast<std::string>(), mask);
           }));

  m.def("look_angles", [](const Station& st, py::handle first, py::handle position, py::handle velocity,
                          py::handle eop, py::handle dut, bool refraction, py::handle frame) {
        bool one = false;
        // All the Python arguments are turned into C++ values first; the loop below runs without
        // the GIL and must not touch a Python object. frame describes the plain input arrays, not
        // the result.
        const std::vector<State> s = states_of(first, position, velocity, "look_angles", one, frame);
        const EarthOrientation o = orientation(eop, dut, "look_angles");
        std::vector<LookAngles> out(s.size());
        {
          py::gil_scoped_release release;
          for (std::size_t k = 0; k < s.size(); ++k) {
            // The geometric angles come first, and refraction is then applied to that result as a
            // separate step. The flag therefore changes no input of the geometry itself.
            out[k] = satastro::look_angles(st, s[k], o);
            if (refraction) out[k] = satastro::refracted(out[k]);
          }
        }
        // The GIL is held again here, as looks creates Python objects; one decides between scalars
        // and arrays.
        return looks(out, one);
      }, py::arg("station"), py::arg("states"), py::arg("position") = py::none(), py::arg("velocity") = py::none(),
      py::kw_only(), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("refraction") = false,
      py::arg("frame") = py::none(),
      "Azimuth, elevation, range and range rate from a station: of a State, a list of States, a States object, or "
      "of moments t (a Time array) with positions and velocities (n, 3) in the frame named by frame= (required "
      "for plain arrays). Each state is converted from its frame; UT1 - UTC and the pole from eop (the ITRF), "
      "else ut1_minus_utc_s; refraction: Saemundsson's at 1010 hPa, 10 C.");
  // This makes one binding for the Sun and one for the Moon from a library function and a name for
  // the messages. The inner lambda captures both by value because it outlives this call; who is
  // only a pointer, so it must be given a string literal or other text that lasts as long as the
  // module.
  auto body = [](LookAngles (*fn)(const Station&, const Time&, const EarthOrientation&, bool), const char* who) {
    return [fn, who](const Station& st, const Times& t, py::handle eop, py::handle dut, bool low) {
      const EarthOrientation o = orientation(eop, dut, who);
      std::vector<LookAngles> out(t.size());
      {
        py::gil_scoped_release release;
        // The station and the moments are referenced, not copied. They belong to the arguments of
        // the running call, which stay alive until it returns.
        for (std::size_t k = 0; k < t.size(); ++k) out[k] = fn(st, t.v[k], o, low);
      }
      // The result takes its form from t: scalars for a single moment, arrays for an array of
      // moments, even one of length 1.
      return looks(out, t.scalar);
    };
  };
  m.def("sun_look_angles", body(&satastro::sun_look_angles, "sun_look_angles"), py::arg("station"), py::arg("t"),
        py::kw_only(), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("low") = false,
        "The look angles of the Sun from a station at a moment (or moments).");
  m.def("moon_look_angles", body(&satastro::moon_look_angles, "moon_look_angles"), py::arg("station"), py::arg("t"),
        py::kw_only(), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("low") = false,
        "The look angles of the Moon from a station at a moment (or moments).");
  m.def("topocentric_ra_dec", [](const Station& st, const State& s, const std::string& frame, py::handle eop,
                                 py::handle dut) {
        // Here frame names the axes of the answer, while the state brings its own. In look_angles
        // the argument of the same name describes the input arrays instead.
        const auto r = satastro::topocentric_ra_dec(st, s, orientation(eop, dut, "topocentric_ra_dec"),
                                                    satastro::frame_from_name(frame));
        return RaDec(ld(r.ra_rad), ld(r.dec_rad), ld(r.distance_km));
      }, py::arg("station"), py::arg("state"), py::arg("frame") = "fixed", py::kw_only(), py::arg("eop") = py::none(),
      py::arg("ut1_minus_utc_s") = 0, "Topocentric right ascension, declination and distance in 'fixed', 'mean' or 'true'.");
  m.def("refraction_rad", [](py::handle el, py::handle p, py::handle t) {
        return ld(satastro::refraction_rad(to_ld(el, "refraction_rad: elevation_rad"), to_ld(p, "refraction_rad: pressure_hpa"),
                                           to_ld(t, "refraction_rad: temperature_c")));
      }, py::arg("elevation_rad"), py::arg("pressure_hpa") = 1010, py::arg("temperature_c") = 10,
      "Saemundsson's refraction of a true elevation, rad (0 below -1 degree).");
  m.def("sub_satellite_point", [](py::handle first, py::handle position, py::handle velocity, py::handle eop,
                                  py::handle dut, py::handle ellipsoid, py::handle frame) {
        bool one = false;
        // The same input forms as in look_angles are accepted, through the same function, so a new
        // form added to states_of serves both. This loop, however, runs with the GIL held.
        const std::vector<State> s = states_of(first, position, velocity, "sub_satellite_point", one, frame);
        const EarthOrientation o = orientation(eop, dut, "sub_satellite_point");
        const Ellipsoid e = ellipsoid_arg(ellipsoid);
        std::vector<Geodetic> out(s.size());
        for (std::size_t k = 0; k < s.size(); ++k) out[k] = satastro::sub_satellite_point(s[k], o, e);
        return geodetics(out, one);
      }, py::arg("states"), py::arg("position") = py::none(), py::arg("velocity") = py::none(), py::kw_only(),
      py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("ellipsoid") = py::none(),
      py::arg("frame") = py::none(),
      "The geodetic point under a state (or states, any frame; plain arrays need frame=) at its epoch.");

  // ---- frame conversion of states
  py::object state_class = m.attr("State");
  // The method is added to the finished class from here, where the orientation helper lives.
  // py::is_method makes Python pass the instance as the first argument, so s.to('itrf') calls the
  // lambda with s.
  state_class.attr("to") = py::cpp_function(
      [](const State& s, const std::string& to, py::handle eop, py::handle dut) {
        return satastro::to_frame(s, satastro::frame_from_name(to), orientation(eop, dut, "State.to"));
      },
      py::is_method(state_class), py::arg("frame"), py::kw_only(), py::arg("eop") = py::none(),
      py::arg("ut1_minus_utc_s") = 0,
      "This state in another frame; eop (an EopTable) or ut1_minus_utc_s for a conversion into or out of an "
      "Earth-fixed frame (terrestrial, itrf).");
  m.def("_states_to", [](const Times& t, py::handle position, py::handle velocity, const std::string& from,
                         const std::string& to, py::handle eop, py::handle dut) {
        // One pair of frames serves the whole set: unlike a list of State, the arrays here cannot
        // mix frames.
        const satastro::Frame f = satastro::frame_from_name(from), g = satastro::frame_from_name(to);
        const EarthOrientation o = orientation(eop, dut, "States.to");
        // Unlike the calls in states_of, these pass false and no flag: the arrays are expected as
        // (n, 3), not as one (3,) vector. A mismatch in length is caught below, before the loop
        // indexes all three together.
        const std::vector<Vec> p = to_vecs(position, "States.to: r", false);
        const std::vector<Vec> v = to_vecs(velocity, "States.to: v", false);
        if (p.size() != t.size() || v.size() != t.size()) type_error("States.to: t, r and v differ in length");
        std::vector<Vec> rp(p.size()), rv(p.size());
        for (std::size_t k = 0; k < p.size(); ++k) {
          // Position and velocity go through the conversion together with their own epoch, because
          // the rotation depends on the moment and the velocity may need the Earth's rotation as
          // well. The results come back as two arrays, without the epochs, which do not change.
          const State s = satastro::to_frame(State{t.v[k], p[k], v[k], f}, g, o);
          rp[k] = s.position;
          rv[k] = s.velocity;
        }
        return py::make_tuple(vecs(rp), vecs(rv));
      });
}

namespace {

using satastro::Event;
using satastro::EventAction;
using satastro::EventDetector;
using satastro::EventDirection;
using satastro::Sgp4;

// Degrees of an angle in rad with two decimals, for a repr (independent of
// the C locale).
std::string degrees_text(LD rad) {
  char buf[64];
  // A double is ample for two decimals: 0.785398 rad is written as 45.00. The string is built from
  // the range, as to_chars adds no terminating zero.
  const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(rad / satastro::GRARAD),
                               std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// A real returned by a Python callable, named for its message.
LD real_of(const py::object& r, const std::string& what) { return to_ld(r, what.c_str()); }

// The event function of a Python callable of a State.
satastro::EventFunction python_function(py::function f, const std::string& what) {
  // Copying or destroying a py::function changes a Python reference count, which needs the GIL,
  // while the event function may be copied inside a search that runs without it. The lambda
  // therefore captures a Held and not the function itself.
  Held h(std::move(f));
  return [h, what](const State& s) {
    // The GIL is taken for each call, since the search around it has released it. Acquiring it
    // again is harmless when the thread already holds it, as when EventDetector.g is called from
    // Python. Being declared first, it is also released last, after the temporary result is gone.
    py::gil_scoped_acquire acquire;
    return real_of((*h.obj)(s), what);
  };
}

const char* direction_name(EventDirection d) {
  // There is no default label, so a compiler can point out an enumerator added later and forgotten
  // here. Both leaves the switch and shares the final return.
  switch (d) {
    case EventDirection::Increasing: return "increasing";
    case EventDirection::Decreasing: return "decreasing";
    case EventDirection::Both: break;
  }
  return "both";
}

// The inverse of direction_name. The match is exact, including case, and any other text raises
// ValueError instead of falling back to both.
EventDirection direction_of(const std::string& s) {
  if (s == "both") return EventDirection::Both;
  if (s == "increasing") return EventDirection::Increasing;
  if (s == "decreasing") return EventDirection::Decreasing;
  throw py::value_error("EventDetector.direction: \"" + s + "\" is not one of both, increasing, decreasing");
}

// Python gets a pair: the list of events and whether a handler stopped the search. The log is
// taken by value so that its events can be moved out; stopped is a separate member, so the order
// in which the two arguments are evaluated does not matter.
py::object log_result(satastro::EventLog log) {
  return py::make_tuple(py::cast(std::move(log.events)), log.stopped);
}

// The Earth orientation of eop (an EopTable or None) and UT1 - UTC.
satastro::EarthOrientation orientation_of(py::handle eop, py::handle dut, const std::string& who) {
  // This does the same as orientation in the first half of the file, so a change to the accepted
  // forms or messages belongs in both.
  satastro::EarthOrientation o;
  o.ut1_minus_utc_s = to_ld(dut, (who + ": ut1_minus_utc_s").c_str());
  if (!eop.is_none()) {
    if (!py::isinstance<satastro::EopTable>(eop))
      type_error(who + ": eop: expected an EopTable or None, got " + type_name(eop));
    o.eop = eop.cast<std::shared_ptr<satastro::EopTable>>();
  }
  return o;
}

// The Sun of the Earth's shadow by name: 'apparent' (light time applied)
// or 'geometric'.
satastro::ShadowSun shadow_sun_of(const std::string& name, const std::string& who) {
  // The names are matched exactly; who puts the calling function into the message.
  if (name == "apparent") return satastro::ShadowSun::Apparent;
  if (name == "geometric") return satastro::ShadowSun::Geometric;
  throw py::value_error(who + ": sun = '" + name + "' is not 'apparent' or 'geometric'");
}

satastro::PassOptions pass_options(py::handle min_el, py::handle twilight, py::handle eop, py::handle dut,
                                   bool visible_only, py::handle max_check, const std::string& shadow_sun) {
  // Shared by the four pass bindings, so their options are read alike. It must be called with the
  // GIL held, as it reads Python objects. No cancel flag is set here, because the flag has to live
  // in the caller's frame; the bindings that want one add it afterwards.
  satastro::PassOptions o;
  o.shadow_sun = shadow_sun_of(shadow_sun, "passes");
  o.min_elevation_rad = to_ld(min_el, "passes: min_elevation_rad");
  // With None the library's own twilight default stays in place, whereas the other options are
  // overwritten with what was passed.
  if (!twilight.is_none()) o.twilight_rad = to_ld(twilight, "passes: twilight_rad");
  o.orientation = orientation_of(eop, dut, "passes");
  o.visible_only = visible_only;
  o.max_check_s = to_ld(max_check, "passes: max_check_s");
  return o;
}

}  // namespace

void bind_events(py::module_& m) {
  m.def("illuminated_fraction", [](py::object a, py::object sun_km, const std::string& sun) -> py::object {
        // The name is checked before the form of the input is known, so a misspelt sun raises even
        // when both positions are given and it would not be used.
        const satastro::ShadowSun which = shadow_sun_of(sun, "illuminated_fraction");
        // The missing Sun position is what selects the form: the first argument must then be a
        // State, and otherwise a vector. A State given together with sun_km is therefore read as a
        // vector, not as a state.
        if (sun_km.is_none()) return ld(satastro::illuminated_fraction(a.cast<State>(), which));
        return ld(satastro::illuminated_fraction(to_vec(a, "illuminated_fraction: sat_km"),
                                                 to_vec(sun_km, "illuminated_fraction: sun_km")));
      }, py::arg("state_or_sat_km"), py::arg("sun_km") = py::none(), py::kw_only(), py::arg("sun") = "apparent",
      "The fraction of the Sun's disc seen from a satellite past the Earth (conical shadow), 0 to 1: 1 in\n"
      "sunlight, 0 in the umbra. Given a State (fixed system, km; the library's Sun at its epoch: sun\n"
      "'apparent', its place r/c = 499 s earlier, where the light reaching the Earth left it, or 'geometric'),\n"
      "or the satellite's and the Sun's geocentric positions (km, one frame; sun is then not used).");
  m.def("shadow_sun_position", [](const Times& t, const std::string& sun) {
        const satastro::ShadowSun which = shadow_sun_of(sun, "shadow_sun_position");
        return vec_per_moment(t, [which](const Time& x) { return satastro::shadow_sun_position(x, which); });
      }, py::arg("t"), py::arg("sun") = "apparent",
      "The Sun that casts the Earth's shadow, km, geocentric, fixed system: (3,) or (n, 3). 'apparent' (the\n"
      "default): sun(t - r/c), the Sun about 499 s earlier, as seen from the Earth; 'geometric': sun(t).");

  // state is returned by value: assigning to event.state.position changes a copy and leaves the
  // event as it was. The rest is read-only too, so an event remains a record of what the search
  // found.
  py::class_<Event>(m, "Event", "One event: the moment a detector's function changed sign.")
      .def_property_readonly("time", [](const Event& e) { return Times::one(e.time()); })
      .def_property_readonly("state", [](const Event& e) { return e.state; })
      .def_readonly("increasing", &Event::increasing)
      .def_readonly("detector", &Event::detector)
      .def_readonly("label", &Event::label)
      .def("__repr__", [](const Event& e) {
        return "Event('" + e.label + "', " + e.time().iso_utc(6) + ")";
      });

  // No constructor is bound: detectors come from the factory functions below and are then adjusted
  // through these properties. The search functions take their list of detectors by value, so
  // changing a detector from a handler does not affect a search already running.
  py::class_<EventDetector>(m, "EventDetector",
      "An event function of the state, how often it is sampled (max_check_s), the width of a root's bracket\n"
      "(threshold_s), the sign changes reported (direction) and an optional handler(event) -> bool\n"
      "(False stops the search).")
      .def_readwrite("name", &EventDetector::name)
      .def_property("max_check_s", [](const EventDetector& d) { return ld(d.max_check_s); },
                    [](EventDetector& d, py::handle v) { d.max_check_s = to_ld(v, "EventDetector.max_check_s"); })
      .def_property("threshold_s", [](const EventDetector& d) { return ld(d.threshold_s); },
                    [](EventDetector& d, py::handle v) { d.threshold_s = to_ld(v, "EventDetector.threshold_s"); })
      .def_property("direction", [](const EventDetector& d) { return std::string(direction_name(d.direction)); },
                    [](EventDetector& d, const std::string& s) { d.direction = direction_of(s); })
      .def_readwrite("increasing_label", &EventDetector::increasing_label)
      .def_readwrite("decreasing_label", &EventDetector::decreasing_label)
      .def_property("handler", [](const EventDetector& d) { return static_cast<bool>(d.handler); },
                    [](EventDetector& d, std::optional<py::function> f) {
                      // Assigning None clears the handler, which leaves the std::function empty,
                      // and reading the property then gives False. Reading never returns the
                      // callable itself.
                      if (!f) {
                        d.handler = nullptr;
                        return;
                      }
                      // As in python_function, the callable is wrapped so that copies of the
                      // handler made without the GIL do not touch its reference count.
                      Held h(std::move(*f));
                      d.handler = [h](const Event& e) {
                        py::gil_scoped_acquire acquire;
                        const py::object r = (*h.obj)(e);
                        // None has to be tested before the cast, because None converts to false
                        // and a handler without a return statement would stop the search at its
                        // first event. After that any false value, 0 included, stops it.
                        return !r.is_none() && !r.cast<bool>() ? EventAction::Stop : EventAction::Continue;
                      };
                    }, "A callable of an Event returning False to stop (None or True: go on); None: no handler.\n"
                       "Reading it tells whether one is set.")
      .def("g", [](const EventDetector& d, const State& s) { return ld(d.g(s)); }, py::arg("state"),
           "The event function at a state.")
      .def("__repr__", [](const EventDetector& d) { return "EventDetector('" + d.name + "')"; });

  m.def("user_detector", [](const std::string& name, py::function g, py::handle max_check, py::handle threshold,
                            std::optional<py::function> rate) {
        // The callable's name in the message, "user_detector: g(state)", is fixed at this point
        // and travels with it, so a wrong return value is reported clearly even though it shows up
        // only later, during a search.
        EventDetector d = satastro::user_detector(name, python_function(std::move(g), "user_detector: g(state)"),
                                                  to_ld(max_check, "user_detector: max_check_s"),
                                                  to_ld(threshold, "user_detector: threshold_s"));
        // Without a rate the detector is left as the library made it. The rate is wrapped like g,
        // with its own name for errors.
        if (rate) d.rate = python_function(std::move(*rate), "user_detector: rate(state)");
        return d;
      }, py::arg("name"), py::arg("g"), py::arg("max_check_s") = 60, py::arg("threshold_s") = 1e-6,
      py::arg("rate") = py::none(),
      "A detector of a Python callable g(state) -> real (and optionally its rate dg/dt), called with the GIL.");
  m.def("node_detector", [](py::handle mc) { return satastro::node_detector(to_ld(mc, "node_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Ascending and descending nodes (z of the position through 0).");
  m.def("apsis_detector", [](py::handle mc) { return satastro::apsis_detector(to_ld(mc, "apsis_detector: max_check_s")); },
        py::arg("max_check_s") = 60, "Perigee and apogee (r . v through 0).");
  m.def("umbra_detector", [](py::handle mc, const std::string& sun) {
        // The name of the Sun is resolved when the detector is made, so a wrong one fails here and
        // not in the middle of a search.
        return satastro::umbra_detector(to_ld(mc, "umbra_detector: max_check_s"), shadow_sun_of(sun, "umbra_detector"));
      }, py::arg("max_check_s") = 60, py::arg("sun") = "apparent",
      "Entry into and exit from the Earth's umbra (max_check_s: s). The shadow of the apparent Sun (its place\n"
      "499 s earlier, where the light reaching the Earth left it) unless sun='geometric'.");
  m.def("penumbra_detector", [](py::handle mc, const std::string& sun) {
        return satastro::penumbra_detector(to_ld(mc, "penumbra_detector: max_check_s"),
                                           shadow_sun_of(sun, "penumbra_detector"));
      }, py::arg("max_check_s") = 60, py::arg("sun") = "apparent",
      "Entry into and exit from the Earth's penumbra (max_check_s: s); sun as umbra_detector's.");
  m.def("height_detector", [](py::handle h, py::handle mc) {
        return satastro::height_detector(to_ld(h, "height_detector: height_km"), to_ld(mc, "height_detector: max_check_s"));
      }, py::arg("height_km"), py::arg("max_check_s") = 60, "A geodetic height crossed (the library's ellipsoid).");

  m.def("_elevation_detector", [](const satastro::Station& st, py::handle eop, py::handle dut, py::handle min_el,
                                 py::handle mc) {
        // The default minimum of -PI/2 lies at the bottom of the range of elevations, so unless a
        // higher value is given the station's mask alone sets the limit.
        return satastro::elevation_detector(st, orientation_of(eop, dut, "elevation_detector"),
                                            to_ld(min_el, "elevation_detector: min_elevation_rad"),
                                            to_ld(mc, "elevation_detector: max_check_s"));
      }, py::arg("station"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0,
      py::arg("min_elevation_rad") = -satastro::PI / 2, py::arg("max_check_s") = 60,
      "Rise and set over a station above its mask (and min_elevation_rad).");
  m.def("culmination_detector", [](const satastro::Station& st, py::handle eop, py::handle dut, py::handle mc) {
        return satastro::culmination_detector(st, orientation_of(eop, dut, "culmination_detector"),
                                              to_ld(mc, "culmination_detector: max_check_s"));
      }, py::arg("station"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0, py::arg("max_check_s") = 60,
      "The culminations over a station (maxima of the elevation).");
  m.def("_sun_elevation_detector", [](const satastro::Station& st, py::handle el, py::handle eop, py::handle dut,
                                     py::handle mc) {
        // The Python signature puts the elevation right after the station, in radians; a twilight
        // limit of -6 degrees is passed as about -0.1047.
        return satastro::sun_elevation_detector(st, to_ld(el, "sun_elevation_detector: elevation_rad"),
                                                orientation_of(eop, dut, "sun_elevation_detector"),
                                                to_ld(mc, "sun_elevation_detector: max_check_s"));
      }, py::arg("station"), py::arg("elevation_rad"), py::arg("eop") = py::none(), py::arg("ut1_minus_utc_s") = 0,
      py::arg("max_check_s") = 60, "The Sun's elevation at a station through a value.");

  // Only radians are stored; the two degree properties are worked out by division each time they
  // are read.
  py::class_<satastro::PassPoint>(m, "PassPoint", "A moment of a pass and the satellite's azimuth, elevation and range.")
      .def_property_readonly("time", [](const satastro::PassPoint& p) { return Times::one(p.time); })
      .def_property_readonly("azimuth_rad", [](const satastro::PassPoint& p) { return ld(p.azimuth_rad); })
      .def_property_readonly("elevation_rad", [](const satastro::PassPoint& p) { return ld(p.elevation_rad); })
      .def_property_readonly("range_km", [](const satastro::PassPoint& p) { return ld(p.range_km); })
      .def_property_readonly("azimuth_deg", [](const satastro::PassPoint& p) { return ld(p.azimuth_rad / DEG); },
                             "The azimuth, degrees from north through east.")
      .def_property_readonly("elevation_deg", [](const satastro::PassPoint& p) { return ld(p.elevation_rad / DEG); },
                             "The elevation above the horizon, degrees (geometric, no refraction).")
      .def("__repr__", [](const satastro::PassPoint& p) {
        return "PassPoint(" + p.time.iso_utc(3) + ", az " + degrees_text(p.azimuth_rad) + " deg, el " +
               degrees_text(p.elevation_rad) + " deg)";
      });
  auto spans = [](const std::vector<satastro::TimeSpan>& v) {
    py::list out;
    // Each span becomes a tuple of two single-moment Times. No spans give an empty list, not None,
    // so Python code can loop over the result directly.
    for (const auto& s : v) out.append(py::make_tuple(Times::one(s.start), Times::one(s.end)));
    return out;
  };
  // The class only reads what the search has filled in. The sunlit and visible lists are built
  // anew at each access, so changing a returned list does not alter the pass.
  py::class_<satastro::Pass>(m, "Pass", "One pass over a station: rise, culmination, set, the sunlit and visible parts.")
      .def_readonly("rise", &satastro::Pass::rise)
      .def_readonly("culmination", &satastro::Pass::culmination)
      .def_readonly("set", &satastro::Pass::set)
      .def_property_readonly("sunlit", [spans](const satastro::Pass& p) { return spans(p.sunlit); },
                             "The parts in sunlight (outside the umbra): a list of (start, end) Times.")
      .def_property_readonly("visible", [spans](const satastro::Pass& p) { return spans(p.visible); },
                             "The parts sunlit while the Sun is below the twilight elevation: (start, end) Times.")
      .def_property_readonly("is_sunlit", &satastro::Pass::is_sunlit)
      .def_property_readonly("is_visible", &satastro::Pass::is_visible)
      .def_property_readonly("duration_s", [](const satastro::Pass& p) { return ld(p.duration_s()); })
      .def_readonly("satellite", &satastro::Pass::satellite)
      .def_readonly("station", &satastro::Pass::station)
      .def("__repr__", [](const satastro::Pass& p) {
        // Times are given to the whole second and the highest elevation in degrees with two
        // decimals; the full values are in the fields.
        return "Pass(" + p.rise.time.iso_utc(0) + " to " + p.set.time.iso_utc(0) + ", max " +
               degrees_text(p.culmination.elevation_rad) + " deg" +
               (p.is_visible() ? ", visible" : "") + ")";
      });

  m.def("_passes_sgp4", [](const Sgp4& s, const satastro::Station& st, const Times& start, const Times& until,
                           py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis, py::handle mc,
                           const std::string& shadow_sun) {
        // The options are not const here, because the cancel pointer is set below, once the flag
        // exists.
        satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc, shadow_sun);
        const Time& a = start.only("passes: start");
        const Time& b = until.only("passes: until");
        std::vector<satastro::Pass> out;
        std::atomic<bool> cancel{false};
        // The search sees the flag through this pointer while watched is given the same flag,
        // which is how an interrupt reaches C++ code that runs no Python. The flag is a local
        // variable, so it must outlive the search; it does, as watched is called within its scope.
        o.cancel = &cancel;
        // The closure returns nothing and leaves its result in out, captured by reference, which
        // becomes a Python list only after watched has returned.
        watched(cancel, [&] { out = satastro::passes(s, st, a, b, o); });
        return out;
      });
  m.def("_passes_function", [](py::function f, const satastro::Station& st, const Times& start, const Times& until,
                               py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis, py::handle mc,
                               const std::string& shadow_sun) {
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc, shadow_sun);
        // The trajectory function may be copied by the search while the GIL is released, hence the
        // Held. No cancel flag is set on this path: the interpreter handles pending signals while
        // it runs the callable's Python code.
        Held h(std::move(f));
        const satastro::TrajectoryFunction traj = [h](const Time& t) {
          // The GIL is held from the building of the Time argument to the cast of the answer, and
          // given up again between calls. The callable gets a single moment and must return a
          // State; anything else makes the cast throw.
          py::gil_scoped_acquire acquire;
          return (*h.obj)(Times::one(t)).cast<State>();
        };
        const Time& a = start.only("passes: start");
        const Time& b = until.only("passes: until");
        std::vector<satastro::Pass> out;
        {
          // The scope ends before the return, whose conversion to a list needs the GIL. If the
          // callable raises, unwinding through this scope takes the GIL back as well.
          py::gil_scoped_release release;
          out = satastro::passes(traj, st, a, b, o);
        }
        return out;
      });
  m.def("_passes_propagator", [](PyPropagator& p, const State& start, const std::vector<satastro::Station>& st,
                                 const Times& until, py::handle min_el, py::handle tw, py::handle eop, py::handle dut,
                                 bool vis, py::handle mc, const std::string& shadow_sun) {
        // The lock comes first and is held until the function returns, because the run works on
        // the propagator p.p itself and not on a copy; a second use during the run would disturb
        // its state.
        auto lock = p.lock();
        const satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc, shadow_sun);
        const Time& b = until.only("passes: until");
        // The search starts at the epoch of the given State, so there is no separate start
        // argument as in the other pass functions. It takes a list of stations, served by one
        // propagation call.
        return p.run([&] { return satastro::passes(p.p, start, st, b, o); });
      });
  m.def("_passes_many", [](py::handle given, const std::vector<satastro::Station>& st, const Times& start,
                           const Times& until, py::handle min_el, py::handle tw, py::handle eop, py::handle dut, bool vis,
                           py::handle mc, const std::string& shadow_sun, unsigned threads) {
        // The sets are collected into C++ objects up front, so that the work handed to the library
        // does not depend on the Python object they came from.
        const std::vector<Sgp4> sets = sgp4_sets(given, "passes_many");
        satastro::PassOptions o = pass_options(min_el, tw, eop, dut, vis, mc, shadow_sun);
        const Time& a = start.only("passes_many: start");
        const Time& b = until.only("passes_many: until");
        std::vector<satastro::PassList> out;
        std::atomic<bool> cancel{false};
        // One flag serves the whole call, whatever the number of threads; it is atomic because it
        // is written and read from different threads.
        o.cancel = &cancel;
        watched(cancel, [&] { out = satastro::passes_many(sets, st, a, b, o, threads); });
        py::list r;
        // Each entry is a tuple of satellite, station, passes and error, so a caller should look
        // at the error before relying on the list of passes. The passes are moved out of the local
        // result, which is not used afterwards.
        for (auto& l : out) r.append(py::make_tuple(l.satellite, l.station, py::cast(std::move(l.passes)), l.error));
        return r;
      });
  m.def("_find_events_sgp4", [](const Sgp4& s, const Times& start, const Times& until,
                                std::vector<EventDetector> detectors, py::handle view) {
        const LD view_s = to_ld(view, "find_events: view_s");
        const Time& a = start.only("find_events: start");
        const Time& b = until.only("find_events: until");
        // find_events of a set is find_events of its trajectory function:
        // here with the signals polled at each state.
        SignalPoll poll;
        satastro::TrajectoryFunction traj = satastro::sgp4_trajectory(s);
        // traj and poll are captured by reference, which is sound because both are locals declared
        // before this function and the search ends within the return statement below. The poll
        // comes before the state is computed, so an interrupt is noticed at the next state asked
        // for.
        const satastro::TrajectoryFunction polled = [&traj, &poll](const Time& t) {
          poll.poll();
          return traj(t);
        };
        // The detectors are moved into the search, so the closure can be run only once.
        return log_result(interruptible([&] { return satastro::find_events(polled, a, b, std::move(detectors), view_s); }));
      });

  m.def("_find_events_propagator", [](PyPropagator& p, const State& start, const Times& until,
                                      std::vector<EventDetector> detectors) {
        // As in _passes_propagator, the lock is held for the whole run. No view step is taken on
        // this path, unlike the two that search a trajectory function.
        auto lock = p.lock();
        const Time& to = until.only("find_events: until");
        return log_result(p.run([&] { return satastro::find_events(p.p, start, to, std::move(detectors)); }));
      });
  m.def("_find_events_function", [](py::function f, const Times& start, const Times& until,
                                    std::vector<EventDetector> detectors, py::handle view) {
        Held h(std::move(f));
        // The same adapter as in _passes_function: a single-moment Times goes in, a State must
        // come out, and the GIL is held for that call only.
        const satastro::TrajectoryFunction traj = [h](const Time& t) {
          py::gil_scoped_acquire acquire;
          return (*h.obj)(Times::one(t)).cast<State>();
        };
        // The step and both moments are read before the GIL is released, so a bad argument fails
        // before the search begins.
        const LD view_s = to_ld(view, "find_events: view_s");
        const Time& a = start.only("find_events: start");
        const Time& b = until.only("find_events: until");
        // The optional lets the log be created inside the scope without the GIL and used after it,
        // without needing an empty log first. When the code below the scope is reached it holds a
        // value, since find_events has either returned one or thrown.
        std::optional<satastro::EventLog> log;
        {
          py::gil_scoped_release release;
          log = satastro::find_events(traj, a, b, std::move(detectors), view_s);
        }
        // Turning the events into Python objects needs the GIL, so it waits until the scope above
        // has closed.
        return log_result(std::move(*log));
      });
}

}  // namespace satastro_py
