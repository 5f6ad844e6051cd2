#include "unjoblst.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace satastro {

namespace {

__extension__ typedef unsigned __int128 U128;

// Decimal digits of V into OUT (most significant first); returns the count.
// V = 0 gives "0".
std::size_t PUTDIGITS(U128 V, char* OUT) {
  char REV[40];
  std::size_t N = 0;
  do {
    REV[N++] = static_cast<char>('0' + static_cast<int>(V % 10));
    V /= 10;
  } while (V != 0);
  for (std::size_t i = 0; i < N; ++i) OUT[i] = REV[N - 1 - i];
  return N;
}

U128 POW10(int P) {
  U128 R = 1;
  for (int i = 0; i < P; ++i) R *= 10;
  return R;
}

// Where PUTTEXT of this thread goes: the string of its innermost
// CAPTURETEXT, or standard output when null.
thread_local std::string* CAPTUREDINTO = nullptr;

void FAIL() {
  // The write failed: say so on the error stream and stop without writing
  // (or flushing) anything further to standard output.
  const char* WHY = std::strerror(errno != 0 ? errno : EIO);
  std::fprintf(stderr, "satastro-examples: write to standard output failed: %s\n", WHY);
  std::_Exit(1);
}

void PUTBLANKS(std::size_t N) {
  static const char BLANKS[] = "                                ";  // 32
  while (N > 0) {
    std::size_t K = N < 32 ? N : 32;
    PUTTEXT(BLANKS, K);
    N -= K;
  }
}

void PUTFIELD(const char* TEXT, std::size_t LEN, int W) {
  if (W > 0 && static_cast<std::size_t>(W) > LEN) PUTBLANKS(static_cast<std::size_t>(W) - LEN);
  PUTTEXT(TEXT, LEN);
}

}  // namespace

std::size_t FORMFIXED(long double X, int D, char (&BUF)[FIXEDTEXTMAX]) {
  std::size_t L = 0;
  if (std::isinf(X)) {
    std::memcpy(BUF, X > 0 ? "+Inf" : "-Inf", 4);
    return 4;
  }
  if (std::isnan(X)) {
    std::memcpy(BUF, "Nan", 3);
    return 3;
  }
  const bool NEG = std::signbit(X);
  const long double A = std::fabs(X);
  const long double EPS = 1.0842021725E-19L;
  if (D > 17) D = 17;
  if (D < 0) D = 0;

  if (A >= 1.0E36L) {
    // Outside every listing: a plain exponent form with 17 significant digits.
    int K = std::snprintf(BUF, FIXEDTEXTMAX, "%.16LE", X);
    return K > 0 ? static_cast<std::size_t>(K) : 0;
  }

  // Integer digits and the fraction.
  U128 I = 0;
  int NDIG = 0;  // n: integer digits produced
  int P;         // fraction digits produced
  long double F;
  if (A > 1.0L - EPS) {
    const long double IP = std::trunc(A);
    I = static_cast<U128>(IP);  // IP < 1E36 < 2^128
    char TMP[40];
    NDIG = static_cast<int>(PUTDIGITS(I, TMP));
    F = A - IP;
    P = D < 17 - NDIG ? D : 17 - NDIG;
    // Beyond 17 integer digits no fraction digit is produced and the integer
    // part is printed as it is.
    if (P < 0) P = 0;
  } else {
    F = A;
    if (A != 0.0L) {
      int Z = 0;
      while (F < 0.1L - EPS) {
        F = F * 10.0L;
        ++Z;
      }
      P = D - Z;
    } else {
      P = D;
    }
  }

  // Rounding and digits.
  U128 K = 0;
  if (P >= 0) {
    long double PW = 1.0L;
    for (int i = 0; i < P; ++i) PW = PW * 10.0L;
    const long double H = 0.5L / PW;
    F = F + F * EPS;
    if (F >= H) F = F + H;
    U128 C = 0;
    if (std::trunc(F) == 1.0L) {
      C = 1;
      F = F - 1.0L;
    }
    U128 FD = 0;
    for (int i = 0; i < P; ++i) {
      if (F > 1.0L)
        F = 10.0L * (F - std::trunc(F));
      else
        F = 10.0L * F;
      // 0 <= F <= 10 here; a digit of 10 carries into the place before.
      FD = FD * 10 + static_cast<U128>(static_cast<int>(std::trunc(F)));
    }
    K = (I + C) * POW10(P) + FD;
  }

  // The text of V = K * 10^-P (integer digits present) or K * 10^-D (none).
  const int SHIFT = NDIG >= 1 ? P : D;
  const U128 SCALE = POW10(SHIFT);
  const U128 IPART = SHIFT >= 0 ? K / SCALE : K;
  U128 FPART = K % SCALE;  // SHIFT fraction digits
  if (NEG) BUF[L++] = '-';
  L += PUTDIGITS(IPART, BUF + L);
  if (D > 0) {
    BUF[L++] = '.';
    char FD[20];
    for (int i = SHIFT - 1; i >= 0; --i) {
      FD[i] = static_cast<char>('0' + static_cast<int>(FPART % 10));
      FPART /= 10;
    }
    for (int i = 0; i < D; ++i) BUF[L++] = i < SHIFT ? FD[i] : '0';
  }
  return L;
}

