#!/usr/bin/env bash
# Times a whole run of sortbench with plots on and no display, and sets it
# beside the least time such a run can take: the sum of its pauses (the same
# in every run, counted on a virtual clock by sortbench_pause_total) plus its
# thirteen timed phases (the times that the run prints).
#
#   bench/pacing.sh BUILD_DIR      a Release build with SORTBENCH_BUILD_BENCH=ON
set -euo pipefail
build="$(cd "${1:?usage: bench/pacing.sh BUILD_DIR}" && pwd)"
program="$build/driver/sortbench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build/bench/sortbench_pause_total" >"$work/pauses"
pauses_ms="$(awk 'NR == 1 { print $1 }' "$work/pauses")"
sleeps="$(awk 'NR > 1 { n += $1 } END { print n }' "$work/pauses")"
# The run prints its times on standard output only without a display; with
# standard input at /dev/null its final wait for a key ends at once.
limit_s=$(( pauses_ms / 1000 + 120 ))
start_ns="$(date +%s%N)"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY timeout "$limit_s" \
  /usr/bin/time -v -o "$work/time" "$program" </dev/null >"$work/stdout" 2>"$work/stderr" \
  || status=$?
end_ns="$(date +%s%N)"
if [ "$status" -ne 0 ]; then
  echo "pacing: sortbench ended with status $status (124: still running after ${limit_s} s)" >&2
  cat "$work/stderr" >&2
  exit 1
fi

timed_s="$(awk '/Elaps:/ { s += $2; n++ } END { if (n != 13) exit 1; printf "%.3f", s }' \
  "$work/stdout")" || { echo "pacing: the run did not print 13 times" >&2; exit 1; }
peak_kib="$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time")"
awk -v wall_ns="$((end_ns - start_ns))" -v pauses_ms="$pauses_ms" -v timed_s="$timed_s" \
    -v sleeps="$sleeps" -v peak_kib="$peak_kib" 'BEGIN {
  wall = wall_ns / 1e9; pauses = pauses_ms / 1000; least = pauses + timed_s
  printf "pacing: whole run with plots, no display\n"
  printf "  pauses        %8.3f s  (%d sleeps)\n", pauses, sleeps
  printf "  timed phases  %8.3f s  (the 13 printed times)\n", timed_s
  printf "  least time    %8.3f s\n", least
  printf "  wall time     %8.3f s  (start to exit)\n", wall
  printf "  over          %8.3f s  = %.2f %% of the least time, %.0f us a sleep\n",
         wall - least, 100 * (wall - least) / least, 1e6 * (wall - least) / sleeps
  printf "  peak memory   %8.1f MiB resident\n", peak_kib / 1024
}'
