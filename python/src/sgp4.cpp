// The sgp4 folder: TwoLineElements (parse_tle, tle_from_state, pickles),
// satastro.Sgp4 of a set, its TEME states at minutes from the epoch or at
// Times as (r, v, err), and a catalogue of many sets over many moments on
// threads.
#include <pybind11/functional.h>
#include <pybind11/stl.h>

#include <satastro/astro.h>
#include <satastro/config.h>
#include <satastro/error.h>
#include <satastro/propagator.h>
#include <satastro/sgp4.h>
#include <satastro/sgp4_double.h>
#include <satastro/time.h>
#include <satastro/tle.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <cstring>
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

// ------------------------------------------------------------ two-line sets

using satastro::TwoLineElements;

// The ten real fields in one fixed order, shared by pickling, unpickling and the property
// definitions. This order is the layout of the reals in a pickle: moving, inserting or removing a
// name makes pickles saved earlier load values into the wrong fields.
#define SATASTRO_TLE_REALS(X)                                                                       \
  X(epoch_day) X(mean_motion_dot) X(mean_motion_ddot) X(bstar) X(inclination_deg) X(node_deg) \
      X(eccentricity) X(arg_perigee_deg) X(mean_anomaly_deg) X(mean_motion)

// Packs a set as nine items: the eight fields that are not reals at indexes 0 to 7, then the list
// of reals at 8. Sgp4's own pickle nests this tuple, so a change here changes both formats and
// must be matched in unpickle_tle.
py::tuple pickle_tle(const TwoLineElements& e) {
  py::list reals;
// Reals travel as bytes because a Python float is only a double and would drop the extra digits of
// a long double.
#define X(f) reals.append(ld_bytes(e.f));
  SATASTRO_TLE_REALS(X)
#undef X
  return py::make_tuple(e.name, e.satellite_number, std::string(1, e.classification), e.international_designator,
                        e.epoch_year, e.ephemeris_type, e.element_number, e.revolution_number, reals);
}

// The inverse of pickle_tle, reading by position. The size test comes first so that a tuple of
// another layout is refused before any item is read.
TwoLineElements unpickle_tle(const py::tuple& s) {
  if (s.size() != 9) throw py::value_error("TwoLineElements: a bad pickle");
  TwoLineElements e;
  e.name = s[0].cast<std::string>();
  e.satellite_number = s[1].cast<long>();
  // The classification is stored as a string of one character; at(0) throws on an empty string,
  // where operator[] would quietly give a terminating zero.
  e.classification = s[2].cast<std::string>().at(0);
  e.international_designator = s[3].cast<std::string>();
  e.epoch_year = s[4].cast<int>();
  e.ephemeris_type = s[5].cast<int>();
  e.element_number = s[6].cast<int>();
  e.revolution_number = s[7].cast<long>();
  const py::list reals = s[8].cast<py::list>();
  std::size_t k = 0;
// k steps once per field in the order of the list macro, the order in which pickle_tle appended
// them.
#define X(f) e.f = ld_from_bytes(reals[k++]);
  SATASTRO_TLE_REALS(X)
#undef X
  return e;
}

