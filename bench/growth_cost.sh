#!/usr/bin/env bash
# What a default --growth run costs and where its time goes: one whole run,
# timed by time(1), against the sum of its timed blocks (5 a point, from its
# JSON). The rest is the search for each point's block size, the inputs made
# before each block, the check of every result, and the counting sort of
# each point. Prints the load average before and after: on a shared machine
# the wall time is partly waiting for a turn on a processor.
#
#   bench/growth_cost.sh BUILD_DIR [ARGS...]    a Release build; ARGS go to sortbench
#   GROWTH_JSON=FILE bench/growth_cost.sh ...    keeps the run's JSON in FILE
set -euo pipefail
build="$(cd "${1:?usage: bench/growth_cost.sh BUILD_DIR [ARGS...]}" && pwd)"
shift
program="$build/driver/sortbench"
work="$(mktemp -d -p "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")"
trap 'rm -rf "$work"' EXIT

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
timeout 1800 /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
  "$program" --growth --export-json "$work/growth.json" "$@" </dev/null >"$work/table" 2>/dev/null
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
cat "$work/table"
[ -z "${GROWTH_JSON:-}" ] || cp "$work/growth.json" "$GROWTH_JSON"
python3 - "$work/growth.json" "$work/time" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
wall, user, system, rss_kib = map(float, open(sys.argv[2]).read().split()[-4:])
print(f"whole run: {wall:.1f} s wall, {user + system:.1f} s CPU, {rss_kib / 1024:.0f} MiB at most")
total_timed = 0
for r in doc["routines"]:
    timed = sum(sum(p["block_s"]) * p["sorts_per_block"] for p in r["points"])
    total_timed += timed
    last = r["points"][-1]["n"] if r["points"] else "-"
    print(f"  {r['label']:<15} timed blocks {timed:6.2f} s, up to n = {last}")
print(f"timed blocks: {total_timed:.1f} s ({100 * total_timed / wall:.0f} % of the wall time); "
      f"the rest: {wall - total_timed:.1f} s")
PY
