#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/), replays every input kept in tests/fuzz/regressions/,
# then fuzzes each target from its seeds and prints runs and coverage per target.
#   scripts/fuzz.sh [seconds per target]     (default: FUZZ_SECONDS, else 5)
#   FUZZ_RUNS=<n>   instead: n mutations a target from a fixed seed, the same inputs on every machine (what CI
#                   runs, so that its verdict depends on the tree alone); the seconds then only cap a slow target.
# An input that fails is left in build-fuzz/artifacts/<Target>/; copy it into tests/fuzz/regressions/<Target>/
# with the fix, so that every later run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-5}}
jobs=${JOBS:-$(nproc)}
dir=$root/build-fuzz
bash "$root/scripts/bootstrap.sh"
# shellcheck disable=SC2206 # the extra options are words
options=(${SKARNHOLD_CMAKE_OPTIONS:-})
JOBS=$jobs BUILD_TARGETS=fuzz_all bash "$root/scripts/build.sh" --fuzz "${options[@]}"

rm -rf "$dir/seeds" "$dir/corpus" "$dir/artifacts"
"$dir/tests/fuzz/fuzz_seeds" "$dir/seeds"

export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target: its result line goes to $dir/results/<Target> ("ok <summary>" or "failed <log> <reason>").
fuzz_one() {
  local name=$1
  local binary=$dir/tests/fuzz/fuzz_$name
  local regressions=$root/tests/fuzz/regressions/$name
  local log=$dir/fuzz_$name.log
  local result=$dir/results/$name
  mkdir -p "$dir/corpus/$name" "$dir/artifacts/$name"

  # Every input that ever failed runs once, by itself, before any mutation.
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$binary" "$regressions"/* >"$dir/regressions_$name.log" 2>&1; then
      echo "failed $dir/regressions_$name.log $name (a kept regression input fails again)" >"$result"
      return
    fi
  fi

  local corpora=("$dir/corpus/$name")
  [ -d "$dir/seeds/$name" ] && corpora+=("$dir/seeds/$name")
  [ -d "$regressions" ] && corpora+=("$regressions")
  local budget=(-max_total_time="$seconds")
  [ -n "${FUZZ_RUNS:-}" ] && budget+=(-runs="$FUZZ_RUNS" -seed=1)
  if ! "$binary" "${budget[@]}" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/$name/" "${corpora[@]}" >"$log" 2>&1; then
    echo "failed $log $name (input kept in build-fuzz/artifacts/$name/)" >"$result"
    return
  fi
  local runs coverage
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$' || echo "?")
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || echo "?")
  echo "ok $(printf '%-16s %10s runs  %6s edges' "$name" "$runs" "$coverage")" >"$result"
}

# The targets run side by side, JOBS at a time: each is one process of one thread.
rm -rf "$dir/results" && mkdir -p "$dir/results"
names=()
for source in "$root"/tests/fuzz/*.cpp; do
  names+=("$(basename "$source" .cpp)")
done
running=0
for name in "${names[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

failed=()
summary=()
for name in "${names[@]}"; do
  verdict=failed
  rest="- $name (no result)"
  [ -s "$dir/results/$name" ] && read -r verdict rest <"$dir/results/$name"
  if [ "$verdict" = ok ]; then
    summary+=("$rest")
  else
    log=${rest%% *}
    tail -n 40 "$log" 2>/dev/null || true
    failed+=("${rest#* }")
  fi
done

echo "fuzz: ${FUZZ_RUNS:+$FUZZ_RUNS runs from a fixed seed, at most }${seconds} s per target"
printf '  %s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures:" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
