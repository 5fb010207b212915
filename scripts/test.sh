#!/bin/sh
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test and every fuzz target's committed corpus; then builds with ThreadSanitizer the
# folders whose code runs on several threads at once (system, platform, search, binary,
# screen, desalt) and the model's cross-thread pool tests, and runs their tests. clang
# builds the ASan build in about a third of gcc's time; gcc builds the TSan build, whose
# shared runtime lets a test replace the allocation functions (clang links its runtime,
# operator new included, into each test). Between the two, the ASan build is installed and an
# example project is built against it.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh --test
BUILD=${QZ_TEST_BUILD_DIR:-build/test}
TSAN_BUILD=${QZ_TSAN_BUILD_DIR:-build/tsan}
JOBS=${QZ_JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DQZ_BUILD_BENCH=OFF \
      -DPython3_EXECUTABLE=/usr/bin/python3
cmake --build "$BUILD" -j "$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS"

# The installed library serves a project of its own: install, build the example consumer
# against the installed package with the same compiler, once with CMake and once with
# pkg-config alone, and run each on one SMILES.
INSTALL_PREFIX="$(cd "$(dirname "$BUILD")" && pwd)/$(basename "$BUILD")-install"
rm -rf "$INSTALL_PREFIX" "$BUILD-consumer"
cmake --install "$BUILD" --prefix "$INSTALL_PREFIX" >/dev/null
cmake -S examples/installed_consumer -B "$BUILD-consumer" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_PREFIX_PATH="$INSTALL_PREFIX" >/dev/null
cmake --build "$BUILD-consumer"
test "$("$BUILD-consumer/canonical_smiles" 'OC(=O)c1ccccc1')" = "c1ccc(cc1)C(=O)O"
PC_FLAGS=$(PKG_CONFIG_PATH="$INSTALL_PREFIX/lib/pkgconfig" pkg-config --cflags --libs qzchem)
# shellcheck disable=SC2086 # the flags are words
clang++ -std=c++20 -o "$BUILD-consumer/canonical_smiles_pc" examples/installed_consumer/canonical_smiles.cpp \
        $PC_FLAGS -Wl,-rpath,"$INSTALL_PREFIX/lib"
test "$("$BUILD-consumer/canonical_smiles_pc" 'OC(=O)c1ccccc1')" = "c1ccc(cc1)C(=O)O"

cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQZ_SANITIZE_THREAD=ON \
      -DCMAKE_C_COMPILER=${QZ_TSAN_CC:-gcc} -DCMAKE_CXX_COMPILER=${QZ_TSAN_CXX:-g++} \
      -DQZ_BUILD_PYTHON=OFF -DQZ_BUILD_BENCH=OFF
cmake --build "$TSAN_BUILD" -j "$JOBS" --target system_tests platform_tests chem_search_tests chem_binary_tests \
      chem_screen_tests desalt_tests chem_model_pool_threads_tests
ctest --test-dir "$TSAN_BUILD" --output-on-failure -j "$JOBS"
