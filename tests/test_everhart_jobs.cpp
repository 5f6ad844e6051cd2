// The integrator on a Kepler orbit against the analytic two-body motion, and
// the listings of the integration sections: 10.1 (Kepler orbits) and the
// orbit predictions of chapter 12, computed in place and ahead on threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <any>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <satastro/uncontyp.h>
#include <satastro/uneverim.h>
#include <satastro/unforatm.h>
#include <satastro/unforces.h>
#include <satastro/unforkep.h>
#include <satastro/unforsop.h>
#include <satastro/unharmcs.h>
#include "unjob101.h"
#include "unjoblst.h"
#include "unjobpar.h"
#include "unjobwrt.h"
#include <satastro/unmathfn.h>

using namespace satastro;

namespace {

// Runs BODY with standard output going to a temporary file; returns what
// it wrote, split into lines.
template <class F>
std::vector<std::string> CAPTURELINES(F BODY) {
  std::fflush(stdout);
  const int SAVED = dup(STDOUT_FILENO);
  std::FILE* TMP = std::tmpfile();
  if (SAVED < 0 || TMP == nullptr) return {};
  dup2(fileno(TMP), STDOUT_FILENO);
  BODY();
  std::fflush(stdout);
  dup2(SAVED, STDOUT_FILENO);
  close(SAVED);
  std::rewind(TMP);
  std::string TEXT;
  char BUF[65536];
  std::size_t N;
  while ((N = std::fread(BUF, 1, sizeof BUF, TMP)) > 0) TEXT.append(BUF, N);
  std::fclose(TMP);
  std::vector<std::string> LINES;
  std::istringstream IN(TEXT);
  for (std::string L; std::getline(IN, L);) LINES.push_back(L);
  return LINES;
}

std::vector<std::string> GOLDENLINES() {
  std::ifstream IN(SATASTRO_GOLDEN);
  std::vector<std::string> LINES;
  for (std::string L; std::getline(IN, L);) LINES.push_back(L);
  return LINES;
}

// The whitespace-separated numbers of a table line.
std::vector<double> NUMBERS(const std::string& L) {
  std::istringstream IN(L);
  std::vector<double> X;
  for (double V; IN >> V;) X.push_back(V);
  return X;
}

// The lines from the one equal to FIRST up to (not including) the next
// title line of a section ("  nn.n ..." after an empty line), or the end.
std::vector<std::string> SECTIONLINES(const std::vector<std::string>& ALL, const std::string& FIRST) {
  std::vector<std::string> OUT;
  std::size_t I = 0;
  while (I < ALL.size() && ALL[I] != FIRST) ++I;
  for (; I < ALL.size(); ++I) {
    if (!OUT.empty() && ALL[I].empty() && I + 1 < ALL.size() && ALL[I + 1].size() > 4 &&
        ALL[I + 1].compare(0, 2, "  ") == 0 && std::isdigit(static_cast<unsigned char>(ALL[I + 1][2])) &&
        ALL[I + 1].find("moment") == std::string::npos)
      break;
    OUT.push_back(ALL[I]);
  }
  return OUT;
}

// The table lines of a listing: the lines after each header that starts
// with HEAD, up to the first line that is not a table line.
std::vector<std::vector<std::vector<double>>> TABLES(const std::vector<std::string>& LINES,
                                                      const std::string& HEAD) {
  std::vector<std::vector<std::vector<double>>> OUT;
  for (std::size_t I = 0; I < LINES.size(); ++I) {
    if (LINES[I].compare(0, HEAD.size(), HEAD) != 0) continue;
    OUT.emplace_back();
    for (std::size_t K = I + 1; K < LINES.size(); ++K) {
      std::vector<double> X = NUMBERS(LINES[K]);
      if (X.size() < 6 || LINES[K].size() < 60) break;
      OUT.back().push_back(X);
    }
  }
  return OUT;
}

class SavedState : public ::testing::Test {
 protected:
  void SetUp() override { SAVEDCHARSELF = CHARSELF; }
  void TearDown() override { CHARSELF = SAVEDCHARSELF; }
  char SAVEDCHARSELF = '\0';
};

using KeplerOrbit = SavedState;
using Section101 = SavedState;
using Chapter12 = SavedState;

}  // namespace

