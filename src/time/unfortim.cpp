#include <satastro/unfortim.h>

#include <cmath>

#include <satastro/uncontyp.h>
#include <satastro/unforfun.h>
#include <satastro/unmathfn.h>

namespace satastro {

namespace {

// TT - UTC before 1962: MJD (UTC, 0 h) and TT - UTC in seconds at that moment.
struct TABLONEROW {
  long double MJD;
  long double SEC;
};
constexpr int NTABLONE = 7;
constexpr TABLONEROW TABLONE[NTABLONE] = {
    {35473.0L, 31.34L},  // 1956 January 1
    {35747.0L, 31.56L},  // 1956 October 1
    {36112.0L, 32.00L},  // 1957 October 1
    {36477.0L, 32.52L},  // 1958 October 1
    {36842.0L, 33.00L},  // 1959 October 1
    {37208.0L, 33.45L},  // 1960 October 1
    {37665.0L, 33.99L},  // 1962 January 1
};

// TT - UTC from 1962 on: the row applies from FROM (MJD, UTC) and gives
// VALUE + (MJD - REFERENCE) * RATE seconds.
struct TABLROW {
  long double FROM;
  long double VALUE;      // s
  long double RATE;       // s/day
  long double REFERENCE;  // MJD
};
constexpr int NTABL = 37;
constexpr TABLROW TABL[NTABL] = {
    {37665.0L, 34.029858L, 0.0011232L, 37665.0L},  // 1962 January 1
    {38334.0L, 34.129858L, 0.0011232L, 37665.0L},  // 1963 November 1
    {38395.0L, 35.42413L, 0.001296L, 38761.0L},    // 1964 January 1
    {38486.0L, 35.52413L, 0.001296L, 38761.0L},    // 1964 April 1
    {38639.0L, 35.62413L, 0.001296L, 38761.0L},    // 1964 September 1
    {38761.0L, 35.72413L, 0.001296L, 38761.0L},    // 1965 January 1
    {38820.0L, 35.82413L, 0.001296L, 38761.0L},    // 1965 March 1
    {38942.0L, 35.92413L, 0.001296L, 38761.0L},    // 1965 July 1
    {39004.0L, 36.02413L, 0.001296L, 38761.0L},    // 1965 September 1
    {39126.0L, 36.49717L, 0.002592L, 39126.0L},    // 1966 January 1
    {39887.0L, 36.39717L, 0.002592L, 39126.0L},    // 1968 February 1
    {41317.0L, 42.184L, 0.0L, 0.0L},               // 1972 January 1
    {41499.0L, 43.184L, 0.0L, 0.0L},               // 1972 July 1
    {41683.0L, 44.184L, 0.0L, 0.0L},               // 1973 January 1
    {42048.0L, 45.184L, 0.0L, 0.0L},               // 1974 January 1
    {42413.0L, 46.184L, 0.0L, 0.0L},               // 1975 January 1
    {42778.0L, 47.184L, 0.0L, 0.0L},               // 1976 January 1
    {43144.0L, 48.184L, 0.0L, 0.0L},               // 1977 January 1
    {43509.0L, 49.184L, 0.0L, 0.0L},               // 1978 January 1
    {43874.0L, 50.184L, 0.0L, 0.0L},               // 1979 January 1
    {44239.0L, 51.184L, 0.0L, 0.0L},               // 1980 January 1
    {44786.0L, 52.184L, 0.0L, 0.0L},               // 1981 July 1
    {45151.0L, 53.184L, 0.0L, 0.0L},               // 1982 July 1
    {45516.0L, 54.184L, 0.0L, 0.0L},               // 1983 July 1
    {46247.0L, 55.184L, 0.0L, 0.0L},               // 1985 July 1
    {47161.0L, 56.184L, 0.0L, 0.0L},               // 1988 January 1
    {47892.0L, 57.184L, 0.0L, 0.0L},               // 1990 January 1
    {48257.0L, 58.184L, 0.0L, 0.0L},               // 1991 January 1
    {48804.0L, 59.184L, 0.0L, 0.0L},               // 1992 July 1
    {49169.0L, 60.184L, 0.0L, 0.0L},               // 1993 July 1
    {49534.0L, 61.184L, 0.0L, 0.0L},               // 1994 July 1
    {50083.0L, 62.184L, 0.0L, 0.0L},               // 1996 January 1
    {50630.0L, 63.184L, 0.0L, 0.0L},               // 1997 July 1
    {51179.0L, 64.184L, 0.0L, 0.0L},               // 1999 January 1
    {53736.0L, 65.184L, 0.0L, 0.0L},               // 2006 January 1
    {54832.0L, 66.184L, 0.0L, 0.0L},               // 2009 January 1
    {56109.0L, 67.184L, 0.0L, 0.0L},               // 2012 July 1
};

// MJD 15020 (1900 January 1), where the line before TABLONE is 0 s.
constexpr long double MJD19000101 = 15020.0L;

}  // namespace

void TRANSUTCTOTDT(long double TINUTC, long double& TINTDT, long double& DELTATA) {
  const long double T = TINUTC;
  DELTATA = 0.0L;
  if (std::isnan(T)) {
    DELTATA = T;
    TINTDT = T;
    return;
  }
  long double D = 0.0L;  // TT - UTC, s
  if (T < TABL[0].FROM) {
    if (T < TABLONE[0].MJD) {
      D = (T - MJD19000101) * TABLONE[0].SEC / (TABLONE[0].MJD - MJD19000101);
    } else {
      for (int I = 0; I < NTABLONE - 1; ++I) {
        if (TABLONE[I].MJD <= T && T < TABLONE[I + 1].MJD) {
          D = TABLONE[I].SEC + (TABLONE[I + 1].SEC - TABLONE[I].SEC) * (T - TABLONE[I].MJD) /
                                   (TABLONE[I + 1].MJD - TABLONE[I].MJD);
          break;
        }
      }
    }
  } else if (T >= TABL[NTABL - 1].FROM) {
    D = TABL[NTABL - 1].VALUE;  // the last step holds for every later date
  } else {
    for (int I = 0; I < NTABL - 1; ++I) {
      if (TABL[I].FROM <= T && T < TABL[I + 1].FROM) {
        D = TABL[I].VALUE + (T - TABL[I].REFERENCE) * TABL[I].RATE;
        break;
      }
    }
  }
  DELTATA = D / SECDAY;
  TINTDT = T + DELTATA;
}

void TRANSTDTTOTDB(long double TINTDT, long double& TINTDB) {
  const long double T = TINTDT;
  const long double D = CENTURIES(T);                        // Julian centuries of TT
  const long double G = (357.528L + 35999.05L * D) * GRARAD;  // mean anomaly of the Earth
  TINTDB = T + 0.001658L * xm::sin(G + 0.0167L * xm::sin(G)) / SECDAY;
}

}  // namespace satastro
