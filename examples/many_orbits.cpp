// Many orbits at once with the typed API: a small catalogue of orbits of one
// epoch propagated for six hours under every force, first with one
// Propagator per thread (all sharing one immutable ForceModel), then in one
// call of propagate_many; the two give the same bits.
#include <cstdio>
#include <thread>
#include <vector>

#include <satastro/satastro.h>

int main() {
  using namespace satastro;

  // [model]
  // All forces: geopotential to degree 12, Moon, Sun, radiation pressure
  // (reflection coefficient 1.1, 2 m^2, 400 kg) and drag (5 m^2).
  const ForceModel model =
      ForceModel::all().with_radiation_pressure(1.1L, 2.0L, 400.0L).with_drag(5.0L, 400.0L);
  // [model]

  // Eight orbits from low orbit to geostationary, at one epoch (UTC).
  const Time epoch = Time::parse("2026-12-25T00:00:00Z");
  const Time finish = epoch.plus_seconds(6.0L * 3600.0L);
  std::vector<State> starts;
  for (int k = 0; k < 8; ++k)
    starts.push_back(from_elements(epoch, 7000.0L + 5000.0L * k, 0.001L + 0.02L * k, 98.0L - 12.0L * k,
                                   40.0L * k, 30.0L, 45.0L * k));

  // One Propagator per thread: a Propagator owns its trajectory's state.
  std::vector<State> threaded(starts.size(), State{finish, {}, {}});
  std::vector<std::thread> pool;
  for (std::size_t k = 0; k < starts.size(); ++k)
    pool.emplace_back([&, k] { threaded[k] = Propagator(model, 300.0L).propagate(starts[k], finish); });
  for (std::thread& t : pool) t.join();

  // The batch call: the orbits on every core, each moment's work formed
  // once for all of them.
  const std::vector<State> batch = propagate_many(model, starts, finish);

  std::printf("epoch %s, finish %s (TT - UTC %.3Lf s)\n", epoch.iso_utc(0).c_str(), finish.iso_utc(0).c_str(),
              finish.tt_minus_utc());
  std::printf("orbit          x km           y km           z km    a km        e\n");
  int same = 0;
  for (std::size_t k = 0; k < batch.size(); ++k) {
    const State& s = batch[k];
    const Elements el = to_elements(s);
    std::printf("%5zu %14.6Lf %14.6Lf %14.6Lf %9.3Lf %8.6Lf\n", k, s.position[0], s.position[1], s.position[2],
                el.a_km, el.e);
    same += threaded[k].position == s.position && threaded[k].velocity == s.velocity;
  }
  std::printf("threads and batch agree bit for bit: %d of %zu\n", same, batch.size());
  return same == static_cast<int>(batch.size()) ? 0 : 1;
}
