// The frames folder: the astrometry of a Time (frame matrices, sidereal
// time, the Sun and the Moon, spherical coordinates) and State, a
// satellite's state.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/astro.h>
#include <satastro/eop.h>
#include <satastro/iau2006_frames.h>
#include <satastro/config.h>
#include <satastro/error.h>
#include <satastro/propagator.h>
#include <satastro/time.h>
#include <satastro/tle.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common.h"
#include "ld.h"

namespace satastro_py {

// -------------------------------------------------------------- the forces

py::tuple pickle_state(const State& s) {
  // A pickle has four items in a fixed order: the epoch as a one-moment Times, position, velocity,
  // and the frame's name. The unpickling lambda in bind_frames reads them by index, so the two
  // must change together. Storing the name rather than the enum value keeps pickles independent of
  // the order of the enumerators.
  return py::make_tuple(pickle_times(Times::one(s.epoch)), vec(s.position), vec(s.velocity),
                        std::string(satastro::frame_name(s.frame)));
}

// A real as text with a point whatever the C locale: fixed with 6
// decimals, or the shortest general form of 6 digits.
std::string real_text(LD x, bool fixed) {
  // The fixed form grows with the value, so a huge number can outrun the 128 characters; to_chars
  // then reports an error and the text becomes "?". For 7000.5 the fixed form is "7000.500000" and
  // the general one "7000.5".
  char b[128];
  const auto r = fixed ? std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, 6)
                       : std::to_chars(b, b + sizeof b, x, std::chars_format::general, 6);
  // to_chars writes no terminating zero, so the string is built from the range b to r.ptr.
  return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("?");
}

std::string vec_text(const Vec& v) {
  // Six decimals of a kilometre are a millimetre: enough to read, but the text does not carry the
  // full value, which pickle_state does.
  return "[" + real_text(v[0], true) + ", " + real_text(v[1], true) + ", " + real_text(v[2], true) + "]";
}

