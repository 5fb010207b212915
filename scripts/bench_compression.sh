#!/bin/sh
# Compression throughput of the gzip streams and the gz and zstd buffer codecs beside
# Python's gzip.decompress and zlib.compress and the zstd tool, on the same real bytes
# in one run. Uses an optimised, unsanitised build.
#
#   scripts/bench_compression.sh [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
/usr/bin/python3 "$root/scripts/bench_compression.py" "$("$root/scripts/bench_binary.sh" compression_bench "${1:-}")"
