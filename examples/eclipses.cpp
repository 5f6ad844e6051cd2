// A day of eclipses of a low orbit, numerically: the entries into and the
// exits from the Earth's penumbra and umbra found by the detectors on the
// propagator's steps, each shadow's length, and the illuminated fraction
// of the Sun's disc halfway through the penumbra.
#include <cstdio>
#include <optional>

#include <satastro/events.h>
#include <satastro/propagator.h>
#include <satastro/sunlight.h>

int main() {
  using namespace satastro;
  const Time t0 = Time::parse("2024-03-01T00:00:00Z");
  const State start = from_elements(t0, 6778.0L, 0.001L, 51.6L, 30.0L, 40.0L, 10.0L);
  Propagator propagator(ForceModel::geopotential(), 60.0L);
  const EventLog log =
      find_events(propagator, start, t0.plus_seconds(86400.0L), {penumbra_detector(), umbra_detector()});

  std::optional<Event> entered[2];
  int eclipses = 0;
  for (const Event& e : log.events) {
    std::printf("%s  %-15s", e.time().iso_utc(3).c_str(), e.label.c_str());
    if (!e.increasing) {
      entered[e.detector] = e;
    } else if (entered[e.detector]) {
      std::printf("  %6.1Lf s in the %s", e.time().seconds_since(entered[e.detector]->time()),
                  e.detector == 0 ? "penumbra" : "umbra");
      if (e.detector == 1) ++eclipses;
    }
    std::printf("\n");
  }
  // Halfway between a penumbra entry and the umbra entry after it.
  for (std::size_t k = 0; k + 1 < log.events.size(); ++k) {
    const Event& a = log.events[k];
    const Event& b = log.events[k + 1];
    if (a.label == "penumbra entry" && b.label == "umbra entry") {
      const Time mid = a.time().plus_seconds(0.5L * b.time().seconds_since(a.time()));
      const State s = Propagator(ForceModel::geopotential(), 60.0L).propagate(start, mid);
      std::printf("illuminated fraction at %s: %.4Lf\n", mid.iso_utc(3).c_str(), illuminated_fraction(s));
      break;
    }
  }
  std::printf("%d eclipses in a day\n", eclipses);
  return eclipses > 0 ? 0 : 1;
}
