#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   scripts/test.sh             the normal build (build/)
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
if [ "${1:-}" = "--sanitize" ]; then
  dir=$root/build-asan
  bash "$root/scripts/build.sh" "$dir" -DSKARNHOLD_SANITIZE=ON -DSKARNHOLD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=$root/build
  bash "$root/scripts/build.sh" "$dir"
fi
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --timeout 300
