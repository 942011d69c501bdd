#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
#   scripts/test.sh             the normal build (build/)
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, built with
#                               clang (build-asan/, which the fuzz targets share: scripts/build.sh --sanitize)
#   scripts/test.sh --shuffle   runs every test executable whole instead, once, its tests in a shuffled order, so
#                               that state one test leaves behind shows up in another (CI runs the sanitized suite
#                               this way: every test runs under the sanitizers, in a shuffled order)
#   scripts/test.sh --sanitize --no-leaks   the same without LeakSanitizer (on by default under --sanitize)
# With --shuffle, SHUFFLE_SHARDS ("executable:count" words; default test_Scenarios:3) splits an executable into
# that many processes, and SHUFFLE_SKIP names executables to leave out.
# JOBS sets the build and test parallelism (default: the number of processors); SKARNHOLD_CMAKE_OPTIONS adds
# configure options (CI passes -DSKARNHOLD_WERROR=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=false
shuffle=false
leaks=1
for argument in "$@"; do
  case $argument in
    --sanitize) sanitize=true ;;
    --shuffle) shuffle=true ;;
    --leaks) leaks=1 ;;
    --no-leaks) leaks=0 ;;
    *) echo "usage: scripts/test.sh [--sanitize [--leaks|--no-leaks]] [--shuffle]" >&2; exit 2 ;;
  esac
done
export JOBS=${JOBS:-$(nproc)}
bash "$root/scripts/bootstrap.sh"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
# shellcheck disable=SC2206 # the extra options are words
options=(${SKARNHOLD_CMAKE_OPTIONS:-})
if $sanitize; then
  dir=$root/build-asan
  bash "$root/scripts/build.sh" --sanitize "${options[@]}"
  # Leaks are reported unless --no-leaks; the suppressions name only leaks wholly inside system libraries.
  # The runtime's own record of the thread-local blocks of libraries loaded at run time (the graphics driver's)
  # guesses each block's bounds from a header that this C library does not write; about one block in 256 got
  # a range of garbage, and the leak checker's tracer crashed scanning it (at a small address, inside its
  # pointer scan). Without that record the blocks are still reached, through each thread's own vector of them.
  export ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=1:intercept_tls_get_addr=0
  export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The software rasteriser draws in the calling thread: its worker threads, still winding down at exit,
  # crashed the leak checker's tracer after a test had passed. As a further guard, a test that fails is run
  # once more, and one that fails twice fails the suite.
  export LP_NUM_THREADS=0
  # The driver's shader cache writes compiled shaders from a thread of its own, which crashed the tracer the
  # same way after the shader tests had passed: without the cache the tests start no thread at all.
  export MESA_SHADER_CACHE_DISABLE=true
  retry=(--repeat until-pass:2)
  attempts=2
else
  dir=$root/build
  bash "$root/scripts/build.sh" "$dir" "${options[@]}"
  retry=()
  attempts=1
fi
# A new build folder has no record of which tests run longest: seed it, so that they start first.
costs=$dir/Testing/Temporary/CTestCostData.txt
if [ ! -s "$costs" ]; then
  mkdir -p "$(dirname "$costs")"
  { grep -v '^#' "$root/tests/test-costs.txt"; echo "---"; } >"$costs"
fi
built=$SECONDS
if ! $shuffle; then
  ctest --test-dir "$dir" --output-on-failure -j"$JOBS" --timeout 300 "${retry[@]}"
  echo "test: bootstrap and build $built s, suite $((SECONDS - built)) s"
fi

if $shuffle; then
  export SKARNHOLD_BUILD_DIR=$dir
  logs=$dir/shuffle
  shuffled=$SECONDS
  rm -rf "$logs" && mkdir -p "$logs"
  # One process per executable, so that every test shares its process with all the others. The seed is
  # printed so that a failing order can be replayed (SHUFFLE_SEED=<n>); SHUFFLE_SKIP names executables
  # whose tests still leave state behind.
  seed=${SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
  echo "shuffle: seed $seed${SHUFFLE_SKIP:+, skipping $SHUFFLE_SKIP}"
  # The executables whose tests took longest start first, so that the longest one is not left to run alone at
  # the end (the times are CTest's record of each test, summed over each executable's tests).
  find "$dir/tests" -maxdepth 2 -name 'test_*' -type f -perm -u+x |
    grep -vxF -f <(for skip in ${SHUFFLE_SKIP:-}; do echo "$dir/tests/$skip"; done; echo "") |
    while read -r exe; do
      listed=("$dir/tests/$(basename "$exe")"\[*\]_tests.cmake)
      total=$(awk 'FNR == NR { if ($0 == "---") done = 1; if (!done && NF >= 3) { name = $0; sub(/ [^ ]+ [^ ]+$/, "", name);
                               cost[name] = $NF }; next }
                   /^add_test\(\[=\[/ { name = $0; sub(/^add_test\(\[=\[/, "", name); sub(/\]=\].*/, "", name);
                                       total += cost[name] }
                   END { printf "%d\n", total * 1000 }' "$costs" "${listed[@]}" 2>/dev/null || echo 0)
      # An executable of SHUFFLE_SHARDS runs as that many processes, each a shuffled share of its tests: the
      # recorded scenarios play the game for minutes each, and one process of them all outlasted the others.
      shards=$(for entry in ${SHUFFLE_SHARDS-test_Scenarios:3}; do
                 if [ "${entry%%:*}" = "$(basename "$exe")" ]; then echo "${entry#*:}"; fi; done)
      if [ -n "$shards" ]; then
        for ((shard = 0; shard < shards; ++shard)); do echo "$((total / shards)) $exe#$shard/$shards"; done
      else
        echo "$total $exe"
      fi
    done | sort -k1,1nr -k2 | cut -d' ' -f2- |
    (cd "$dir" && xargs -P "$JOBS" -I{} sh -c \
      'exe=${1%%#*} shard=
       name=$(basename "$exe")
       case $1 in *#*) shard=${1#*#} name=$name.${shard%/*} ;; esac
       run() { env ${shard:+GTEST_SHARD_INDEX=${shard%/*} GTEST_TOTAL_SHARDS=${shard#*/}} timeout -s KILL 900 "$exe" \
                 --gtest_shuffle --gtest_random_seed="$3" --gtest_brief=1 >"$2/$name.log" 2>&1; }
       # The first attempt'"'"'s log is kept beside the second'"'"'s, so that a failure that does not repeat can still be read.
       run "$@" || { [ "$4" = 2 ] && mv "$2/$name.log" "$2/$name.first.log" &&
                     echo "shuffle: $name failed with seed $3; once more (its log: shuffle/$name.first.log)" &&
                     tail -n 15 "$2/$name.first.log" && run "$@"; } ||
       { echo "shuffle: $name failed with seed $3"; tail -n 60 "$2/$name.log"; exit 255; }' \
      _ {} "$logs" "$seed" "$attempts")
  echo "shuffle: every test executable passed in a shuffled order ($((SECONDS - shuffled)) s; bootstrap and build $built s)"
fi
