#!/bin/sh
# Runs the screen twins property test over the whole cross product of its queries and
# molecules instead of the fixed-seed sample of the normal test run: every query of
# rdkit-data, the desalter's patterns and the random first_5K pieces against every
# first_5K and WEHI molecule. A Release build keeps it to minutes:
#   scripts/screen_twins_full.sh [BUILD_DIR [Q,M]]   (default build/rel; builds chem_screen_tests)
# With Q,M it checks fixed-seed samples of Q queries and M molecules instead (0: all).
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/rel}
SAMPLE=${2:-full}
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=OFF \
        -DPython3_EXECUTABLE=/usr/bin/python3
fi
cmake --build "$BUILD" --target chem_screen_tests
QZ_SCREEN_TWINS="$SAMPLE" "$BUILD/bin/chem_screen_tests" --gtest_filter='ScreenTwins.*' --gtest_brief=1
