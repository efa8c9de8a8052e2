#!/usr/bin/env bash
# What --runs costs outside the timed phases: whole "-g" runs with --runs 1
# and --runs 100, each exporting its samples as JSON, interleaved three times.
# A run's wall time less the sum of its samples is its time outside the timed
# phases; the difference between the two kinds, over 13 x 99 samples, is the
# cost of one more sample outside its two clock readings (the thread clock's
# readings, the bookkeeping, and the statistics and exports at the end).
#
#   bench/runs_cost.sh BUILD_DIR      a Release build
set -euo pipefail
build="$(cd "${1:?usage: bench/runs_cost.sh BUILD_DIR}" && pwd)"
program="$build/driver/sortbench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run N: prints "WALL_S SAMPLES_S LOAD" for one run with --runs N.
run() {
  local start end
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 1800 "$program" -g --runs "$1" \
    --export-json "$work/times.json" </dev/null >/dev/null 2>&1
  end=$(date +%s%N)
  python3 - "$work/times.json" "$start" "$end" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
samples = sum(sum(e["wall_s"]) for e in doc["entries"])
wall = (int(sys.argv[3]) - int(sys.argv[2])) / 1e9
print(f"{wall:.4f} {samples:.4f} {doc['context']['load_average_start'][0]:.2f}")
PY
}

echo "runs_cost: whole -g runs, wall time less the timed phases (s)"
printf '  %-5s %10s %10s %10s %6s\n' runs wall timed outside load
declare -a outside_1 outside_100
for round in 1 2 3; do
  for runs in 1 100; do
    read -r wall timed load < <(run "$runs")
    outside=$(awk -v w="$wall" -v t="$timed" 'BEGIN { printf "%.4f", w - t }')
    printf '  %-5s %10s %10s %10s %6s\n' "$runs" "$wall" "$timed" "$outside" "$load"
    if [ "$runs" -eq 1 ]; then outside_1+=("$outside"); else outside_100+=("$outside"); fi
  done
done
# mawk has no sort of its own: the per-round figures go through sort(1).
per_sample=$(for i in "${!outside_1[@]}"; do
  awk -v a="${outside_1[$i]}" -v b="${outside_100[$i]}" 'BEGIN { printf "%.1f\n", (b - a) / (13 * 99) * 1e6 }'
done | sort -n)
read -r -d '' -a sorted <<<"$per_sample" || true
echo "  per extra sample outside its timed phase: ${sorted[1]} us" \
  "(median of 3 rounds; ${sorted[0]} to ${sorted[2]})"
