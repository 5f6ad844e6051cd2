#!/bin/sh
# The full comparisons of the event detectors and the passes with the brute
# force: 7 days of every orbit and set (CTest runs one day). Some minutes on
# one core.
#   tests/events_verify.sh [BUILD_DIR]   (default: build)
set -e
build=${1:-build}
SATASTRO_EVENTS_DAYS=7 exec "$build/tests/satastro_tests" --gtest_filter='*EventsVerify*:*PassesVerify*'
