#!/bin/sh
# The screened search at full scale, outside the normal test run: every first_5K molecule
# against every query of the screen property test (rdkit-data's functional groups, RLewis
# and PAINS SMARTS, the fragment queries and each molecule's own SMARTS), with the three
# screen creators. Fails on any violation (a query bit missing from a molecule the query
# matches, which would drop a true hit); then prints the selectivity of each screen and of
# the three together beside RDKit's pattern fingerprints, and lists once where the
# toolkit's hits differ from RDKit's HasSubstructMatch on the same pairs
# (docs/screens.md says why). A Release build keeps it to minutes:
#   scripts/screened_search_full.sh [BUILD_DIR [Q,M]]   (default build/rel; builds chem_screen_tests)
# With Q,M it checks fixed-seed samples of Q queries and M molecules instead (0: all).
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:-build/rel}
SAMPLE=${2:-full}
VERDICTS=$(mktemp)
trap 'rm -f "$VERDICTS"' EXIT
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_BENCH=OFF \
        -DPython3_EXECUTABLE=/usr/bin/python3
fi
cmake --build "$BUILD" --target chem_screen_tests
QZ_SCREEN_PROPERTY="$SAMPLE" QZ_SCREEN_PROPERTY_DUMP="$VERDICTS" \
  "$BUILD/bin/chem_screen_tests" --gtest_filter='ScreenProperty.MatchedQueryBitsAreInTheMolecule' --gtest_brief=1
echo "== selectivity (share of non-matching pairs ruled out; rows 'all': the three screens together)"
/usr/bin/python3 scripts/screen_selectivity.py "$VERDICTS"
echo "== hits that differ from RDKit's HasSubstructMatch"
/usr/bin/python3 scripts/screened_search_rdkit_diff.py "$VERDICTS"
