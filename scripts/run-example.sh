#!/bin/sh
# Installs what building and running need, builds an optimised tree of the library and
# its Python modules, and desalts the bundled sample of real salt forms from Python
# (examples/desalt_sample.py): each parent as SMILES on standard output, the report on
# standard error.
#
# Each step says what it does and the build shows its progress. A step that fails stops
# the script with status 1, after the failing command and its output.
set -eu
cd "$(dirname "$0")/.."
BUILD=${QZ_BUILD_DIR:-build/example}
JOBS=${QZ_JOBS:-$(nproc)}
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT

fail() {
    echo "run-example.sh: $*" >&2
    exit 1
}

echo "==> Debian packages for building and running (scripts/setup-debian.sh)"
./scripts/setup-debian.sh || fail "installing the Debian packages failed (apt's messages are above)"

echo "==> Configuring an optimised build in $BUILD"
if ! cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF \
        -DPython3_EXECUTABLE=/usr/bin/python3 >"$LOG" 2>&1; then
    cat "$LOG" >&2
    fail "configuring failed (cmake's output is above)"
fi

echo "==> Building the library and the Python modules with $JOBS jobs (some minutes the first time)"
export NINJA_STATUS="${NINJA_STATUS:-[%p %f/%t] }"
cmake --build "$BUILD" -j "$JOBS" --target qzdesalt_module qzchem_module ||
    fail "the build failed (the failing command and its output are above)"

echo "==> Desalting examples/data/sample.smi"
PYTHONPATH="$BUILD/python" /usr/bin/python3 examples/desalt_sample.py examples/data/sample.smi ||
    fail "the example failed"