// The astrometry and State.
void bind_frames(py::module_& m) {
  // ---- astrometry
  auto frame = [](const std::string& name) { return satastro::frame_from_name(name); };
  m.def("frame_matrix", [frame](const std::string& from, const std::string& to, const Times& t, py::handle dut1) -> py::object {
        // Everything that comes from Python is converted here, while the GIL is still held; the
        // loop below touches C++ data alone. The one UT1 - UTC serves all the moments of t.
        const auto f = frame(from), g = frame(to);
        const LD d = to_ld(dut1, "frame_matrix: ut1_minus_utc_s");
        std::vector<satastro::Mat33> out(t.size());
        {
          // The inner scope gives the GIL back before the result array is made, since creating a
          // Python object needs it.
          py::gil_scoped_release release;
          for (std::size_t k = 0; k < t.size(); ++k) out[k] = satastro::frame_matrix(f, g, t.v[k], d);
        }
        // The shape follows t.scalar, not the size: a single moment gives (3, 3), but an array
        // holding one moment gives (1, 3, 3).
        LdArray a = t.scalar ? ld_array({3, 3}) : ld_array({static_cast<py::ssize_t>(t.size()), 3, 3});
        // The matrices are copied as raw bytes, which relies on Mat33 being nine LD values row
        // after row; two moments fill 18 values. The test keeps memcpy from being given the null
        // pointer that an empty vector may return.
        if (!out.empty()) std::memcpy(a.mutable_data(), out.data(), out.size() * sizeof(satastro::Mat33));
        return py::object(std::move(a));
      }, py::arg("from_frame"), py::arg("to_frame"), py::arg("t"), py::arg("ut1_minus_utc_s") = 0,
      "The rotation M (target = M @ source) between 'fixed', 'mean', 'true', 'terrestrial', 'teme', 'itrf' and the "
      "IAU 2006/2000A frames 'gcrs', 'cirs', 'tirs', 'itrs', 'eme2000' (with UT1 - UTC alone: no pole, dX = dY = "
      "0): (3, 3) or (n, 3, 3).");
  m.def("apply", [](py::handle mat, py::handle v) {
        const LdArray a = to_ld_array(mat, "apply: m");
        // The shape is checked first because the memcpy below reads a whole Mat33 from the array,
        // whatever its real size.
        if (a.ndim() != 2 || a.shape(0) != 3 || a.shape(1) != 3) type_error("apply: m: expected shape (3, 3)");
        satastro::Mat33 mm;
        std::memcpy(&mm, a.data(), sizeof mm);
        return vec(satastro::apply(mm, to_vec(v, "apply: v")));
      }, py::arg("m"), py::arg("v"), "m @ v with the library's arithmetic.");
  m.def("gmst", [](const Times& t, py::handle dut1) {
        const LD d = to_ld(dut1, "gmst: ut1_minus_utc_s");
        return per_moment(t, [d](const Time& x) { return satastro::gmst(x, d); });
      }, py::arg("t"), py::arg("ut1_minus_utc_s") = 0, "Greenwich mean sidereal time, rad in [0, 2pi).");
  m.def("gast", [](const Times& t, py::handle dut1) {
        const LD d = to_ld(dut1, "gast: ut1_minus_utc_s");
        return per_moment(t, [d](const Time& x) { return satastro::gast(x, d); });
      }, py::arg("t"), py::arg("ut1_minus_utc_s") = 0, "Greenwich apparent sidereal time, rad.");
  m.def("sun", [frame](const Times& t, bool low, const std::string& in) {
        // The frame name is resolved once, before the moments are walked, and the lambda carries
        // the enum value.
        const auto f = frame(in);
        return vec_per_moment(t, [low, f](const Time& x) { return satastro::sun_position(x, low, f); });
      }, py::arg("t"), py::arg("low") = false, py::arg("frame") = "fixed",
      "The Sun, geocentric, km: (3,) or (n, 3); Newcomb's theory, or the low-accuracy one with low.");
  m.def("moon", [frame](const Times& t, bool low, const std::string& in) {
        const auto f = frame(in);
        return vec_per_moment(t, [low, f](const Time& x) { return satastro::moon_position(x, low, f); });
      }, py::arg("t"), py::arg("low") = false, py::arg("frame") = "fixed",
      "The Moon, geocentric, km: (3,) or (n, 3); the full series, or the low-accuracy one with low.");
  auto ecliptic = [](const Times& t, bool low, satastro::Ecliptic (*fn)(const Time&, bool)) {
    // The Vec is only a carrier for two angles in rad and a distance in km, so that vec_per_moment
    // can be reused; it is not a position and must not be rotated.
    const py::object lon = vec_per_moment(t, [&](const Time& x) {
      const auto e = fn(x, low);
      return Vec{e.longitude_rad, e.latitude_rad, e.distance_km};
    });
    // A single moment gives an array of shape (3,), taken apart into three scalars. The borrow
    // does no conversion, so it relies on vec_per_moment returning an LdArray.
    if (t.scalar) {
      const LdArray a = py::reinterpret_borrow<LdArray>(lon);
      return Ecliptic(ld(a.data()[0]), ld(a.data()[1]), ld(a.data()[2]));
    }
    // Transposing (n, 3) to (3, n) makes each row one coordinate, so T[0] holds the n longitudes.
    // With numpy these are views: the three fields of the record share one block of memory.
    py::object T = lon.attr("T");
    return Ecliptic(T[py::int_(0)], T[py::int_(1)], T[py::int_(2)]);
  };
  m.def("sun_ecliptic", [ecliptic](const Times& t, bool low) { return ecliptic(t, low, &satastro::sun_ecliptic); },
        py::arg("t"), py::arg("low") = false, "The Sun's ecliptic coordinates of date (distance in km).");
  m.def("moon_ecliptic", [ecliptic](const Times& t, bool low) { return ecliptic(t, low, &satastro::moon_ecliptic); },
        py::arg("t"), py::arg("low") = false, "The Moon's ecliptic coordinates of date.");
  m.def("ra_dec", [](py::handle v) {
        bool one = false;
        const std::vector<Vec> in = to_vecs(v, "ra_dec: v", true, &one);
        std::vector<Vec> out(in.size());
        for (std::size_t k = 0; k < in.size(); ++k) {
          // For an array the call goes through at_index with the argument's name and k, so that a
          // failure can be tied to its row; a lone vector has no index to report.
          const auto r = one ? satastro::ra_dec(in[k]) : at_index("v", k, [&] { return satastro::ra_dec(in[k]); });
          out[k] = {r.ra_rad, r.dec_rad, r.distance_km};
        }
        if (one) return RaDec(ld(out[0][0]), ld(out[0][1]), ld(out[0][2]));
        py::object T = vecs(out).attr("T");
        return RaDec(T[py::int_(0)], T[py::int_(1)], T[py::int_(2)]);
      }, py::arg("v"), "Right ascension, declination and distance of a vector (3,) or of vectors (n, 3).");
  m.def("from_ra_dec", [](py::handle ra, py::handle dec, py::handle distance) -> py::object {
        const LdArray a = to_ld_array(ra, "from_ra_dec: ra_rad"), b = to_ld_array(dec, "from_ra_dec: dec_rad"),
                      c = to_ld_array(distance, "from_ra_dec: distance_km");
        // Either all three are scalars or all three are arrays of one length. Nothing is
        // broadcast: five right ascensions with one scalar distance are refused.
        if (a.ndim() == 0 && b.ndim() == 0 && c.ndim() == 0)
          return vec(satastro::from_ra_dec({*a.data(), *b.data(), *c.data()}));
        if (a.ndim() != 1 || b.ndim() != 1 || c.ndim() != 1 || a.shape(0) != b.shape(0) || a.shape(0) != c.shape(0))
          type_error("from_ra_dec: expected three scalars or three arrays of one shape (n,)");
        std::vector<Vec> out(static_cast<std::size_t>(a.shape(0)));
        for (std::size_t k = 0; k < out.size(); ++k)
          out[k] = at_index("ra_rad, dec_rad, distance_km", k,
                            [&] { return satastro::from_ra_dec({a.data()[k], b.data()[k], c.data()[k]}); });
        return vecs(out);
      }, py::arg("ra_rad"), py::arg("dec_rad"), py::arg("distance_km"), "The vector(s) of RA, Dec and distance.");

  // ---- State
  py::class_<State>(m, "State",
                    "A satellite's state: epoch, position (km) and velocity (km/s) in a frame ('fixed', the system of "
                    "J2000.0, unless given: Sgp4 gives 'teme'); State.to converts it.")
      .def(py::init([frame](const Times& epoch, py::handle p, py::handle v, const std::string& f) {
             // The epoch must be a single moment. The frame is chosen here and has no setter,
             // unlike the other three: assigning it later would relabel the numbers without
             // rotating them. State.to makes a converted state instead.
             return State{epoch.only("State: epoch"), to_vec(p, "State: position"), to_vec(v, "State: velocity"),
                          frame(f)};
           }), py::arg("epoch"), py::arg("position"), py::arg("velocity"), py::arg("frame") = "fixed")
      .def_property("epoch", [](const State& s) { return Times::one(s.epoch); },
                    [](State& s, const Times& t) { s.epoch = t.only("State.epoch"); })
      .def_property("position", [](const State& s) { return vec(s.position); },
                    [](State& s, py::handle v) { s.position = to_vec(v, "State.position"); })
      .def_property("velocity", [](const State& s) { return vec(s.velocity); },
                    [](State& s, py::handle v) { s.velocity = to_vec(v, "State.velocity"); })
      .def_property_readonly("frame", [](const State& s) { return std::string(satastro::frame_name(s.frame)); },
                             "The frame of position and velocity: 'fixed', 'mean', 'true', 'teme', 'terrestrial', 'itrf'.")
      .def("__eq__", [](const State& a, const State& b) {
             // The comparison is exact, without a tolerance, and includes the frame. The same
             // physical state expressed in two frames is therefore unequal, and a conversion there
             // and back may differ by rounding.
             return a.epoch == b.epoch && a.position == b.position && a.velocity == b.velocity && a.frame == b.frame;
           })
      .def("__repr__", [](const State& s) {
             // The frame is printed only when it differs from 'fixed', the constructor's default.
             return "State(" + s.epoch.iso_utc(6) + ", position=" + vec_text(s.position) +
                    ", velocity=" + vec_text(s.velocity) +
                    (s.frame == satastro::Frame::Fixed ? std::string() : ", frame='" + std::string(satastro::frame_name(s.frame)) + "'") +
                    ")";
           })
      .def(py::pickle(&pickle_state, [frame](const py::tuple& t) {
             // Three items are accepted besides the four that pickle_state writes; such a pickle
             // names no frame and is read as Fixed.
             if (t.size() != 3 && t.size() != 4) throw py::value_error("State: a bad pickle");
             return State{unpickle_times(t[0].cast<py::tuple>()).only("State"), to_vec(t[1], "State"), to_vec(t[2], "State"),
                          t.size() == 4 ? frame(t[3].cast<std::string>()) : satastro::Frame::Fixed};
           }));

  m.def("frame_state", [](const State& s, const std::string& from, const std::string& to, const py::object& eop,
                          py::handle dut1, bool pole_offsets) {
        // The source frame is the from argument; s.frame is not consulted here.
        const auto f = satastro::frame_from_name(from), g = satastro::frame_from_name(to);
        satastro::EopValues v;
        v.ut1_minus_utc_s = to_ld(dut1, "frame_state: ut1_minus_utc_s");
        if (!eop.is_none()) {
          const auto& table = eop.cast<const satastro::EopTable&>();
          // The table is looked up only when one of the frames needs the Earth's orientation, so a
          // conversion such as 'fixed' to 'mean' does not depend on the table covering the epoch.
          // When it is looked up, v is replaced whole and ut1_minus_utc_s no longer counts.
          if (satastro::iau2006_frame(f) || satastro::iau2006_frame(g) || satastro::earth_fixed_frame(f) ||
              satastro::earth_fixed_frame(g) || f == satastro::Frame::TEME || g == satastro::Frame::TEME)
            v = table.at(s.epoch);
        }
        // This has to follow the lookup, which would otherwise bring the offsets back; UT1 - UTC
        // and the pole stay as they are.
        if (!pole_offsets) v.dx_mas = v.dy_mas = 0.0L;
        return satastro::frame_state(s, f, g, v);
      }, py::arg("state"), py::arg("from_frame"), py::arg("to_frame"), py::arg("eop") = py::none(),
      py::arg("ut1_minus_utc_s") = 0, py::arg("pole_offsets") = true,
      "The state (km, km/s) in another frame: position M r, velocity M v with the Earth's rotation between an "
      "Earth-fixed frame and a celestial one. Earth orientation from eop (an EopTable) at the state's epoch, or "
      "ut1_minus_utc_s alone (no pole, dX = dY = 0); pole_offsets=False leaves dX, dY out (as astropy).");
}

}  // namespace satastro_py
