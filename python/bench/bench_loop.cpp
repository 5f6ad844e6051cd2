// The loops the Python benchmark compares with: the Sun, the Moon and a
// frame matrix at n moments through the C++ API, in ns per moment.
//   satastro-pybench [n]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <satastro/astro.h>
#include <satastro/time.h>

int main(int argc, char** argv) {
  using namespace satastro;
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  std::vector<Time> t;
  t.reserve(static_cast<std::size_t>(n));
  for (long k = 0; k < n; ++k) t.push_back(Time::from_mjd(60310.0L + static_cast<long double>(k) / 1440.0L, Scale::UTC));
  long double sink = 0.0L;
  auto time = [&](const char* name, auto&& f) {
    const auto a = std::chrono::steady_clock::now();
    for (const Time& x : t) sink += f(x);
    const auto b = std::chrono::steady_clock::now();
    std::printf("%-14s %10.1f ns\n", name, std::chrono::duration<double, std::nano>(b - a).count() / static_cast<double>(n));
  };
  time("sun", [](const Time& x) { return sun_position(x)[0]; });
  time("sun_low", [](const Time& x) { return sun_position(x, true)[0]; });
  time("moon", [](const Time& x) { return moon_position(x)[0]; });
  time("moon_low", [](const Time& x) { return moon_position(x, true)[0]; });
  time("frame_matrix", [](const Time& x) { return frame_matrix(Frame::Fixed, Frame::True, x)[0][0]; });
  std::fprintf(stderr, "(%Lg)\n", sink);
  return 0;
}
