// Leap seconds with the typed API: a moment inside the leap second at the
// end of 2016, the uniform seconds across it, and the expiry of the table.
//
//   satastro-example-leap_seconds [leap-seconds.list]
//
// With a file (the IERS/NTP format that tzdata installs as
// /usr/share/zoneinfo/leap-seconds.list) the table is read from it, and its
// later steps and its expiry are used.
#include <cstdio>

#include <satastro/satastro.h>

int main(int argc, char** argv) {
  using namespace satastro;

  // [leap]
  // 23:59:60.5 UTC on 31 December 2016 is inside the leap second.
  const Time in = Time::parse("2016-12-31T23:59:60.5Z");
  const Time before = Time::parse("2016-12-31T23:59:59.5Z");
  const Time after = in.plus_seconds(1.0L);  // TT seconds: uniform across the leap
  std::printf("%s in leap second: %s, TT - UTC %.3Lf s\n", in.iso_utc(1).c_str(),
              in.in_leap_second() ? "yes" : "no", in.tt_minus_utc());
  std::printf("one second later: %s, TT - UTC %.3Lf s\n", after.iso_utc(1).c_str(), after.tt_minus_utc());
  std::printf("from %s to %s: %.3Lf s\n", before.iso_utc(1).c_str(), after.iso_utc(1).c_str(),
              after.seconds_since(before));
  // [leap]

  // [expiry]
  // The built-in table, and a moment after its expiry: converted with the
  // last step and flagged, never taken as certain.
  const auto builtin = LeapSecondTable::builtin();
  const Time late = Time::parse("2027-01-01T00:00:00Z", builtin);
  std::printf("table: %s, expires MJD %.0Lf; %s past expiry: %s\n", builtin->source().c_str(),
              builtin->expiry_mjd(), late.iso_utc(0).c_str(), late.past_expiry() ? "yes" : "no");
  // [expiry]

  // [file]
  if (argc > 1) {
    const auto table = LeapSecondTable::from_file(argv[1]);
    const Time t = Time::parse("2027-01-01T00:00:00Z", table);
    std::printf("file table expires MJD %.0Lf; %s past expiry: %s\n", table->expiry_mjd(), t.iso_utc(0).c_str(),
                t.past_expiry() ? "yes" : "no");
  }
  // [file]
  return 0;
}
