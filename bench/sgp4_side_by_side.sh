#!/usr/bin/env bash
# The double lane of SGP4 beside satellite.js, interleaved rounds on the
# same sets and moments (100 sets x 1440 moments, near Earth and deep
# space), then the 10,000-set catalogue on 1 and N threads, interleaved:
# the median and the range of the ratios of each pair.
#   (mkdir -p /tmp/sjs && cd /tmp/sjs && npm install satellite.js)
#   NODE_PATH=/tmp/sjs/node_modules bench/sgp4_side_by_side.sh build 10 15
# Arguments: BUILD_DIR ROUNDS THREADS.
set -euo pipefail
build=${1:-build}
rounds=${2:-10}
threads=${3:-$(nproc)}
here=$(dirname "$0")
states=$build/bench/satastro_sgp4_states
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ns() { sed -E 's/.* ([0-9.]+) ns a state.*/\1/'; }
secs() { sed -E 's/.*threads: ([0-9.]+) s,.*/\1/'; }
summary() {  # label, then ratios on stdin
  sort -g | awk -v l="$1" '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2;
    printf "%s: median %.2f, range %.2f-%.2f (%d rounds)\n", l, m, a[1], a[NR], NR}'
}
for kind in near deep; do
  "$states" 100 1440 1 "$kind" double "$tmp/$kind.tle" >/dev/null
  for r in $(seq "$rounds"); do
    ours=$("$states" 100 1440 1 "$kind" double | ns)
    js=$(node "$here/sgp4_satellite_js.mjs" "$tmp/$kind.tle" 1440 | ns)
    echo "$kind $ours $js" >>"$tmp/pairs"
    echo "$js $ours" | awk '{print $1 / $2}' >>"$tmp/$kind.ratio"
  done
  awk -v k="$kind" '$1 == k {print $2}' "$tmp/pairs" | summary "$kind: double lane ns a state"
  awk -v k="$kind" '$1 == k {print $3}' "$tmp/pairs" | summary "$kind: satellite.js ns a state"
  summary "$kind: satellite.js time over the double lane's" <"$tmp/$kind.ratio"
done
for r in $(seq "$rounds"); do
  one=$("$states" 10000 1440 1 mixed double | secs)
  all=$("$states" 10000 1440 "$threads" mixed double | secs)
  echo "$one $all" | awk -v n="$threads" '{print $1 / $2 / n}' >>"$tmp/scale"
  echo "$one" >>"$tmp/one"
  echo "$all" >>"$tmp/all"
done
summary "catalogue 10000 x 1440, 1 thread, s" <"$tmp/one"
summary "catalogue 10000 x 1440, $threads threads, s" <"$tmp/all"
summary "catalogue speed-up on $threads threads over $threads" <"$tmp/scale"
