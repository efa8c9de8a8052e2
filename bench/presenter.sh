#!/usr/bin/env bash
# The window's cost under a virtual display (Xvfb): the CPU share of the
# window's thread on an unchanged screen and during 1 ms and 10 ms plots
# (sortbench_presenter_load), then sortbench itself, with its window, in its
# final wait: its CPU share there and its peak memory.
#
#   bench/presenter.sh BUILD_DIR [SECONDS]    a Release build with
#                                             SORTBENCH_BUILD_BENCH=ON; 10 s
set -euo pipefail
build="$(cd "${1:?usage: bench/presenter.sh BUILD_DIR [SECONDS]}" && pwd)"
seconds="${2:-10}"
work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "presenter: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
unset WAYLAND_DISPLAY

"$build/bench/sortbench_presenter_load" "$seconds"

# CPU seconds that a process has used, from /proc (clock ticks).
cpu_s() { awk -v hz="$(getconf CLK_TCK)" '{ print ($14 + $15) / hz }' "/proc/$1/stat"; }

# sortbench -g reaches its final wait within seconds, and from then on its
# screen does not change. With a window it prints nothing on standard output,
# so the wait shows as the process no longer using the CPU.
"$build/driver/sortbench" -g >"$work/stdout" 2>"$work/stderr" &
program_pid=$!
previous="$(cpu_s "$program_pid")"
for _ in $(seq 120); do
  sleep 1
  now="$(cpu_s "$program_pid")"
  awk -v a="$previous" -v b="$now" 'BEGIN { exit !(b - a < 0.05) }' && break
  previous="$now"
done
start_cpu="$(cpu_s "$program_pid")"
start_ns="$(date +%s%N)"
sleep "$seconds"
end_cpu="$(cpu_s "$program_pid")"
end_ns="$(date +%s%N)"
peak_kib="$(awk '/VmHWM/ { print $2 }' "/proc/$program_pid/status")"
awk -v cpu="$(awk -v a="$start_cpu" -v b="$end_cpu" 'BEGIN { print b - a }')" \
    -v wall_ns="$((end_ns - start_ns))" -v peak_kib="$peak_kib" 'BEGIN {
  printf "sortbench -g in its final wait, window open: %.2f %% of a core over %.1f s; ", \
         100 * cpu / (wall_ns / 1e9), wall_ns / 1e9
  printf "peak memory %.1f MiB resident\n", peak_kib / 1024
}'
