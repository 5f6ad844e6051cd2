#!/bin/sh
# Screenshots of the built guide with headless Chromium (Debian's chromium),
# to look at what a reader sees: the front page and a class page.
#   docs/screenshots.sh [BUILD_DIR [OUT_DIR]]
# BUILD_DIR defaults to build (after cmake --build build --target docs),
# OUT_DIR to BUILD_DIR/docs/screenshots. Writes front.png and class.png there.
set -eu
build=${1:-build}
out=${2:-$build/docs/screenshots}
html=$(cd "$build/docs/html" && pwd)
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
  echo "screenshots: chromium is not installed (Debian: apt-get install chromium)" >&2
  exit 1
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
# Chromium refuses to run as root inside its sandbox; only then is it off.
sandbox=
if [ "$(id -u)" -eq 0 ]; then
  sandbox=--no-sandbox
fi
shot() {  # shot <page.html> <file.png> <height>
  "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" $sandbox \
    --hide-scrollbars --window-size=1280,"$3" --screenshot="$out/$2" "file://$html/$1" >/dev/null 2>&1
  test -s "$out/$2" || { echo "screenshots: no $2 written" >&2; exit 1; }
  echo "$out/$2"
}
shot index.html front.png 1500
shot classsatastro_1_1Propagator.html class.png 1100
