// The cost of the topocentric geometry: geodetic conversion, look angles
// of a state (with and without an EOP table), and the EOP interpolation.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>

#include <satastro/eop.h>
#include <satastro/station.h>

namespace {

using namespace satastro;

const char* const C04 = "/usr/lib/python3/dist-packages/astropy/utils/iers/data/eopc04_IAU2000.62-now";

std::shared_ptr<const EopTable> c04() {
  // Opened and parsed on the first call only, then shared by later benchmarks. A file that cannot
  // be opened leaves the pointer null, which callers test before use.
  static const std::shared_ptr<const EopTable> table =
      std::ifstream(C04).good() ? EopTable::from_file(C04) : std::shared_ptr<const EopTable>();
  return table;
}

void BM_ToGeodetic(benchmark::State& st) {
  Vec3 r = {4086.6L, 1200.4L, 4731.9L};
  for (auto _ : st) {
    // Moves the point by a micrometre (the coordinates are in km), so the conversion cannot be
    // reused from the last pass while the geometry stays practically the same: a million passes
    // shift it by one metre.
    r[0] += 1e-9L;
    benchmark::DoNotOptimize(to_geodetic(r, Ellipsoid::wgs84()));
  }
}
BENCHMARK(BM_ToGeodetic);

void BM_LookAngles(benchmark::State& st) {
  const bool with_table = st.range(0) != 0;
  // The table is loaded here, ahead of the timed loop, and only for argument 1; argument 0 runs
  // without the file.
  if (with_table && !c04()) {
    st.SkipWithError("no C04 file");
    return;
  }
  const Station vienna = Station::from_degrees(48.2L, 16.37L, 0.2L, Ellipsoid::wgs84());
  const State s = from_elements(Time::parse("2021-05-01T00:00:00Z"), 6778.0L, 0.001L, 51.6L, 120.0L, 20.0L, 30.0L);
  const EarthOrientation o{0.0L, with_table ? c04() : nullptr};
  for (auto _ : st) benchmark::DoNotOptimize(look_angles(vienna, s, o));
}
BENCHMARK(BM_LookAngles)->Arg(0)->Arg(1);

void BM_EopAt(benchmark::State& st) {
  if (!c04()) {
    st.SkipWithError("no C04 file");
    return;
  }
  long double mjd = 50000.1L;
  for (auto _ : st) {
    mjd += 0.37L;
    // The stride of 0.37 days changes both the day and the fraction within it from one lookup to
    // the next. The first sweep starts at 50000.1, later ones at 40000.1.
    if (mjd > 59900.0L) mjd = 40000.1L;
    benchmark::DoNotOptimize(c04()->at(mjd));
  }
}
BENCHMARK(BM_EopAt);

}  // namespace