TEST_F(KeplerOrbit, IntegratedDayAgreesWithTheTwoBodyMotion) {
  // The orbits and steps of section 10.1, under the central force alone,
  // against FROMKEPLERTOCART at the mean anomaly advanced by n t, at every
  // step end of the day. Seen on x86-64: the near-circular orbit at 900 s
  // 6.8E-14 km and 5.0E-18 km/s; the orbit of e = 0.65 at 300 s 2.1E-11 km
  // and 1.2E-14 km/s (its perigee passage dominates). Bounds: five to
  // fifteen times those.
  struct {
    TVECT3 R, V;
    long double STEP;
    int NSTEPS;
    long double RBOUND, VBOUND;
  } const CASES[2] = {
      {TVECT3{{-43203.607L, 932.853L, 105.03L}}, TVECT3{{-0.108342L, -2.994434L, 0.062441L}}, 900.0L, 96,
       1.0E-12L, 5.0E-17L},
      {TVECT3{{4929.326L, -14681.359L, 28808.337L}}, TVECT3{{2.58157L, -0.922383L, 1.161115L}}, 300.0L, 288,
       1.0E-10L, 1.0E-13L}};
  HARMCSVALUE();
  for (const auto& C : CASES) {
    TVECT3 POS0, ANG0;
    FROMCARTTOKEPLER(C.R, C.V, POS0, ANG0);
    const long double N = xm::sqrt(GEOFM / (POS0[1] * POS0[1] * POS0[1]));  // rad/s
    EVERINIT();
    EVERCOEFNULLO();
    CHARSELF = 'P';
    long double TBEG = 0.0L, TEND = 51865.0L;
    TVECT3 RBEG, VBEG, REND = C.R, VEND = C.V;
    long double DRMAX = 0.0L, DVMAX = 0.0L;
    for (int K = 1; K <= C.NSTEPS; ++K) {
      POSVELEVERGRATOR(C.STEP, TBEG, RBEG, VBEG, TEND, REND, VEND);
      TVECT3 ANG = ANG0, RK, VK;
      ANG[3] = ANG0[3] + N * (K * C.STEP) * RADGRA;
      FROMKEPLERTOCART(POS0, ANG, RK, VK);
      for (int J = 1; J <= 3; ++J) {
        DRMAX = std::fmax(DRMAX, std::fabs(REND[J] - RK[J]));
        DVMAX = std::fmax(DVMAX, std::fabs(VEND[J] - VK[J]));
      }
    }
    EXPECT_LT(DRMAX, C.RBOUND) << "step " << static_cast<double>(C.STEP);
    EXPECT_LT(DVMAX, C.VBOUND) << "step " << static_cast<double>(C.STEP);
  }
}

TEST_F(Section101, TwoExamplesOfHourlyConstantElements) {
  const std::vector<std::string> L = CAPTURELINES([] { FORJOB101(); });
  // The empty line, the title, then 46 lines per example.
  ASSERT_EQ(L.size(), 2u + 2u * 46u);
  EXPECT_EQ(L[0], "");
  EXPECT_EQ(L[1], "  10.1 Implicit single-sequence method");
  const std::string HEADER =
      "  H             a             e          i           OM          om           M";
  for (int EX = 0; EX < 2; ++EX) {
    const std::size_t B = 2 + 46 * EX;
    EXPECT_EQ(L[B], "  InPut");
    EXPECT_EQ(L[B + 1], "          51865.000000  moment UTC scale in MJD");
    EXPECT_EQ(L[B + 8], "  OutPut");
    EXPECT_EQ(L[B + 20], HEADER);
  }
  EXPECT_EQ(L[4], "         -43203.607000  x cooordinate in km");
  EXPECT_EQ(L[48 + 7], "              1.161115  vz velocity in km/s");

  const auto T = TABLES(L, HEADER);
  ASSERT_EQ(T.size(), 2u);
  for (const auto& TAB : T) {
    ASSERT_EQ(TAB.size(), 25u);
    // Period from the printed semi-major axis; M grows by 360 deg/hour/period.
    const double A = TAB[0][1];
    const double PERIOD = 2.0 * 3.14159265358979323846 * std::sqrt(A * A * A / 398600.4415);
    for (int H = 0; H <= 24; ++H) {
      const auto& X = TAB[static_cast<std::size_t>(H)];
      ASSERT_EQ(X.size(), 7u);
      EXPECT_EQ(X[0], H);
      for (int K = 1; K <= 5; ++K) EXPECT_EQ(X[static_cast<std::size_t>(K)], TAB[0][static_cast<std::size_t>(K)]) << "hour " << H;
      double DM = std::fmod(X[6] - TAB[0][6] - 360.0 * 3600.0 * H / PERIOD, 360.0);
      if (DM > 180.0) DM -= 360.0;
      if (DM < -180.0) DM += 360.0;
      EXPECT_NEAR(DM, 0.0, 2.0E-6) << "hour " << H;
      EXPECT_LE(std::fabs(X[6]), 180.0);
    }
  }
}

