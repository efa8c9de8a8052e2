#!/usr/bin/env bash
# What Debian's build flags (SORTBENCH_DEBIAN_FLAGS, the package's build) cost
# the timed entries: the routines beside their plain loops on shuffled input
# (CPU time), and the times that `sortbench -g` prints (wall-clock), from a
# build with the project's flags alone and one with Debian's, run in turns,
# each figure the least of all its runs.
#
#   bench/debian_flags.sh PLAIN_BUILD DEBIAN_BUILD [ROUNDS]   (default 6 rounds)
#
# Both are Release builds with SORTBENCH_BUILD_BENCH=ON.
set -euo pipefail
usage="usage: bench/debian_flags.sh PLAIN_BUILD DEBIAN_BUILD [ROUNDS]"
plain="$(cd "${1:?$usage}" && pwd)"
debian="$(cd "${2:?$usage}" && pwd)"
rounds="${3:-6}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The routines' table rows: number, routine, µs, plain loop µs.
routines() {
  "$1/bench/sortbench_bench" --benchmark_filter='^(Routine|PlainLoop)/[A-Za-z0-9_]+/shuffled$' \
    --benchmark_repetitions=3 --benchmark_min_time=0.05 \
    --benchmark_enable_random_interleaving=true >"$work/bench.out"
  # "| 7 | QuickSort | 21.0 (1.12) | 45.7 | 18.8 | ...".
  awk -F'|' '$2 ~ /^ *[0-9]+ *$/ {
      split($4, routine, " "); gsub(/ /, "", $3); gsub(/ /, "", $6)
      print "bench", $2 + 0, $3, routine[1], ($6 == "—" ? "-" : $6) }' "$work/bench.out"
}

# The times that one run of the program prints. They are wall-clock times,
# which other work on the machine stretches far more than the benchmarks' CPU
# times, so each round runs the program five times on each side, in turns.
entries() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1/driver/sortbench" -g \
    </dev/null 2>/dev/null | awk '/Elaps:/ { print "entry", ++n, $2 }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$rounds"); do
  # Turns swap every round, so that neither build always runs first.
  if [ $((round % 2)) -eq 1 ]; then order="plain debian"; else order="debian plain"; fi
  for what in routines entries entries entries entries entries; do
    for side in $order; do
      if [ "$side" = plain ]; then build=$plain; else build=$debian; fi
      "$what" "$build" | sed "s/^/$side /" >>"$work/figures"
    done
  done
  echo "round $round of $rounds done, load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

awk '
  function least(key, value) { if (!(key in low) || value + 0 < low[key] + 0) low[key] = value }
  $2 == "bench" { name[$3] = $4; least($1 " routine " $3, $5); if ($6 != "-") least($1 " loop " $3, $6) }
  $2 == "entry" { least($1 " entry " $3, $4) }
  function ratio(a, b) { return (b + 0 > 0) ? sprintf("%.3f", a / b) : "" }
  END {
    print ""
    print "| # | routine | µs, project flags | µs, Debian flags | Debian / project | over plain loop, project | over plain loop, Debian | printed s, project | printed s, Debian | Debian / project |"
    print "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|"
    for (i = 1; i <= 13; i++) {
      p = low["plain routine " i]; d = low["debian routine " i]
      pl = low["plain loop " i]; dl = low["debian loop " i]
      pe = low["plain entry " i]; de = low["debian entry " i]
      printf "| %d | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", i, name[i], p, d, ratio(d, p),
             ratio(p, pl), ratio(d, dl), pe, de, ratio(de, pe)
    }
  }' "$work/figures"
