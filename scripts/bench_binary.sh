#!/bin/sh
# Prints the path of a benchmark of an optimised, unsanitised build, building it first
# when it is missing.
#
#   scripts/bench_binary.sh NAME [build-dir]      (default: build/release of the checkout)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
name=$1
build=${2:-$root/build/release}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
if [ ! -x "$build/bin/$name" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQZ_BUILD_PYTHON=OFF >/dev/null
  cmake --build "$build" --target "$name" >&2
fi
echo "$build/bin/$name"
