#!/bin/sh
# Sets up, builds an optimised tree and runs the main job on the bundled sample.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
BUILD=${QZ_BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF \
      -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$BUILD" -j "$(nproc)" >/dev/null
"$BUILD"/bin/stream_demo examples/data/sample.txt
