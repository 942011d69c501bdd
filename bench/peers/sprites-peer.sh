#!/usr/bin/env bash
# Runs the sprite benchmark and its LÖVE peer (bench/peers/sprites) on this machine, one after the other, and
# prints the time of a frame of 10,000 rotated sprites for each, sprites per second, and the ratio peer / runner
# (above 1: the runner draws more sprites a second), with the runner's ratio to its plain OpenGL loop beside it.
#   bench/peers/sprites-peer.sh [build-dir]     (default: build; the peer needs the Debian package `love`)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$root/build}
bench="$dir/bench/bench_SpriteDraw"
[ -x "$bench" ] || { echo "sprites-peer: $bench is not built" >&2; exit 1; }
command -v love >/dev/null || { echo "sprites-peer: love is not installed" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
"$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_out="$out/runner.json" \
  --benchmark_out_format=json >/dev/null 2>&1
timeout -s KILL 300 love "$root/bench/peers/sprites" >"$out/peer.txt" 2>/dev/null

python3 - "$out/runner.json" "$out/peer.txt" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    for r in runs:
        if r["name"] == name + "_median":
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[r["time_unit"]]
            return r["real_time"] * scale
    raise SystemExit("sprites-peer: no result for " + name)
peer = None
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) == 2 and parts[0] == "frame":
        peer = float(parts[1])
if peer is None:
    raise SystemExit("sprites-peer: the peer printed nothing")
ours, plain = median("Runner/10000sprites/iterations:200"), median("Baseline/10000sprites/iterations:200")
print("10,000 rotated sprites a frame (median of 5; milliseconds per frame, sprites per second)")
print("%12s %12s %12s %16s %16s %14s" % ("runner", "peer", "plain", "runner sprites/s", "peer sprites/s", "peer/runner"))
print("%12.2f %12.2f %12.2f %16.0f %16.0f %14.2f" % (ours, peer, plain, 1e7 / ours, 1e7 / peer, peer / ours))
print("runner / plain OpenGL loop: %.2f" % (ours / plain))
PY