TEST_F(Chapter12, CaseAIntegratesTenDaysInSteps) {
  TPROGNOSRESULT RES;
  const std::vector<std::string> L = CAPTURELINES([&] { RES = PROGNOSRUN('A', 122); });
  // 9 days 10 h 6 min in steps of 900 s: the finish lies in step 905.
  EXPECT_EQ(RES.NSTEPS, 905);
  EXPECT_EQ(RES.NTABLELINES, 10);
  EXPECT_GT(RES.STER, 0.0L);
  EXPECT_LE(RES.STER, 900.0L);
  EXPECT_NEAR(static_cast<double>(RES.STER), 813960.0 - 904 * 900.0, 1.0E-6);
  const auto T = TABLES(L, "  D             a");
  ASSERT_EQ(T.size(), 1u);
  ASSERT_EQ(T[0].size(), 10u);
  for (int D = 0; D <= 9; ++D) EXPECT_EQ(T[0][static_cast<std::size_t>(D)][0], D);
  EXPECT_EQ(L.front(), "  InPut");
  EXPECT_EQ(L[17], "   condition vector (meridian place)");
}

TEST_F(Chapter12, CaseBIntegratesSixteenDaysInSteps) {
  TPROGNOSRESULT RES;
  const std::vector<std::string> L = CAPTURELINES([&] { RES = PROGNOSRUN('B', 122); });
  // 15 days 17 h 32 min in steps of 300 s: the finish lies in step 4531.
  EXPECT_EQ(RES.NSTEPS, 4531);
  EXPECT_EQ(RES.NTABLELINES, 16);
  EXPECT_NEAR(static_cast<double>(RES.STER), 1359120.0 - 4530 * 300.0, 1.0E-6);
  const auto T = TABLES(L, "  D             a");
  ASSERT_EQ(T.size(), 1u);
  ASSERT_EQ(T[0].size(), 16u);
  for (int D = 0; D <= 15; ++D) EXPECT_EQ(T[0][static_cast<std::size_t>(D)][0], D);
  EXPECT_EQ(L[17], "   condition vector (equator place)");
}

