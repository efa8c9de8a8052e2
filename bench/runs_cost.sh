#!/usr/bin/env bash
# What --runs costs outside the timed phases: whole "-g" runs with --runs 1
# and --runs 100, each exporting its samples as JSON, interleaved three times.
# A run's time less the sum of its samples is its time outside the timed
# phases, in wall time and in processor time (user + system, as time(1)
# counts it, in steps of 10 ms); the difference between the two kinds of run,
# over 13 x 99 samples, is what one more sample costs outside its two clock
# readings: the thread clock's readings, the loop's step, and its share of
# the statistics and the exports at the end. On a loaded machine the wall
# figure is mostly waiting for a turn on the processor; the CPU figure is the
# program's own work.
#
#   bench/runs_cost.sh BUILD_DIR      a Release build
set -euo pipefail
build="$(cd "${1:?usage: bench/runs_cost.sh BUILD_DIR}" && pwd)"
program="$build/driver/sortbench"
# In memory where there is such a folder: the export's fsync must not time
# the disk.
work="$(mktemp -d -p "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")"
trap 'rm -rf "$work"' EXIT

# run N: prints "WALL TIMED_WALL CPU TIMED_CPU LOAD" in seconds for one run.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 1800 /usr/bin/time -f '%e %U %S' -o "$work/time" \
    "$program" -g --runs "$1" --export-json "$work/times.json" </dev/null >/dev/null 2>&1
  python3 - "$work/times.json" "$work/time" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
wall, user, system = map(float, open(sys.argv[2]).read().split()[-3:])
timed_wall = sum(sum(e["wall_s"]) for e in doc["entries"])
timed_cpu = sum(sum(e["cpu_s"]) for e in doc["entries"])
print(f"{wall:.2f} {timed_wall:.3f} {user + system:.2f} {timed_cpu:.3f} "
      f"{doc['context']['load_average_start'][0]:.2f}")
PY
}

echo "runs_cost: whole -g runs; outside = the run less its timed phases (s)"
printf '  %-5s %9s %9s %9s %9s %9s %9s %6s\n' runs wall timed outside cpu timed outside load
rounds=()
for round in 1 2 3; do
  line=""
  for runs in 1 100; do
    read -r wall timed_wall cpu timed_cpu load < <(run "$runs")
    outside_wall=$(awk -v a="$wall" -v b="$timed_wall" 'BEGIN { printf "%.3f", a - b }')
    outside_cpu=$(awk -v a="$cpu" -v b="$timed_cpu" 'BEGIN { printf "%.3f", a - b }')
    printf '  %-5s %9s %9s %9s %9s %9s %9s %6s\n' "$runs" "$wall" "$timed_wall" "$outside_wall" \
      "$cpu" "$timed_cpu" "$outside_cpu" "$load"
    line="$line $outside_wall $outside_cpu"
  done
  rounds+=("$line")
done
# Per extra sample, each round: wall and CPU, in microseconds; then the
# median of the three rounds through sort(1), which every awk lacks.
per_round=$(for line in "${rounds[@]}"; do
  echo "$line" | awk '{ printf "%.0f %.0f\n", ($3 - $1) / (13 * 99) * 1e6, ($4 - $2) / (13 * 99) * 1e6 }'
done)
middle() { cut -d' ' -f"$1" <<<"$per_round" | sort -n | sed -n 2p; }
range() { cut -d' ' -f"$1" <<<"$per_round" | sort -n | sed -n '1p;3p' | paste -sd' ' | sed 's/ / to /'; }
echo "  per extra sample outside its timed phase: $(middle 1) us of wall time ($(range 1))," \
  "$(middle 2) us of CPU time ($(range 2)); medians of 3 rounds"
