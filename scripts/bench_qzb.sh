#!/bin/sh
# Generic-data blocks of SD data items, written and read, beside Python's pickle.dumps
# (protocol 5) and pickle.loads of the same items as dicts, in one run. Uses an
# optimised, unsanitised build.
#
#   scripts/bench_qzb.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 "$root/scripts/bench_qzb.py" "$("$root/scripts/bench_binary.sh" qzb_bench "${1:-}")"