TEST(Chapter12Listing, CoefficientLinesAndTheHminColumn) {
  // The committed listing, which the program test compares with the output.
  const std::vector<std::string> ALL = GOLDENLINES();
  const auto S122 = SECTIONLINES(ALL, "  12.2 To prognos by numeric integration");
  const auto S123 = SECTIONLINES(ALL, "  12.3 To prognos by numeric integration");
  const auto S124 = SECTIONLINES(ALL, "  12.4 To prognos by numeric integration");
  ASSERT_GT(S123.size(), 3u);
  ASSERT_GT(S124.size(), 3u);
  EXPECT_EQ(S123[1], "         to take into account Solar radiation pressure");
  EXPECT_EQ(S123[2], "  InPut");
  EXPECT_EQ(S123[3], "        0.000025083300  efficient coefficient of reflection in mm/s^2");
  EXPECT_EQ(S124[1], "          to take into account atmospheric drag");
  EXPECT_EQ(S124[3], "      0.012500  ballistic coefficient");
  EXPECT_EQ(std::count(S122.begin(), S122.end(), std::string("  InPut")), 2);
  EXPECT_NE(S122.back().find("  arglatitude radian degree"), std::string::npos);

  // Tables: 12.2 A and B, 12.3 A, 12.4 B with the lowest height of each day.
  const auto T122 = TABLES(S122, "  D             a");
  const auto T123 = TABLES(S123, "  D             a");
  const auto T124 = TABLES(S124, "  D             a");
  ASSERT_EQ(T122.size(), 2u);
  ASSERT_EQ(T123.size(), 1u);
  ASSERT_EQ(T124.size(), 1u);
  EXPECT_EQ(T122[0].size(), 10u);
  EXPECT_EQ(T122[1].size(), 16u);
  EXPECT_EQ(T123[0].size(), 10u);
  ASSERT_EQ(T124[0].size(), 16u);
  EXPECT_NE(std::find(S124.begin(), S124.end(),
                      "  D             a             e          i           OM          om        Hmin"),
            S124.end());
  // Day 0: the elements of the initial state in the fixed system. a and e
  // are those given (a from the period), the angles moved a little by the
  // change from the true equator of the start.
  for (const auto* TAB : {&T122[0], &T123[0]}) {
    EXPECT_NEAR((*TAB)[0][1], static_cast<double>(FROMPERIODTOA(86000.0L)), 5.0E-7);
    EXPECT_EQ((*TAB)[0][2], 0.03);
    EXPECT_NEAR((*TAB)[0][3], 1.2, 0.01);
    EXPECT_NE((*TAB)[0][3], 1.2);
  }
  for (const auto* TAB : {&T122[1], &T124[0]}) {
    EXPECT_NEAR((*TAB)[0][1], static_cast<double>(FROMPERIODTOA(40000.0L)), 5.0E-7);
    EXPECT_EQ((*TAB)[0][2], 0.72);
    EXPECT_NEAR((*TAB)[0][3], 64.3, 0.01);
    EXPECT_NE((*TAB)[0][3], 64.3);
  }
  // Radiation pressure and drag move the finish state by a little: the
  // first line after "   Our result" and its mean-equator heading and moment.
  auto FINISHX = [](const std::vector<std::string>& S, int RUN) {
    int K = 0;
    for (std::size_t I = 0; I < S.size(); ++I)
      if (S[I] == "   Our result" && K++ == RUN) return NUMBERS(S[I + 3]).at(0);
    return 0.0;
  };
  const double DX123 = FINISHX(S123, 0) - FINISHX(S122, 0);
  const double DX124 = FINISHX(S124, 0) - FINISHX(S122, 1);
  EXPECT_NE(DX123, 0.0);
  EXPECT_LT(std::fabs(DX123), 10.0);
  EXPECT_NE(DX124, 0.0);
  EXPECT_LT(std::fabs(DX124), 10.0);

  EXPECT_EQ(T124[0][0].size(), 6u);  // day 0: no height yet
  for (std::size_t D = 1; D < 16; ++D) {
    ASSERT_EQ(T124[0][D].size(), 7u);
    // The perigee height of an orbit of a = 25270 km, e = 0.72: about 700 km.
    EXPECT_GT(T124[0][D][6], 500.0);
    EXPECT_LT(T124[0][D][6], 900.0);
  }
}

namespace {

// The stores of the library that the integration sections used to set, set
// to values no section would give them, and put back afterwards: a run that
// still wrote one (or read one into its text) shows up as a changed store or
// a changed text.
class StoresUntouched : public ::testing::Test {
 protected:
  void SetUp() override {
    SAVED = {CHARSELF, SATREFLCOEF, SATBALLCOEF, ATMDENS, ALTISAT, ALTIMIN, NUMITERE, CZON[2]};
    CHARSELF = 'H';
    SATREFLCOEF = 7.0L;
    SATBALLCOEF = 9.0L;
    ATMDENS = -1.0L;
    ALTISAT = -2.0L;
    ALTIMIN = -3.0L;
    NUMITERE = 200;
    CZON[2] = 0.5L;
    CACHENEXT = RHSMOMENTCACHE.NEXT;
  }
  void TearDown() override {
    CHARSELF = SAVED.CHARSELF;
    SATREFLCOEF = SAVED.SATREFLCOEF;
    SATBALLCOEF = SAVED.SATBALLCOEF;
    ATMDENS = SAVED.ATMDENS;
    ALTISAT = SAVED.ALTISAT;
    ALTIMIN = SAVED.ALTIMIN;
    NUMITERE = SAVED.NUMITERE;
    CZON[2] = SAVED.CZON2;
  }
  void EXPECTSTORESUNTOUCHED() const {
    EXPECT_EQ(CHARSELF, 'H');
    EXPECT_EQ(SATREFLCOEF, 7.0L);
    EXPECT_EQ(SATBALLCOEF, 9.0L);
    EXPECT_EQ(ATMDENS, -1.0L);
    EXPECT_EQ(ALTISAT, -2.0L);
    EXPECT_EQ(ALTIMIN, -3.0L);
    EXPECT_EQ(NUMITERE, 200);
    EXPECT_EQ(CZON[2], 0.5L);
    EXPECT_EQ(RHSMOMENTCACHE.NEXT, CACHENEXT);
  }
  struct {
    char CHARSELF;
    long double SATREFLCOEF, SATBALLCOEF, ATMDENS, ALTISAT, ALTIMIN;
    unsigned char NUMITERE;
    long double CZON2;
  } SAVED{};
  int CACHENEXT = 0;
};

using RunAhead = StoresUntouched;

}  // namespace

