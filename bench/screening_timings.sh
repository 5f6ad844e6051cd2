#!/bin/sh
# The screening's timings of the guide: the synthetic catalogue of 2,500 to
# 20,000 objects over 7 days at 5 km, the double lane's samples, on every
# core; each size run twice, the sizes interleaved (the machine may be
# shared: the load average is printed before each run).
#
#   bench/screening_timings.sh build/bench/satastro_screening
set -e
program=${1:-build/bench/satastro_screening}
for round in 1 2; do
  for n in 2500 5000 10000 20000; do
    printf 'round %s, load %s: ' "$round" "$(cut -d' ' -f1 /proc/loadavg)"
    /usr/bin/time -f '  %e s wall, %U s user' "$program" time "$n" 7 5 2>&1 | tr '\n' ' '
    echo
  done
done
