#!/usr/bin/env bash
# Records the game's scenarios again (tests/Scenarios/<name>.scenario) after a deliberate change of the game:
# each is played from its input lines by the game as built, its recording (<name>.rec.gz, <name>.rec.sync) is
# replaced and its frame hashes rewritten, and then it is played back and checked as the test suite does.
#   scripts/record-scenario.sh [build-dir] [name ...]     (default build/, every scenario)
# Look at what changed (git diff tests/Scenarios) before committing it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build
if [ $# -gt 0 ] && [ -d "$1" ]; then
  dir=$(cd "$1" && pwd)
  shift
fi
cmake --build "$dir" --target skarnhold test_Scenarios
filter='Recorded/Scenarios.*'
if [ $# -gt 0 ]; then
  filter=$(printf 'Recorded/Scenarios.*/%s:' "$@")
fi
cd "$dir"
SKARNHOLD_SCENARIO_RECORD=1 SKARNHOLD_BUILD_DIR="$dir" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null \
  "$dir/tests/test_Scenarios" --gtest_filter="$filter"