TEST(TextCapture, ThreadLinesGoToItsStringNestedAndApart) {
  // Two threads capture at the same time: each string holds its own lines
  // only. Inside the outer capture an inner one takes the lines until it
  // ends; after the outer one, the lines go to standard output again.
  std::string A, INNER, B;
  std::vector<std::string> AFTER;
  std::thread OTHER([&B] {
    const CAPTURETEXT CAPTURE(B);
    for (int I = 0; I < 200; ++I) LINE().T("b").N(I, 4);
  });
  AFTER = CAPTURELINES([&] {
    {
      const CAPTURETEXT CAPTURE(A);
      LINE().T("a first");
      {
        const CAPTURETEXT NESTED(INNER);
        LINE().T("inner").R(1.5L, 6, 2);
      }
      for (int I = 0; I < 200; ++I) LINE().T("a").N(I, 4);
    }
    LINE().T("to standard output");
  });
  OTHER.join();
  std::string WANTA = "a first\n", WANTB;
  for (int I = 0; I < 200; ++I) {
    char BUF[16];
    std::snprintf(BUF, sizeof BUF, "%4d\n", I);
    WANTA += std::string("a") + BUF;
    WANTB += std::string("b") + BUF;
  }
  EXPECT_EQ(A, WANTA);
  EXPECT_EQ(INNER, "inner  1.50\n");
  EXPECT_EQ(B, WANTB);
  EXPECT_EQ(AFTER, std::vector<std::string>{"to standard output"});
}

TEST_F(RunAhead, Section101PrintsTheSameTextAsInPlace) {
  const std::vector<std::string> INPLACE = CAPTURELINES([] { COMPUTEJOB101(); });
  STARTJOB101AHEAD();
  const std::vector<std::string> AHEAD = CAPTURELINES([] { FORJOB101(); });
  EXPECT_EQ(AHEAD, INPLACE);
  ASSERT_EQ(INPLACE.size(), 2u + 2u * 46u);
  std::any NONE;
  EXPECT_FALSE(PRINTAHEAD(101, '\0', NONE)) << "the run ahead of 10.1 was not the one printed";
  EXPECTSTORESUNTOUCHED();
}

TEST_F(RunAhead, PredictionOnAThreadEqualsTheRunInPlace) {
  // Section 12.3 case A (radiation pressure) started ahead; the same run
  // computed here meanwhile, beside it; then PROGNOSRUN prints the one
  // ahead: the same lines, the same result.
  STARTPROGNOSAHEAD('A', 123);
  TPROGNOSRESULT INPLACE, AHEAD;
  const std::vector<std::string> L0 = CAPTURELINES([&] { INPLACE = COMPUTEPROGNOSRUN('A', 123); });
  const std::vector<std::string> L1 = CAPTURELINES([&] { AHEAD = PROGNOSRUN('A', 123); });
  ASSERT_GT(L0.size(), 40u);
  EXPECT_EQ(L0[1], "        0.000025083300  efficient coefficient of reflection in mm/s^2");
  EXPECT_EQ(L1, L0);
  EXPECT_EQ(AHEAD.NSTEPS, INPLACE.NSTEPS);
  EXPECT_EQ(AHEAD.NTABLELINES, INPLACE.NTABLELINES);
  EXPECT_EQ(std::memcmp(&AHEAD.STER, &INPLACE.STER, 10), 0);
  std::any NONE;
  EXPECT_FALSE(PRINTAHEAD(123, 'A', NONE)) << "the run ahead of 12.3 A was not the one printed";
  EXPECTSTORESUNTOUCHED();
}