// TwoLineElements, parse_tle and tle_from_state.
void bind_tle(py::module_& m) {
  // ---- two-line sets
  py::class_<TwoLineElements> tle(m, "TwoLineElements", "The mean elements of one NORAD two-line element set.");
  // The class object is kept in a variable because the real fields are added below by separate
  // statements, which the macro generates.
  tle.def(py::init<>())
      .def_readwrite("name", &TwoLineElements::name)
      .def_readwrite("satellite_number", &TwoLineElements::satellite_number)
      .def_property("classification", [](const TwoLineElements& e) { return std::string(1, e.classification); },
                    [](TwoLineElements& e, const std::string& c) {
                      // What column 8 of a line can hold: one printable ASCII
                      // character (or a blank), as the reader and writer take it.
                      const bool fits = c.size() == 1 && c[0] >= ' ' && c[0] <= '~';
                      // The size is tested before c[0] is looked at. Python text arrives as UTF-8,
                      // so a single letter outside ASCII, such as an accented e, has two bytes and
                      // fails the size test.
                      if (!fits)
                        throw py::value_error("TwoLineElements.classification = " + py::repr(py::str(c)).cast<std::string>() +
                                              ": expected one ASCII letter such as 'U' (unclassified), 'C' "
                                              "(classified) or 'S' (secret)");
                      e.classification = c[0];
                    })
      .def_readwrite("international_designator", &TwoLineElements::international_designator)
      .def_readwrite("epoch_year", &TwoLineElements::epoch_year)
      .def_readwrite("ephemeris_type", &TwoLineElements::ephemeris_type)
      .def_readwrite("element_number", &TwoLineElements::element_number)
      .def_readwrite("revolution_number", &TwoLineElements::revolution_number);
// One property per real field. #f gives the Python name and also completes the label passed to
// to_ld, so bstar is labelled "TwoLineElements.bstar". Values cross through ld and to_ld instead
// of pybind11's float conversion, which goes by way of a double.
#define X(f)                                                                           \
  tle.def_property(#f, [](const TwoLineElements& e) { return ld(e.f); },               \
                   [](TwoLineElements& e, py::handle v) { e.f = to_ld(v, "TwoLineElements." #f); });
  SATASTRO_TLE_REALS(X)
#undef X
  tle.def("epoch", [](const TwoLineElements& e) { return Times::one(e.epoch()); }, "The epoch (UTC).")
      .def("state_at", [](const TwoLineElements& e, const Times& t) -> py::object {
             // A scalar Times gives one bare State; an array, even of length one, gives a list,
             // and an empty array gives an empty list.
             if (t.scalar) return py::cast(e.state_at(t.v.front()));
             std::vector<State> out;
             for (const Time& x : t.v) out.push_back(e.state_at(x));
             return py::cast(out);
           }, py::arg("t"), "The position and velocity at a moment (TEME for a NORAD set); a list for an array.")
      .def("lines", [](const TwoLineElements& e) {
             const auto l = e.lines();
             return py::make_tuple(l[0], l[1]);
           }, "The two lines (69 characters each), without the name.")
      .def("__repr__", [](const TwoLineElements& e) {
             // The name appears only when there is one: number 5 with the name ABC prints as
             // TwoLineElements(5 'ABC'), without a name as TwoLineElements(5).
             return "TwoLineElements(" + std::to_string(e.satellite_number) + (e.name.empty() ? "" : " '" + e.name + "'") + ")";
           })
      .def(py::pickle(&pickle_tle, &unpickle_tle));
  m.def("parse_tle", [](const std::string& text) { return satastro::parse_tle(text); }, py::arg("text"),
        "The two-line element sets of a text (name lines optional); checksums verified; ValueError naming the "
        "line of the first bad set, or for a text without a set (read_catalogue keeps going past bad sets).");
  m.def("tle_from_state", [](const State& s, long number, std::string name) {
        return satastro::tle_from_state(s, number, std::move(name));
      }, py::arg("state"), py::arg("satellite_number") = 99999, py::arg("name") = "",
      "The mean elements of a state as a two-line set.");
}

// The sets of a sequence of Sgp4 and TwoLineElements (each set made into
// an Sgp4 with the default options); a TypeError names the first item of
// another type and how many there are, a ValueError the first set the
// model refuses.
std::vector<satastro::Sgp4> sgp4_sets(py::handle given, const std::string& who) {
  // Strings and bytes are iterable, so they are ruled out by name; otherwise each character would
  // be counted as a bad item, and an empty string would pass as an empty catalogue. A lone set has
  // no __iter__ and is refused here too.
  if (py::isinstance<py::str>(given) || py::isinstance<py::bytes>(given) || !py::hasattr(given, "__iter__"))
    type_error(who + ": sets: expected a sequence of Sgp4 or TwoLineElements, got " + type_name(given));
  std::vector<satastro::Sgp4> out;
  // k counts the items seen, good or bad, so it is the index in the caller's sequence. The size of
  // out would fall behind after the first bad item.
  std::size_t bad = 0, first_bad = 0, k = 0;
  std::string first_type;
  for (py::handle h : given) {
    // A ready Sgp4 is copied with its own gravity and mode, so one catalogue may mix models.
    if (py::isinstance<satastro::Sgp4>(h)) {
      out.push_back(h.cast<const satastro::Sgp4&>());
    } else if (py::isinstance<satastro::TwoLineElements>(h)) {
      const auto& e = h.cast<const satastro::TwoLineElements&>();
      try {
        // Building the model can throw. That error leaves at once, while a wrong type is only
        // noted until the loop ends, so a refused set at index 3 is reported ahead of a wrong type
        // at index 0.
        out.emplace_back(e);
      } catch (const satastro::error& x) {
        throw py::value_error(who + ": sets[" + std::to_string(k) + "] (satellite " +
                              std::to_string(e.satellite_number) + "): " + x.what());
      }
    } else if (bad++ == 0) {
      // The increment in the condition runs for each item of a wrong type, but only the first one
      // enters this branch and is remembered.
      first_bad = k;
      first_type = type_name(h);
    }
    ++k;
  }
  // Raised after the loop so that the counts cover the whole sequence: for an Sgp4, a 3 and a None
  // the message names sets[1] and says 2 of 3 items are neither.
  if (bad != 0)
    type_error(who + ": sets[" + std::to_string(first_bad) + "] is a " + first_type +
               ", not an Sgp4 or a TwoLineElements (" + std::to_string(bad) + " of " + std::to_string(k) +
               " items are neither)");
  return out;
}

namespace {

using satastro::Sgp4;
using satastro::Sgp4Options;
using satastro::TwoLineElements;

using IntArray = py::array_t<int, py::array::c_style>;

// (r, v, err) of per-moment results: (n, 3), (n, 3), (n,).
py::tuple rve(const satastro::Sgp4States& s) {
  IntArray err(std::vector<py::ssize_t>{static_cast<py::ssize_t>(s.error.size())});
  // An empty vector may return a null data pointer, which memcpy must not be given even for zero
  // bytes; hence the test.
  if (!s.error.empty()) std::memcpy(err.mutable_data(), s.error.data(), s.error.size() * sizeof(int));
  return py::make_tuple(vecs(s.position), vecs(s.velocity), err);
}

// (r, v, err) of a grid: (sets, moments, 3), (sets, moments, 3), (sets, moments).
py::tuple rve(const satastro::Sgp4Grid& g) {
  const auto ns = static_cast<py::ssize_t>(g.sets), nm = static_cast<py::ssize_t>(g.moments);
  LdArray r = ld_array({ns, nm, 3}), v = ld_array({ns, nm, 3});
  IntArray err(std::vector<py::ssize_t>{ns, nm});
  // Entries lie set by set with the moments running fastest, so set s at moment m is entry s *
  // moments + m, the row-major order of the arrays. Two sets at three moments make 6 entries.
  const std::size_t n = g.sets * g.moments;
  if (n != 0) {
    // One block copy fills the array because a Vec is taken as exactly three adjacent reals;
    // padding or a further member in Vec would break this.
    std::memcpy(r.mutable_data(), g.position.data(), n * sizeof(Vec));
    std::memcpy(v.mutable_data(), g.velocity.data(), n * sizeof(Vec));
    std::memcpy(err.mutable_data(), g.error.data(), n * sizeof(int));
  }
  return py::make_tuple(r, v, err);
}

// (r, v, err) of a double grid: float64 (sets, moments, 3) twice and
// (sets, moments) codes.
py::tuple rve(const satastro::Sgp4DoubleGrid& g) {
  const auto ns = static_cast<py::ssize_t>(g.sets), nm = static_cast<py::ssize_t>(g.moments);
  py::array_t<double, py::array::c_style> r(std::vector<py::ssize_t>{ns, nm, 3}), v(std::vector<py::ssize_t>{ns, nm, 3});
  IntArray err(std::vector<py::ssize_t>{ns, nm});
  const std::size_t n = g.sets * g.moments;
  if (n != 0) {
    // This grid holds plain doubles, not Vecs, so the byte count carries the factor 3 itself: 6
    // entries are 18 doubles.
    std::memcpy(r.mutable_data(), g.position.data(), 3 * n * sizeof(double));
    std::memcpy(v.mutable_data(), g.velocity.data(), 3 * n * sizeof(double));
    std::memcpy(err.mutable_data(), g.error.data(), n * sizeof(int));
  }
  return py::make_tuple(r, v, err);
}

// The minutes as a vector of their own, so that callers can release the GIL without touching a
// numpy buffer. A scalar has no dimensions but one element and gives a vector of length one, so
// its results have shape (1, 3).
std::vector<LD> minutes_of(py::handle h, const char* what) {
  const LdArray a = to_ld_array(h, what);
  if (a.ndim() > 1) type_error(std::string(what) + ": expected a scalar or shape (n,), got " +
                               py::str(a.attr("shape")).cast<std::string>());
  return std::vector<LD>(a.data(), a.data() + a.size());
}

// Concatenates grids of consecutive sets (the same moments) into one.
void append_grid(satastro::Sgp4Grid& all, satastro::Sgp4Grid&& part) {
  // Appending at the end is enough because the set is the slowest index: 2 sets at 4 moments hold
  // 8 entries, and 3 more sets bring 12, making 20. Parts must therefore arrive in the order of
  // the sets.
  all.sets += part.sets;
  // Assigned, not added, as the parts share their moments. It also gives the result its moment
  // count when there are no sets.
  all.moments = part.moments;
  all.position.insert(all.position.end(), part.position.begin(), part.position.end());
  all.velocity.insert(all.velocity.end(), part.velocity.begin(), part.velocity.end());
  all.error.insert(all.error.end(), part.error.begin(), part.error.end());
}

// The grid of the sets at the moments of one call of grid_of(first, count)
// per block of sets, the signals polled between blocks: the blocks grow
// from about 2^16 states a thread while one takes less than 0.1 s. Each set's
// states are its own (the same bits in any block).
template <class G>
satastro::Sgp4Grid blocks_of(const std::vector<Sgp4>& sets, std::size_t moments, unsigned threads, G&& grid_of) {
  satastro::Sgp4Grid all;
  SignalPoll poll;
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one. With 8
  // threads and 1000 moments the first block is 524288 / 1000 = 524 sets; the inner max below
  // keeps an empty list of moments from dividing by zero.
  const std::size_t t = threads == 0 ? std::max(1U, std::thread::hardware_concurrency()) : threads;
  // The first block: about 2^16 states a thread (a few hundredths of a
  // second), at least one set.
  std::size_t block = std::max<std::size_t>(1, (t << 16) / std::max<std::size_t>(1, moments));
  // The second condition lets the body run once for an empty list of sets, so that the grid still
  // learns its number of moments and the arrays get shape (0, moments, 3).
  for (std::size_t first = 0; first < sets.size() || all.sets == 0;) {
    const std::size_t count = std::min(block, sets.size() - first);
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<Sgp4> part(sets.begin() + static_cast<std::ptrdiff_t>(first),
                                 sets.begin() + static_cast<std::ptrdiff_t>(first + count));
    append_grid(all, grid_of(part));
    first += count;
    // Needed for the empty list: all.sets would stay 0 and the loop would never end.
    if (count == 0) break;
    poll.poll();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Doubling while blocks are quick keeps the overhead small, and stopping keeps the wait
    // between two polls short. From 524 sets the blocks go 1048, 2096 and so on; one that just
    // misses 0.1 s is followed by one of roughly 0.2 s.
    if (took < 0.1) block *= 2;
  }
  return all;
}

// None becomes 0, which stands for every core further down. A 0 from the caller is refused, so the
// two cannot be confused.
unsigned threads_of(py::handle h) {
  if (h.is_none()) return 0;
  const long t = h.cast<long>();
  if (t < 1) throw py::value_error("sgp4_catalogue: threads = " + std::to_string(t) + " is not a positive number");
  return static_cast<unsigned>(t);
}

}  // namespace

void bind_sgp4(py::module_& m) {
  py::class_<Sgp4>(m, "Sgp4",
                   "SGP4/SDP4 of one two-line set: TEME states (km, km/s) at minutes from the epoch or at Times.\n\n"
                   "gravity: 'wgs72' (default), 'wgs72old' or 'wgs84'; mode: 'i' (improved, default) or 'a'.\n"
                   "propagate_minutes and propagate return (r, v, err): (n, 3) longdouble positions and\n"
                   "velocities and the model's error code per moment (0 success, 1-6 as sgp4_error_message),\n"
                   "NaN where the code is not 0; a model error is never an exception there.")
      .def(py::init([](const TwoLineElements& e, const std::string& gravity, const std::string& mode) {
             Sgp4Options o;
             o.gravity = satastro::sgp4_gravity_from_name(gravity);
             o.mode = satastro::sgp4_mode_from_name(mode);
             return Sgp4(e, o);
           }),
           py::arg("tle"), py::arg("gravity") = "wgs72", py::arg("mode") = "i")
      .def_property_readonly("elements", &Sgp4::elements, "The two-line set.")
      .def_property_readonly("epoch", [](const Sgp4& s) { return Times::one(s.epoch()); }, "The epoch (UTC).")
      .def_property_readonly("gravity", [](const Sgp4& s) { return satastro::sgp4_gravity_name(s.options().gravity); })
      .def_property_readonly("mode", [](const Sgp4& s) {
        // The letters are those the constructor takes, so the value read here can be passed back
        // as mode.
        return std::string(s.options().mode == satastro::Sgp4Mode::Historical ? "a" : "i");
      })
      .def_property_readonly("deep_space", &Sgp4::deep_space, "Whether SDP4 is used (period of 225 minutes or more).")
      .def_property_readonly("epoch_error", &Sgp4::epoch_error, "The model's error code at the epoch.")
      .def("minutes_since_epoch", [](const Sgp4& s, const Times& t) {
             return per_moment(t, [&s](const satastro::Time& x) { return s.minutes_since_epoch(x); });
           }, py::arg("t"), "Minutes from the epoch to a moment (UTC MJDs).")
      .def("propagate_minutes", [](const Sgp4& s, py::handle minutes) {
             // Converted before the GIL is released, because reading the argument uses Python
             // objects.
             const std::vector<LD> mins = minutes_of(minutes, "Sgp4.propagate_minutes: minutes");
             satastro::Sgp4States out;
             {
               // The inner braces end the release before rve runs: creating numpy arrays needs the
               // GIL, so out is declared outside them.
               py::gil_scoped_release release;
               out = s.at_minutes(mins);
             }
             return rve(out);
           }, py::arg("minutes"), "(r, v, err) at minutes from the epoch (a number or an array).")
      .def("propagate", [](const Sgp4& s, const Times& t) {
             satastro::Sgp4States out;
             {
               py::gil_scoped_release release;
               out = s.at(t.v);
             }
             return rve(out);
           }, py::arg("times"), "(r, v, err) at the moments of a Time.")
      .def("state", [](const Sgp4& s, const Times& t) { return s.at(t.only("Sgp4.state: t")); }, py::arg("t"),
           "The state at one moment, its vectors in TEME (frame_matrix('teme', 'fixed', t) turns them to the\n"
           "fixed system); ValueError with the model's meaning for a model error.")
      .def(py::pickle(
          [](const Sgp4& s) {
            // Only the inputs of the constructor are saved; loading builds the model again from
            // the set, the gravity and the mode.
            return py::make_tuple(pickle_tle(s.elements()), satastro::sgp4_gravity_name(s.options().gravity),
                                  s.options().mode == satastro::Sgp4Mode::Historical ? "a" : "i");
          },
          [](const py::tuple& t) {
            if (t.size() != 3) throw py::value_error("Sgp4: a bad pickle");
            Sgp4Options o;
            o.gravity = satastro::sgp4_gravity_from_name(t[1].cast<std::string>());
            o.mode = satastro::sgp4_mode_from_name(t[2].cast<std::string>());
            return Sgp4(unpickle_tle(t[0].cast<py::tuple>()), o);
          }))
      .def("__repr__", [](const Sgp4& s) {
        return "Sgp4(" + std::to_string(s.elements().satellite_number) + ", gravity='" +
               satastro::sgp4_gravity_name(s.options().gravity) + "', mode='" +
               (s.options().mode == satastro::Sgp4Mode::Historical ? "a" : "i") + "')";
      });

  m.def("sgp4_error_message", &satastro::sgp4_error_message, py::arg("code"),
        "The meaning of an error code of SGP4 (0 success, 1-6).");
  m.def("sgp4_catalogue", [](py::handle given, py::handle moments, py::handle threads,
                             const std::string& precision) {
        // Sets, threads and precision are checked before the moments are looked at, so a bad set
        // is reported first when several arguments are wrong.
        const std::vector<Sgp4> sets = sgp4_sets(given, "sgp4_catalogue");
        const unsigned n = threads_of(threads);
        const satastro::Sgp4Precision p = satastro::sgp4_precision_from_name(precision);
        // Both precisions return the same three shapes; only the type of the reals differs. Here
        // the whole grid is made by one call, not by blocks.
        if (p == satastro::Sgp4Precision::Double) {
          // The double lane: float64 arrays straight from its grid.
          satastro::Sgp4DoubleGrid g;
          if (py::isinstance<Times>(moments)) {
            const Times& t = moments.cast<const Times&>();
            // The reference t stays valid without the GIL because the caller's argument keeps the
            // Times object alive during the call. Building the double catalogue from the sets also
            // happens after the release.
            py::gil_scoped_release release;
            g = satastro::sgp4_double_catalogue(satastro::Sgp4DoubleCatalogue(sets), t.v, n);
          } else {
            const std::vector<LD> mins = minutes_of(moments, "sgp4_catalogue: moments");
            py::gil_scoped_release release;
            std::vector<double> d(mins.size());
            // Minutes beyond 1e9 either way become NaN, as do infinities and NaN itself, since a
            // comparison with NaN is false. So 1440 passes as 1440.0 and -2e9 turns into NaN; the
            // entry stays in place and the moments keep their indexes.
            for (std::size_t k = 0; k < mins.size(); ++k)
              d[k] = std::fabs(mins[k]) <= 1.0E9L ? static_cast<double>(mins[k]) : std::nan("");
            g = satastro::sgp4_double_catalogue_minutes(satastro::Sgp4DoubleCatalogue(sets), d, n);
          }
          return rve(g);
        }
        satastro::Sgp4Grid g;
        if (py::isinstance<Times>(moments)) {
          const Times& t = moments.cast<const Times&>();
          // The lambdas capture by reference, which holds because interruptible hands back the
          // finished grid before sets, t and n go out of scope. n may be 0 here: blocks_of
          // resolves it only to size the blocks, and the catalogue call receives it unchanged.
          g = interruptible([&] {
            return blocks_of(sets, t.v.size(), n,
                             [&](const std::vector<Sgp4>& part) { return satastro::sgp4_catalogue(part, t.v, n); });
          });
        } else {
          // Read outside interruptible, as the conversion works on Python objects; the blocks then
          // share this one vector.
          const std::vector<LD> mins = minutes_of(moments, "sgp4_catalogue: moments");
          g = interruptible([&] {
            return blocks_of(sets, mins.size(), n,
                             [&](const std::vector<Sgp4>& part) { return satastro::sgp4_catalogue_minutes(part, mins, n); });
          });
        }
        return rve(g);
      }, py::arg("sets"), py::arg("moments"), py::arg("threads") = py::none(), py::arg("precision") = "extended",
      "(r, v, err) of many sets (Sgp4, or TwoLineElements as parse_tle and read_catalogue give them) at the\n"
      "same moments: a Time (each set's minutes from its own epoch) or minutes from each set's epoch (a\n"
      "number or an (n,) array); r TEME km, v TEME km/s, shapes (sets, moments, 3), err the model's code\n"
      "per entry, shape (sets, moments). The GIL is released and Ctrl-C stops the call between blocks of\n"
      "sets (KeyboardInterrupt); threads=None takes every core. precision='double' runs the double-precision\n"
      "vector lane (float64 arrays, within some 1e-7 km of the 80-bit model, several times faster; the same\n"
      "error codes).");
}

}  // namespace satastro_py
