#!/usr/bin/env bash
# Configures and builds into a build folder: scripts/build.sh [build-dir] [extra cmake options...]
#   scripts/build.sh --sanitize [extra cmake options...]   the sanitized build (build-asan/), with
#       AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/build.sh --fuzz [extra cmake options...]       the fuzz targets' build (build-fuzz/): clang
# JOBS sets the number of parallel compiles (default: the number of processors); BUILD_TARGETS, if set, names
# the targets to build instead of all of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--sanitize" ]; then
  shift
  dir=$root/build-asan
  set -- -DCMAKE_C_COMPILER="$(command -v cc)" -DCMAKE_CXX_COMPILER="$(command -v c++)" \
    -DSKARNHOLD_SANITIZE=ON -DSKARNHOLD_BENCH=OFF "$@"
elif [ "${1:-}" = "--fuzz" ]; then
  shift
  dir=$root/build-fuzz
  # The compilers by full path, as CMake keeps them: a folder configured with another compiler is configured
  # anew, and one that has these is left as it is.
  set -- -DCMAKE_C_COMPILER="$(command -v clang)" -DCMAKE_CXX_COMPILER="$(command -v clang++)" \
    -DSKARNHOLD_FUZZ=ON -DSKARNHOLD_TESTS=OFF -DSKARNHOLD_BENCH=OFF "$@"
else
  dir=${1:-$root/build}
  shift || true
fi
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086 # the targets are words
cmake --build "$dir" -j"${JOBS:-$(nproc)}" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
