#!/usr/bin/env bash
# Runs the frame benchmark and its LÖVE peer (bench/peers/frame) on this machine, one after the other, and
# prints each frame time per instance and the ratio runner / peer (below 1: the runner is faster), with the
# runner's ratio to its plain loop beside it.
#   bench/peers/frame-peer.sh [build-dir]     (default: build; the peer needs the Debian package `love`,
#                                              installed by scripts/bootstrap.sh --bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$root/build}
bench="$dir/bench/bench_FrameBench"
[ -x "$bench" ] || { echo "frame-peer: $bench is not built" >&2; exit 1; }
command -v love >/dev/null || { echo "frame-peer: love is not installed (scripts/bootstrap.sh --bench)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
"$bench" --benchmark_repetitions=5 --benchmark_min_time=0.5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$out/runner.json" --benchmark_out_format=json >/dev/null 2>&1
timeout -s KILL 300 love "$root/bench/peers/frame" >"$out/peer.txt" 2>/dev/null

python3 - "$out/runner.json" "$out/peer.txt" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
def median(name):
    for r in runs:
        if r["name"] == name + "_median":
            scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[r["time_unit"]]
            return r["real_time"] * scale, r["cpu_time"] * scale
    raise SystemExit("frame-peer: no result for " + name)
peer = {}
for line in open(sys.argv[2]):
    parts = line.split()
    if len(parts) >= 3 and parts[0] == "frame":
        peer[int(parts[1])] = float(parts[2])
print("frame of N instances, one Step each (median of 5; microseconds per frame)")
print("%8s %12s %12s %12s %14s %14s" % ("N", "runner", "peer", "plain", "runner/peer", "runner/plain"))
for n in (1000, 10000):
    if n not in peer:
        raise SystemExit("frame-peer: the peer printed nothing for %d" % n)
    ours, _ = median("FrameOfARoom/%d" % n)
    plain, _ = median("PlainOfARoom/%d" % n)
    print("%8d %12.1f %12.1f %12.2f %14.2f %14.1f" % (n, ours, peer[n], plain, ours / peer[n], ours / plain))
PY
