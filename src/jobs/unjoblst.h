// Listing conventions: the number texts, the line writer and the matrix
// block.
//
// Every line goes to standard output through LINE; every write is checked
// and a failed write ends the program at once with exit status 1, writing
// nothing further. A thread may capture its lines into a string instead
// (CAPTURETEXT), to compute a run apart and print it later in its place.
#pragma once

#include <cstddef>
#include <string>

#include <satastro/uncontyp.h>

namespace satastro {

// The longest number text FORMFIXED produces (sign, 37 integer digits,
// point, 17 decimals, or an exponent form), without padding.
inline constexpr std::size_t FIXEDTEXTMAX = 64;

// The fixed-point text of X with D decimals, without the leading blanks of a
// field: written to BUF (not NUL-terminated); returns its length.
//  - D above 17 counts as 17 (below 0 as 0);
//  - at most 17 significant digits are produced, the rest of the D decimals
//    are zeros; rounding is half up on the produced digits;
//  - the sign follows the sign bit, so -0 and values rounding to zero from
//    below print "-0.0..";
//  - infinities print "+Inf"/"-Inf", NaN "Nan";
//  - magnitudes of 1E36 and more print in exponent form (no listing has any).
std::size_t FORMFIXED(long double X, int D, char (&BUF)[FIXEDTEXTMAX]);

// [X W:D]: the text right-aligned in a field of W (never cut).
std::string FIXEDTEXT(long double X, int W, int D);

// The density text of the drag section: X in exponent form of width 12
// with a four-digit exponent (" 2.000E-0013"), then the first two exponent
// digits deleted and "E" turned into "e" (" 2.000e-13"). Infinities and NaN
// give the number text's "+Inf", "-Inf", "Nan".
std::string DENSITYTEXT(long double X);

// Writes raw text to standard output, checked; while the calling thread has
// a CAPTURETEXT, appends it to that capture's string instead. Exposed for
// the line writer.
void PUTTEXT(const char* TEXT, std::size_t LEN);

// While it lives, everything the constructing thread writes through PUTTEXT
// (so every LINE) is appended to BUFFER instead of going to standard output;
// other threads are not affected. A capture made while another is active on
// the same thread takes over until it ends, then the outer one resumes.
// Must end on the thread that made it, in the reverse order of making.
class CAPTURETEXT {
 public:
  explicit CAPTURETEXT(std::string& BUFFER);
  CAPTURETEXT(const CAPTURETEXT&) = delete;
  CAPTURETEXT& operator=(const CAPTURETEXT&) = delete;
  ~CAPTURETEXT();

 private:
  std::string* OUTER;  // the capture this one interrupts (null: standard output)
};

// One listing line, written item by item; the line ends when the object goes
// out of scope, normally at the end of the full expression:
//   LINE().T("  angle ").R(A, 25, 15).T("  radian");
class LINE {
 public:
  LINE() = default;
  LINE(const LINE&) = delete;
  LINE& operator=(const LINE&) = delete;
  ~LINE();
  LINE& T(const char* TEXT);                  // "text", verbatim
  LINE& T(const std::string& TEXT);
  LINE& T(const char* TEXT, int W);           // "text" W, right-aligned
  LINE& T(const std::string& TEXT, int W);
  LINE& R(long double X, int W, int D);       // [X W:D]
  LINE& N(long long VALUE, int W);            // [N W]
  LINE& C(char CH, int W);                    // [c W]
};

// (empty)
void EMPTYLINE();

// Matrix block M(X, W:D): with HEADER, first "   " [1 W] [2 W] [3 W]; then
// the row lines "  i" [X[i,1] W:D] [X[i,2] W:D] [X[i,3] W:D].
void WRITEMATR(const TMATR33& X, int W, int D, bool HEADER);

// The line HEADING, then the matrix block M(X, W:D).
void WRITEMATR(const char* HEADING, const TMATR33& X, int W, int D, bool HEADER);

// Flushes standard output, checked; called once at the end of the program.
void FINISHOUTPUT();

}  // namespace satastro
