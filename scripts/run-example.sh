#!/bin/sh
# Sets up, builds an optimised tree and desalts the bundled sample of real salt forms
# from Python (examples/desalt_sample.py).
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
BUILD=${QZ_BUILD_DIR:-build/example}
JOBS=${QZ_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF \
      -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$BUILD" -j "$JOBS" >/dev/null
PYTHONPATH="$BUILD/python" /usr/bin/python3 examples/desalt_sample.py examples/data/sample.txt
