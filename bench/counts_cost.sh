#!/usr/bin/env bash
# What --counts costs: whole "-g" runs with and without it, interleaved three
# times. The difference of the two is the counting pass of all 13 entries
# (each 500 sorts by the counting build, outside the timed phases); beside it,
# the sum of the Elaps lines, one timed sample of every entry.
#
#   bench/counts_cost.sh BUILD_DIR [INPUT]      a Release build; INPUT for --input
set -euo pipefail
build="$(cd "${1:?usage: bench/counts_cost.sh BUILD_DIR [INPUT]}" && pwd)"
input="${2:-random}"
program="$build/driver/sortbench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run ARGS...: prints "WALL CPU ELAPS_SUM" in seconds.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 1800 /usr/bin/time -f '%e %U %S' -o "$work/time" \
    "$program" -g --input "$input" "$@" </dev/null >"$work/out" 2>/dev/null
  local elaps
  elaps=$(awk '/Elaps:/ { sum += $2 } END { printf "%.4f", sum }' "$work/out")
  awk -v e="$elaps" '{ printf "%.2f %.2f %s\n", $1, $2 + $3, e }' "$work/time"
}

echo "counts_cost: whole -g runs on the input $input, with and without --counts (s)"
printf '  %-9s %7s %7s %9s\n' run wall cpu "sum Elaps"
costs=()
for _ in 1 2 3; do
  read -r wall cpu elaps < <(run)
  printf '  %-9s %7s %7s %9s\n' plain "$wall" "$cpu" "$elaps"
  read -r cwall ccpu celaps < <(run --counts)
  printf '  %-9s %7s %7s %9s\n' --counts "$cwall" "$ccpu" "$celaps"
  costs+=("$(awk -v a="$cpu" -v b="$ccpu" -v e="$elaps" -v f="$celaps" \
    'BEGIN { printf "%.2f %.2f", b - a, (b - a) / ((e + f) / 2) }')")
done
middle() { printf '%s\n' "${costs[@]}" | cut -d' ' -f"$1" | sort -n | sed -n 2p; }
echo "  the counting pass: $(middle 1) s of CPU time a run, $(middle 2) times one sample" \
  "of every entry (medians of 3 rounds; load $(cut -d' ' -f1 /proc/loadavg))"
