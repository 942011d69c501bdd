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
benches=()
for bench in "$dir"/bench/bench_*; do
  [ -x "$bench" ] && benches+=("$bench")
done
[ ${#benches[@]} -gt 0 ] || { echo "bench: no benchmark is built in $dir/bench" >&2; exit 1; }
run_one() {
  if ! timeout -s KILL 600 "$1" "${flags[@]}" >"$1.log" 2>&1; then
    tail -n 40 "$1.log"
    echo "bench: $(basename "$1") failed" >&2
    return 1
  fi
}
if [ ${#flags[@]} -gt 0 ]; then
  # A smoke run measures nothing, so the benchmarks run side by side, JOBS at a time.
  export -f run_one
  export flags_line="${flags[*]}"
  printf '%s\n' "${benches[@]}" |
    xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'flags=($flags_line); run_one "$1"' _ {} ||
    exit 1
else
  for bench in "${benches[@]}"; do
    run_one "$bench" || exit 1
  done
fi
echo "bench: ${#benches[@]} benchmarks ran"
