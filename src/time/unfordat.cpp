#include <satastro/unfordat.h>

#include <satastro/uncontyp.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// MJD of 28 February 1900, the day before day 1 of the March-based count.
constexpr long long MJD19000228 = 15078;

// Bounds beyond which the conversions to integer fields are not attempted.
constexpr long double MAXMJD = 1.0E9L;     // days
constexpr long double MAXSECPART = 1.0E12L;  // seconds

}  // namespace

long double FROMDATETOMJD(int NDAY, int NMONTH, int NYEAR, int NHOUR, int NMINUTE,
                          long double SECOND) {
  long long YEAR = NYEAR;
  if (YEAR < 85) YEAR += 2000;
  if (YEAR < 100) YEAR += 1900;
  // March-based year: January and February are months 10 and 11 of the
  // year before.
  long long J1 = YEAR - 1900;
  long long M1 = static_cast<long long>(NMONTH) - 3;
  if (M1 < 0) {
    M1 += 12;
    J1 -= 1;
  }
  // Days from 1 March to the first of the month (|M1| < 2^32, so the
  // product is far inside the 64-bit range).
  const long long IQ = static_cast<long long>(xm::intpart(static_cast<long double>(M1) * 30.6L + 0.5L));
  const long long IJ = J1 / 4;  // leap days, truncated toward zero
  const long long T = J1 * 365 + MJD19000228 + (IQ + IJ + NDAY);
  return static_cast<long double>(T) +
         ((SECOND / 60.0L + static_cast<long double>(NMINUTE)) / 60.0L + static_cast<long double>(NHOUR)) /
             24.0L -
         0.125L;
}

void TRANSMJDTODATE(long double TMJD, int& NDAY, int& NMONTH, int& NYEAR, int& NHOUR,
                    int& NMINUTE, long double& SECOND) {
  const long double Z = TMJD + 0.125L;  // UTC to Moscow decree winter time
  if (!(std::fabs(Z) < MAXMJD)) {
    NDAY = NMONTH = NYEAR = NHOUR = NMINUTE = 0;
    SECOND = NOTANUMBER;
    return;
  }
  const long double SP = xm::frac(Z) * SECDAY;  // seconds of the day
  // Day count in which 1 March 1900 is day 1.
  const long long N = static_cast<long long>(xm::intpart(Z)) - MJD19000228;
  // Whole four-year cycles: the divisor 1461.01 keeps a cycle's last day,
  // its 29 February, inside the cycle.
  const long long NZ = static_cast<long long>(xm::intpart(static_cast<long double>(N) / 1461.01L));
  const long long N1 = N - 1461 * NZ;  // day of the cycle, 1 to 1461
  const long long NZ1 = static_cast<long long>(xm::intpart(static_cast<long double>(N1) / 365.25L));
  long long YEAR = 4 * NZ + NZ1 + 1900;
  long long MONTH, DAY;
  if (N1 == 1461) {
    MONTH = 2;
    DAY = 29;
  } else {
    const long long N2 = N1 - 365 * NZ1;  // day of the March-based year, 1 to 365
    const long long M1 = static_cast<long long>(xm::intpart((static_cast<long double>(N2) - 0.5L) / 30.6L));
    MONTH = M1 + 3;
    DAY = N2 - static_cast<long long>(xm::intpart(static_cast<long double>(MONTH) * 30.6L - 91.3L));
    if (MONTH > 12) {
      MONTH -= 12;
      YEAR += 1;
    }
  }
  // |N| < 1E9, so every field is far inside the int range.
  NYEAR = static_cast<int>(YEAR);
  NMONTH = static_cast<int>(MONTH);
  NDAY = static_cast<int>(DAY);
  FROMSECPARTTOHOURMINSEC(SP, NHOUR, NMINUTE, SECOND);
}

void FROMSECPARTTOHOURMINSEC(long double SECPART, int& INTHOUR, int& INTMIN, long double& SECOND) {
  if (!(std::fabs(SECPART) < MAXSECPART)) {
    INTHOUR = INTMIN = 0;
    SECOND = NOTANUMBER;
    return;
  }
  long double R = SECPART / 3600.0L;
  INTHOUR = static_cast<int>(xm::intpart(R));  // below 2.8E8 in magnitude
  R = xm::frac(R) * 60.0L;
  INTMIN = static_cast<int>(xm::intpart(R));
  SECOND = xm::frac(R) * 60.0L;
  if (SECOND > 59.999L) {
    SECOND = 0.0L;
    INTMIN += 1;
  }
  if (INTMIN > 59) {
    INTMIN -= 60;
    INTHOUR += 1;
  }
}

}  // namespace satastro
