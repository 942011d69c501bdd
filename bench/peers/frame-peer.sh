#!/usr/bin/env bash
# Runs the frame benchmark and its LÖVE peer (bench/peers/frame) side by side on this machine: rounds that
# run one repetition of each in turn, so that a change in the machine's load falls on both sides alike. Prints
# the median of the rounds of each side, per frame and per instance, and the ratio runner / peer (below 1: the
# runner is faster), with the runner's ratio to its plain loop beside it.
#   bench/peers/frame-peer.sh [build-dir] [rounds]   (defaults: build, 7; the peer needs the Debian package
#                                                      `love`, installed by scripts/bootstrap.sh --bench)
# Pin it to a quiet pair of cores for steadier figures: taskset -c 6,7 bench/peers/frame-peer.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$root/build}
rounds=${2:-7}
bench="$dir/bench/bench_FrameBench"
[ -x "$bench" ] || { echo "frame-peer: $bench is not built" >&2; exit 1; }
command -v love >/dev/null || { echo "frame-peer: love is not installed (scripts/bootstrap.sh --bench)" >&2; exit 1; }

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
for ((r = 0; r < rounds; ++r)); do
  "$bench" --benchmark_min_time=0.5 --benchmark_out="$out/runner$r.json" --benchmark_out_format=json \
    >/dev/null 2>&1
  PEER_SECONDS=0.5 timeout -s KILL 300 love "$root/bench/peers/frame" >"$out/peer$r.txt" 2>/dev/null
done

python3 - "$out" "$rounds" <<'PY'
import json, statistics, sys
out, rounds = sys.argv[1], int(sys.argv[2])
runner, peer = {}, {}
for r in range(rounds):
    for run in json.load(open("%s/runner%d.json" % (out, r)))["benchmarks"]:
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[run["time_unit"]]
        runner.setdefault(run["name"], []).append(run["real_time"] * scale)
    for line in open("%s/peer%d.txt" % (out, r)):
        parts = line.split()
        if len(parts) >= 3 and parts[0] == "frame":
            peer.setdefault(int(parts[1]), []).append(float(parts[2]))
def median(table, key):
    if key not in table:
        raise SystemExit("frame-peer: no result for %s" % key)
    return statistics.median(table[key])
print("frame of N instances, one Step each (median of %d rounds; microseconds per frame, ns per instance)" % rounds)
print("%8s %10s %10s %10s %10s %10s %12s %12s" %
      ("N", "runner", "peer", "plain", "runner/i", "peer/i", "runner/peer", "runner/plain"))
for n in (1000, 10000):
    ours = median(runner, "FrameOfARoom/%d" % n)
    plain = median(runner, "PlainOfARoom/%d" % n)
    theirs = median(peer, n)
    print("%8d %10.1f %10.1f %10.2f %10.2f %10.2f %12.2f %12.1f" %
          (n, ours, theirs, plain, ours * 1e3 / n, theirs * 1e3 / n, ours / theirs, ours / plain))
PY
