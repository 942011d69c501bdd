#!/usr/bin/env bash
# Installs what is missing, builds, and runs the game. Extra arguments go to the game
# (for example -headless to run without a window).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/bootstrap.sh"
bash "$root/scripts/build.sh" "$root/build" >/dev/null
exec "$root/build/skarnhold" "$@"
