// The 80-bit values between Python and the library.
//
// pybind11's own long double caster goes through a Python float (a double),
// so no real passes through it here: a real comes in as a Python float or
// int (exact in 80 bits) or as a numpy.longdouble scalar or array, whose
// bytes are read as they are; a real goes out as a numpy.longdouble scalar
// (an element of a 0-d array) or array. Arrays of any other floating dtype
// (float64 included) are refused with a TypeError that names the dtype, so
// that no value reaches the library having been rounded to 53 bits.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace satastro_py {

namespace py = pybind11;
using LD = long double;
using Vec = std::array<LD, 3>;

/// The array of long doubles the functions below hand out and take in.
using LdArray = py::array_t<LD, py::array::c_style>;

inline py::module_ numpy() { return py::module_::import("numpy"); }

inline bool is_longdouble(const py::dtype& d) {
  return d.kind() == 'f' && d.itemsize() == static_cast<py::ssize_t>(sizeof(LD));
}

inline std::string dtype_name(const py::dtype& d) { return py::str(static_cast<const py::handle&>(d)).cast<std::string>(); }

inline std::string type_name(py::handle h) { return Py_TYPE(h.ptr())->tp_name; }

[[noreturn]] inline void type_error(const std::string& what) { throw py::type_error(what); }

/// One real from a Python float or int, or a numpy.longdouble (or integer)
/// scalar or 0-d array; WHAT names the argument in the messages.
inline LD to_ld(py::handle h, const char* what) {
  if (PyBool_Check(h.ptr())) type_error(std::string(what) + ": expected a real number, got bool");
  if (PyFloat_Check(h.ptr())) return static_cast<LD>(PyFloat_AsDouble(h.ptr()));  // also numpy.float64: exact
  if (PyLong_Check(h.ptr())) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(h.ptr(), &overflow);
    if (overflow != 0) throw py::value_error(std::string(what) + ": the integer does not fit in 64 bits");
    return static_cast<LD>(v);
  }
  const py::module_ np = numpy();
  if (py::isinstance(h, np.attr("generic")) || py::isinstance<py::array>(h)) {
    const py::array a = py::array::ensure(h);
    if (a.ndim() != 0)
      type_error(std::string(what) + ": expected a scalar, got an array of shape " +
                 py::str(a.attr("shape")).cast<std::string>());
    const py::dtype d = a.dtype();
    if (is_longdouble(d)) {
      LD v;
      std::memcpy(&v, a.data(), sizeof(LD));
      return v;
    }
    if (d.kind() == 'i' || d.kind() == 'u') return to_ld(h.attr("item")(), what);
    type_error(std::string(what) + ": expected numpy.longdouble or a Python float, got numpy." +
               dtype_name(d) + " (convert with numpy.longdouble only if the value is exact)");
  }
  type_error(std::string(what) + ": expected a real number, got " + type_name(h));
}

/// Throws a TypeError when a (nested) sequence holds a bool, which numpy
/// would read as 0 or 1.
inline void refuse_bools(py::handle h, const char* what, int depth = 0) {
  if (depth > 3) return;
  const py::sequence seq = py::reinterpret_borrow<py::sequence>(h);
  const py::object npbool = numpy().attr("bool_");
  for (std::size_t k = 0; k < seq.size(); ++k) {
    const py::object x = seq[k];
    if (PyBool_Check(x.ptr()) || py::isinstance(x, npbool))
      type_error(std::string(what) + ": expected real numbers, got a bool at index " + std::to_string(k));
    if (py::isinstance<py::list>(x) || py::isinstance<py::tuple>(x)) refuse_bools(x, what, depth + 1);
  }
}