std::string FIXEDTEXT(long double X, int W, int D) {
  char BUF[FIXEDTEXTMAX];
  std::size_t L = FORMFIXED(X, D, BUF);
  std::string S;
  if (W > 0 && static_cast<std::size_t>(W) > L) S.assign(static_cast<std::size_t>(W) - L, ' ');
  S.append(BUF, L);
  return S;
}

// The exponent form of width 12 is a sign position, one digit, ".", three
// digits, "E", the exponent's sign and four digits, the mantissa rounded to
// four significant digits; then the characters at positions 9 and 10 are
// deleted and the first "E" is replaced by "e".
std::string DENSITYTEXT(long double X) {
  if (!std::isfinite(X)) return FIXEDTEXT(X, 0, 0);
  // The mantissa to four significant digits and the decimal exponent.
  char DIGITS[32];
  std::snprintf(DIGITS, sizeof DIGITS, "%.3Le", std::fabs(X));  // "d.ddde+xx"
  const char* EPART = std::strchr(DIGITS, 'e');
  const int EXPONENT = std::atoi(EPART + 1);
  // The exponent form of width 12: " d.dddE-xxxx".
  char WIDE[40];
  std::snprintf(WIDE, sizeof WIDE, "%c%.5sE%c%04d", std::signbit(X) ? '-' : ' ', DIGITS, EXPONENT < 0 ? '-' : '+',
                EXPONENT < 0 ? -EXPONENT : EXPONENT);
  std::string STATM(WIDE);
  STATM.erase(8, 2);  // positions 9 and 10
  const std::size_t E = STATM.find('E');
  if (E != std::string::npos) STATM[E] = 'e';
  return STATM;
}

void PUTTEXT(const char* TEXT, std::size_t LEN) {
  if (LEN == 0) return;
  if (CAPTUREDINTO != nullptr) {
    CAPTUREDINTO->append(TEXT, LEN);
    return;
  }
  errno = 0;
  if (std::fwrite(TEXT, 1, LEN, stdout) != LEN) FAIL();
}

CAPTURETEXT::CAPTURETEXT(std::string& BUFFER) : OUTER(CAPTUREDINTO) { CAPTUREDINTO = &BUFFER; }

CAPTURETEXT::~CAPTURETEXT() { CAPTUREDINTO = OUTER; }

LINE::~LINE() { PUTTEXT("\n", 1); }

LINE& LINE::T(const char* TEXT) {
  PUTTEXT(TEXT, std::strlen(TEXT));
  return *this;
}

LINE& LINE::T(const std::string& TEXT) {
  PUTTEXT(TEXT.data(), TEXT.size());
  return *this;
}

LINE& LINE::T(const char* TEXT, int W) {
  PUTFIELD(TEXT, std::strlen(TEXT), W);
  return *this;
}

LINE& LINE::T(const std::string& TEXT, int W) {
  PUTFIELD(TEXT.data(), TEXT.size(), W);
  return *this;
}

LINE& LINE::R(long double X, int W, int D) {
  char BUF[FIXEDTEXTMAX];
  std::size_t L = FORMFIXED(X, D, BUF);
  PUTFIELD(BUF, L, W);
  return *this;
}

LINE& LINE::N(long long VALUE, int W) {
  char BUF[24];
  int L = std::snprintf(BUF, sizeof BUF, "%lld", VALUE);
  PUTFIELD(BUF, static_cast<std::size_t>(L), W);
  return *this;
}

LINE& LINE::C(char CH, int W) {
  PUTFIELD(&CH, 1, W);
  return *this;
}

void EMPTYLINE() { LINE(); }

void WRITEMATR(const TMATR33& X, int W, int D, bool HEADER) {
  if (HEADER) LINE().T("   ").C('1', W).C('2', W).C('3', W);
  static const char* const ROWNAME[3] = {"  1", "  2", "  3"};
  for (int i = 1; i <= 3; ++i)
    LINE().T(ROWNAME[i - 1]).R(X[i][1], W, D).R(X[i][2], W, D).R(X[i][3], W, D);
}

void WRITEMATR(const char* HEADING, const TMATR33& X, int W, int D, bool HEADER) {
  LINE().T(HEADING);
  WRITEMATR(X, W, D, HEADER);
}

void FINISHOUTPUT() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) FAIL();
}

}  // namespace satastro
