#!/usr/bin/env bash
# Runs every benchmark of the normal build (build/bench).
#   scripts/bench.sh           full runs, each printing its ratios to its baseline
#   scripts/bench.sh --smoke   each benchmark once for a moment: proves they run, measures nothing
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$root/build}
flags=()
if [ "${1:-}" = "--smoke" ]; then
  # Benchmarks that fix their iteration count run it once.
  flags=(--benchmark_min_time=0.001 --benchmark_repetitions=1)
  export SKARNHOLD_BENCH_SMOKE=1
fi
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
found=0
for bench in "$dir"/bench/bench_*; do
  [ -x "$bench" ] || continue
  found=$((found + 1))
  if ! timeout -s KILL 600 "$bench" "${flags[@]}" >"$bench.log" 2>&1; then
    tail -n 40 "$bench.log"
    echo "bench: $(basename "$bench") failed" >&2
    exit 1
  fi
done
[ "$found" -gt 0 ] || { echo "bench: no benchmark is built in $dir/bench" >&2; exit 1; }
echo "bench: $found benchmarks ran"
