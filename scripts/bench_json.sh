#!/bin/sh
# Generic-data JSON of SD data items, written and read, beside Python's json.dumps
# and json.loads of the same items as dicts, in one run. Uses an
# optimised, unsanitised build.
#
#   scripts/bench_json.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 "$root/scripts/bench_json.py" "$("$root/scripts/bench_binary.sh" json_bench "${1:-}")"
