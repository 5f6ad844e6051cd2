/*
 * Turns two-line element sets into TEME states by wrapping the TSGP4 model with unit conversion,
 * checks and a threaded grid. An Sgp4 converts its set once, in the constructor, and each later
 * request becomes minutes from the epoch and ends in evaluate, which returns the model's code. The
 * single-moment calls turn a nonzero code into an exception, while the vector and catalogue calls
 * store it beside the state. The catalogue functions share one template and differ only in how
 * they give the minutes of a set and moment.
 */
#include <satastro/sgp4.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include <satastro/error.h>
#include <satastro/uncontyp.h>

#include "../internal/common.h"

namespace satastro {

namespace {

using internal::num;

constexpr long double DEG = PI / 180.0L;
// Minutes of a revolution per day per radian: the conversion of the mean
// motion from revolutions per day to radians per minute.
constexpr long double XPDOTP = 1440.0L / (2.0L * PI);
// The most threads a catalogue starts.
constexpr unsigned MAX_THREADS = 256;
// The bound of the model's time, minutes.
constexpr long double MAX_MINUTES = 1.0E9L;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for non-ASCII text.
std::string lower(std::string_view s) {
  std::string r;
  for (const char c : s) r += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// The model's vectors are read from index 1 to 3; element 0 is not used.
void to_vec(const TVECT3& a, Vec3& b) { b = {a[1], a[2], a[3]}; }

// The moment of the Time minutes after an epoch (UTC MJD).
Time moment_after(long double epoch_mjd, long double minutes, const Time& epoch) {
  // The epoch argument supplies only its table; the moment itself comes from the MJD, so 720
  // minutes adds 0.5 day.
  return Time::from_mjd(epoch_mjd + minutes / 1440.0L, Scale::UTC, epoch.table());
}

}  // namespace

Sgp4Gravity sgp4_gravity_from_name(std::string_view name) {
  const std::string s = lower(name);
  if (s == "wgs72") return Sgp4Gravity::WGS72;
  if (s == "wgs72old") return Sgp4Gravity::WGS72Old;
  if (s == "wgs84") return Sgp4Gravity::WGS84;
  throw error("sgp4_gravity_from_name: gravity = \"" + std::string(name) + "\" is not one of wgs72, wgs72old, wgs84");
}

const char* sgp4_gravity_name(Sgp4Gravity gravity) {
  switch (gravity) {
    case Sgp4Gravity::WGS72:
      return "wgs72";
    case Sgp4Gravity::WGS72Old:
      return "wgs72old";
    case Sgp4Gravity::WGS84:
      return "wgs84";
  }
  // Reached only by a value cast to the enum that matches no enumerator.
  return "unknown";
}

Sgp4Mode sgp4_mode_from_name(std::string_view name) {
  const std::string s = lower(name);
  if (s == "i" || s == "improved") return Sgp4Mode::Improved;
  if (s == "a" || s == "historical" || s == "afspc") return Sgp4Mode::Historical;
  throw error("sgp4_mode_from_name: mode = \"" + std::string(name) +
              "\" is not one of i, improved, a, historical, afspc");
}

const char* sgp4_error_message(int code) {
  switch (code) {
    case 0:
      return "success";
    case 1:
      return "the mean eccentricity is not in [-0.001, 1), or the time is NaN, infinite or beyond 1E9 minutes from the epoch";
    case 2:
      return "the mean motion is not positive";
    case 3:
      return "the eccentricity perturbed by the lunar-solar terms is not in [0, 1]";
    case 4:
      return "the semi-latus rectum is negative";
    case 5:
      return "the epoch elements are sub-orbital";
    case 6:
      return "the satellite has decayed (its radius is below one Earth radius)";
    default:
      return "unknown error code";
  }
}

long double sgp4_epoch_1950(const TwoLineElements& e) {
  internal::require_finite("sgp4_epoch_1950", "epoch_day", e.epoch_day);
  if (e.epoch_year < 1900 || e.epoch_year > 2100)
    throw error("sgp4_epoch_1950: epoch_year = " + std::to_string(e.epoch_year) + " is not in 1900 to 2100");
  // Days past the end of the year are accepted and run into the next one: day 366.0 of 2023 gives
  // 1 January 2024, 0 h.
  if (!(e.epoch_day >= 0.0L && e.epoch_day < 400.0L))
    throw error("sgp4_epoch_1950: epoch_day = " + num(e.epoch_day) + " is not in [0, 400)");
  // The day of the year split into hours, minutes and seconds and joined to
  // the Julian date of its 0 h, in 64-bit arithmetic on purpose (the one
  // place of the model that is not 80-bit): the programs that make and check
  // the sets form the epoch so, and a very eccentric deep-space orbit moves
  // by 1E-6 km for the 1E-9 days their rounding makes.
  const double days = static_cast<double>(e.epoch_day);
  // For day 32.75 this gives dayofyr 32 and 18.0 hours left, so hr is 18, minute and sec are 0,
  // and jdfrac below is 0.75.
  const double dayofyr = std::floor(days);
  double temp = (days - dayofyr) * 24.0;
  const double hr = std::floor(temp);
  temp = (temp - hr) * 60.0;
  const double minute = std::floor(temp);
  const double sec = (temp - minute) * 60.0;
  const long long jan1 = internal::days_from_civil(e.epoch_year, 1, 1) + internal::MJDOF1970;  // MJD
  // One day is taken off because the day of the year counts from 1: day 1.0 of 1950 gives 33281 +
  // 1 + 2400000.5 = 2433282.5, which returns as 1.0.
  const double jd0 = static_cast<double>(jan1 - 1) + dayofyr + 2400000.5;
  const double jdfrac = (sec + minute * 60.0 + hr * 3600.0) / 86400.0;
  // This sum does the rounding: near 2.4 million a double steps by about 4.7E-10 days, or 40
  // microseconds. Subtracting 2433281.5 from the parts before adding them would keep more bits and
  // change the epoch the model receives.
  const double jd = jd0 + jdfrac;
  return static_cast<long double>(jd - 2433281.5);
}

TSGP4ELEMENTS sgp4_elements(const TwoLineElements& e) {
  const char* who = "Sgp4";
  const std::pair<const char*, long double> fields[] = {
      {"inclination_deg", e.inclination_deg}, {"node_deg", e.node_deg},
      {"eccentricity", e.eccentricity},       {"arg_perigee_deg", e.arg_perigee_deg},
      {"mean_anomaly_deg", e.mean_anomaly_deg}, {"mean_motion", e.mean_motion},
      {"bstar", e.bstar}};
  // Only finiteness is tested here, the epoch day being tested in sgp4_epoch_1950. Out-of-range
  // values pass through to the model, which reports them by code.
  for (const auto& [name, value] : fields) internal::require_finite(who, name, value);
  TSGP4ELEMENTS m;
  m.EPOCH = sgp4_epoch_1950(e);
  m.BSTAR = e.bstar;
  m.ECCO = e.eccentricity;
  m.ARGPO = e.arg_perigee_deg * DEG;
  m.INCLO = e.inclination_deg * DEG;
  m.MO = e.mean_anomaly_deg * DEG;
  // 15 revolutions per day divided by about 229.183 gives about 0.06545 radians per minute.
  m.NO = e.mean_motion / XPDOTP;
  m.NODEO = e.node_deg * DEG;
  return m;
}

// The initializers rely on epoch_ being declared before epoch_mjd_ in the class, since the second
// is computed from the first. Time differences use this long double MJD, while the model gets its
// own 64-bit epoch through sgp4_elements.
Sgp4::Sgp4(const TwoLineElements& elements, Sgp4Options options)
    : elements_(elements), options_(options), epoch_(elements.epoch()), epoch_mjd_(epoch_.mjd(Scale::UTC)) {
  const TSGP4GRAVITY g = options.gravity == Sgp4Gravity::WGS72Old ? TSGP4GRAVITY::WGS72OLD
                         : options.gravity == Sgp4Gravity::WGS84  ? TSGP4GRAVITY::WGS84
                                                                  : TSGP4GRAVITY::WGS72;
  model_.INIT(sgp4_elements(elements), g, options.mode == Sgp4Mode::Historical ? 'a' : 'i');
}

// Negative for a moment before the epoch; a quarter of a day after it gives 360.
long double Sgp4::minutes_since_epoch(const Time& t) const { return (t.mjd(Scale::UTC) - epoch_mjd_) * 1440.0L; }

// Both outputs are overwritten whatever the code, so a caller cannot keep an earlier state in them
// across a failed call.
int Sgp4::evaluate(long double minutes, Vec3& position, Vec3& velocity) const {
  TVECT3 r, v;
  const int code = model_.PROPAGATE(minutes, r, v);
  to_vec(r, position);
  to_vec(v, velocity);
  return code;
}

State Sgp4::at_minutes(long double minutes) const {
  // Tested before the moment is built from the minutes. The isfinite test is needed because NaN
  // would pass the magnitude comparison.
  if (!std::isfinite(minutes) || std::fabs(minutes) > MAX_MINUTES)
    throw error("Sgp4::at_minutes: minutes = " + num(minutes) + " is not a finite number of at most 1E9 in magnitude");
  State s{moment_after(epoch_mjd_, minutes, epoch_), {}, {}, Frame::TEME};
  const int code = evaluate(minutes, s.position, s.velocity);
  if (code != 0)
    throw error("Sgp4: satellite " + std::to_string(elements_.satellite_number) + " at " + num(minutes) +
                " minutes from the epoch: error " + std::to_string(code) + ": " + sgp4_error_message(code));
  return s;
}

State Sgp4::at(const Time& t) const {
  const long double minutes = minutes_since_epoch(t);
  // Written as a negated comparison so that NaN minutes are refused too.
  if (!(std::fabs(minutes) <= MAX_MINUTES))
    throw error("Sgp4::at: t = " + t.iso_utc() + " is " + num(minutes) + " minutes from the epoch, beyond 1E9");
  // The state keeps t itself rather than a moment rebuilt from the minutes, so no rounding enters
  // its epoch.
  State s{t, {}, {}, Frame::TEME};
  const int code = evaluate(minutes, s.position, s.velocity);
  if (code != 0)
    throw error("Sgp4: satellite " + std::to_string(elements_.satellite_number) + " at " + t.iso_utc() + " (" +
                num(minutes) + " minutes from the epoch): error " + std::to_string(code) + ": " +
                sgp4_error_message(code));
  return s;
}

Sgp4States Sgp4::at_minutes(const std::vector<long double>& minutes) const {
  Sgp4States out;
  out.position.resize(minutes.size());
  out.velocity.resize(minutes.size());
  out.error.resize(minutes.size());
  // Unlike the single-moment overload there is no range test: a bad moment gets its code in its
  // own entry and the loop goes on. Entries keep the order of the input.
  for (std::size_t k = 0; k < minutes.size(); ++k)
    out.error[k] = evaluate(minutes[k], out.position[k], out.velocity[k]);
  return out;
}

Sgp4States Sgp4::at(const std::vector<Time>& times) const {
  std::vector<long double> minutes(times.size());
  for (std::size_t k = 0; k < times.size(); ++k) minutes[k] = minutes_since_epoch(times[k]);
  return at_minutes(minutes);
}

namespace {

// The grid of SETS at moments given per set by MINUTES_OF(i, k), on
// THREADS threads that take the sets a few at a time, so that a thread
// slowed by the machine's other work takes fewer.
template <class MinutesOf>
Sgp4Grid catalogue(const std::vector<Sgp4>& sets, std::size_t moments, unsigned threads, const MinutesOf& minutes_of) {
  Sgp4Grid g;
  g.sets = sets.size();
  g.moments = moments;
  const std::size_t n = sets.size() * moments;
  g.position.resize(n);
  g.velocity.resize(n);
  g.error.resize(n);
  // An empty grid must leave here: with no sets the cap below would make threads 0, and threads -
  // 1 would wrap to a huge unsigned number.
  if (n == 0) return g;
  if (threads == 0) threads = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is not known.
  if (threads == 0) threads = 1;
  if (threads > MAX_THREADS) threads = MAX_THREADS;
  // The cast loses nothing, as the size is below 256 when it is reached: 1000 threads asked for 10
  // sets become 256, then 10.
  if (threads > sets.size()) threads = static_cast<unsigned>(sets.size());

  constexpr std::size_t CHUNK = 4;
  // Each fetch_add hands a block of sets to one thread only. With 10 sets the blocks start at 0, 4
  // and 8, the last holding two sets, and a thread that draws 12 or more stops.
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (;;) {
      const std::size_t first = next.fetch_add(CHUNK);
      if (first >= sets.size()) return;
      const std::size_t last = first + CHUNK < sets.size() ? first + CHUNK : sets.size();
      for (std::size_t i = first; i < last; ++i)
        for (std::size_t k = 0; k < moments; ++k) {
          // With 5 moments, set 2 at moment 3 lands at entry 13. No two threads share an entry, so
          // the writes need no lock.
          const std::size_t j = i * moments + k;
          g.error[j] = sets[i].evaluate(minutes_of(i, k), g.position[j], g.velocity[j]);
        }
    }
  };
  // The calling thread works too; a thread that cannot be started leaves
  // the sets to the others.
  std::vector<std::thread> pool;
  // Reserved before any thread starts, so that emplace_back never has to reallocate while threads
  // are running.
  pool.reserve(threads - 1);
  for (unsigned p = 1; p < threads; ++p) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  work();
  // The threads hold references to g, next and the caller's data, so all must be joined before the
  // return, which also makes their results visible to the caller.
  for (std::thread& t : pool) t.join();
  return g;
}

}  // namespace

// The MJDs are taken once per time and once per set, not for each pair. The lambda repeats the
// formula of minutes_since_epoch, and the two must stay alike for the grid to agree with Sgp4::at.
Sgp4Grid sgp4_catalogue(const std::vector<Sgp4>& sets, const std::vector<Time>& times, unsigned threads) {
  std::vector<long double> mjd(times.size());
  for (std::size_t k = 0; k < times.size(); ++k) mjd[k] = times[k].mjd(Scale::UTC);
  std::vector<long double> epoch(sets.size());
  for (std::size_t i = 0; i < sets.size(); ++i) epoch[i] = sets[i].epoch().mjd(Scale::UTC);
  return catalogue(sets, times.size(), threads,
                   [&](std::size_t i, std::size_t k) { return (mjd[k] - epoch[i]) * 1440.0L; });
}

Sgp4Grid sgp4_catalogue_minutes(const std::vector<Sgp4>& sets, const std::vector<long double>& minutes,
                                unsigned threads) {
  // The set index is ignored, so one moment falls at a different UTC time for sets with different
  // epochs.
  return catalogue(sets, minutes.size(), threads, [&](std::size_t, std::size_t k) { return minutes[k]; });
}

}  // namespace satastro