/// A C-contiguous long double array of an argument: a numpy.longdouble (or
/// integer) array, or a Python sequence of Python numbers or longdoubles.
inline LdArray to_ld_array(py::handle h, const char* what) {
  const py::module_ np = numpy();
  py::array a;
  if (py::isinstance<py::array>(h)) {
    a = py::reinterpret_borrow<py::array>(h);
    const py::dtype d = a.dtype();
    if (!is_longdouble(d) && d.kind() != 'i' && d.kind() != 'u')
      type_error(std::string(what) + ": expected an array of dtype numpy.longdouble, got " +
                 dtype_name(d) +
                 " (a float64 array has lost the 80-bit digits already; build it as longdouble)");
  } else if (py::isinstance<py::sequence>(h) && !py::isinstance<py::str>(h) && !py::isinstance<py::bytes>(h)) {
    // Python floats are exact in 80 bits, so a list of them may be read
    // through float64; any other dtype numpy makes of the list is refused.
    // numpy reads True as 1: a bool in the list is refused first.
    refuse_bools(h, what);
    a = np.attr("asarray")(h);
    const py::dtype d = a.dtype();
    if (!is_longdouble(d) && d.kind() != 'i' && d.kind() != 'u' &&
        !(d.kind() == 'f' && d.itemsize() == 8))
      type_error(std::string(what) + ": expected real numbers, got a sequence numpy reads as " +
                 dtype_name(d));
  } else {
    LdArray one(std::vector<py::ssize_t>{});
    *one.mutable_data() = to_ld(h, what);
    return one;
  }
  return LdArray::ensure(a.attr("astype")(py::dtype::of<LD>(), py::arg("copy") = false));
}

/// A 3-vector of an argument of shape (3,).
inline Vec to_vec(py::handle h, const char* what) {
  const LdArray a = to_ld_array(h, what);
  if (a.ndim() != 1 || a.shape(0) != 3)
    type_error(std::string(what) + ": expected shape (3,), got " + py::str(a.attr("shape")).cast<std::string>());
  return {a.data()[0], a.data()[1], a.data()[2]};
}

/// 3-vectors of an argument of shape (n, 3); ONE tells whether it had shape
/// (3,) instead (when that is allowed).
inline std::vector<Vec> to_vecs(py::handle h, const char* what, bool allow_one, bool* one = nullptr) {
  const LdArray a = to_ld_array(h, what);
  const std::string shape = py::str(a.attr("shape")).cast<std::string>();
  if (one) *one = false;
  if (allow_one && a.ndim() == 1 && a.shape(0) == 3) {
    if (one) *one = true;
    return {Vec{a.data()[0], a.data()[1], a.data()[2]}};
  }
  if (a.ndim() != 2 || a.shape(1) != 3)
    type_error(std::string(what) + ": expected shape (n, 3)" + (allow_one ? " or (3,)" : "") + ", got " + shape);
  std::vector<Vec> out(static_cast<std::size_t>(a.shape(0)));
  if (!out.empty()) std::memcpy(out.data(), a.data(), out.size() * sizeof(Vec));  // no null pointer to memcpy
  static_assert(sizeof(Vec) == 3 * sizeof(LD));
  return out;
}

/// A numpy.longdouble scalar of a value.
inline py::object ld(LD v) {
  LdArray a(std::vector<py::ssize_t>{});
  *a.mutable_data() = v;
  return a[py::tuple()];
}

/// A new long double array of a shape.
inline LdArray ld_array(std::vector<py::ssize_t> shape) { return LdArray(std::move(shape)); }

/// A (3,) array of a vector.
inline LdArray vec(const Vec& v) {
  LdArray a = ld_array({3});
  std::memcpy(a.mutable_data(), v.data(), sizeof(Vec));
  return a;
}

/// An (n, 3) array of vectors.
inline LdArray vecs(const std::vector<Vec>& v) {
  LdArray a = ld_array({static_cast<py::ssize_t>(v.size()), 3});
  if (!v.empty()) std::memcpy(a.mutable_data(), v.data(), v.size() * sizeof(Vec));
  return a;
}

/// The 10 significant bytes of a value, as the pickles keep them.
inline py::bytes ld_bytes(LD v) {
  char b[sizeof(LD)] = {};
  std::memcpy(b, &v, 10);
  return py::bytes(b, 10);
}

inline LD ld_from_bytes(py::handle h) {
  const std::string s = py::reinterpret_borrow<py::bytes>(h);
  if (s.size() != 10) throw py::value_error("a pickled 80-bit value must be 10 bytes");
  LD v = 0.0L;
  std::memcpy(&v, s.data(), 10);
  return v;
}

}  // namespace satastro_py
