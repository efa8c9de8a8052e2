#!/usr/bin/env bash
# Whether a comparison can be trusted on a busy machine, measured:
#
#   A/A --against   the program against a copy of itself while a load that
#                   changes (every processor busy for 3 s, then idle for 3 s)
#                   runs for the whole comparison: how many of the 13 entries
#                   are called faster or slower (none should be).
#   A/A --compare   a run saved at light load, then the same program with
#                   --compare under the changing load: faster/slower calls and
#                   "not comparable" verdicts.
#   A/B --against   a build whose exchange sorts (entries 1, 2 and 10) are
#                   compiled without optimisation against the normal build, at
#                   light load: those three should be slower, the ten others
#                   no clear change; the median half-width of the unchanged
#                   entries' intervals is the smallest change the rounds see
#                   beyond the threshold.
#   cost            each --against's wall time against 2 x R x one child run.
#
#   bench/comparisons.sh BUILD_DIR [AA_COUNT [COMPARE_COUNT [AB_COUNT]]]
#                   BUILD_DIR a Release build; the counts default to 20, 5, 10;
#                   a count of 0 leaves its part out
set -euo pipefail
build="$(cd "${1:?usage: bench/comparisons.sh BUILD_DIR [AA [COMPARE [AB]]]}" && pwd)"
aa_count="${2:-20}"
compare_count="${3:-5}"
ab_count="${4:-10}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
program="$build/driver/sortbench"
work="$(mktemp -d)"
load_group=""
stop_load() {
  if [ -n "$load_group" ]; then
    kill -- "-$load_group" 2>/dev/null || true
    wait "$load_group" 2>/dev/null || true
    load_group=""
  fi
}
trap 'stop_load; rm -rf "$work"' EXIT

# The changing load, in a process group of its own so that it stops as one.
start_load() {
  setsid bash -c '
    cores=$(nproc)
    while :; do
      for _ in $(seq "$cores"); do timeout 3 sh -c "while :; do :; done" & done
      wait
      sleep 3
    done' &
  load_group=$!
}

# verdicts FILE.json: "FASTER SLOWER NOT_COMPARABLE" of a comparison export,
# then the verdict of each entry, in order.
verdicts() {
  python3 - "$1" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
entries = doc["comparison"]["entries"] if "comparison" in doc else doc["entries"]
v = [e["verdict"] for e in entries]
print(v.count("faster"), v.count("slower"), v.count("not comparable"), *[w.replace(" ", "_") for w in v])
PY
}

load() { cut -d' ' -f1 /proc/loadavg; }

echo "comparisons: $(nproc) processors, $(date -u +%FT%TZ), load $(load)"

cp "$program" "$work/sortbench-copy"

# The cost: one --against with the defaults against 2 x R = 20 child runs,
# each -g --runs 5 timed alone just before (the median of three).
seconds() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }'; }
singles=()
for _ in 1 2 3; do
  start=$(date +%s.%N)
  SDL_VIDEODRIVER=dummy "$program" -g --runs 5 </dev/null >/dev/null 2>&1
  singles+=("$(seconds "$start")")
done
one_run=$(printf '%s\n' "${singles[@]}" | sort -n | sed -n 2p)
start=$(date +%s.%N)
"$program" --against "$work/sortbench-copy" </dev/null >/dev/null 2>&1
whole=$(seconds "$start")
echo "cost: one -g --runs 5 run ${singles[*]} s (median $one_run); --against with the defaults" \
  "$whole s = $(awk -v w="$whole" -v o="$one_run" 'BEGIN { printf "%.3f", w / (20 * o) }') x 2R runs;" \
  "load $(load)"

if [ "$aa_count" -gt 0 ]; then
echo "A/A --against a copy, under the changing load ($aa_count comparisons):"
start_load
aa_clean=0
for i in $(seq "$aa_count"); do
  start=$(date +%s.%N)
  "$program" --against "$work/sortbench-copy" --export-json "$work/aa.json" </dev/null \
    >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  took=$(seconds "$start")
  read -r faster slower _ rest < <(verdicts "$work/aa.json")
  [ $((faster + slower)) -eq 0 ] && aa_clean=$((aa_clean + 1))
  echo "  $i: faster $faster, slower $slower; $took s; load $(load)"
done
stop_load
echo "  no faster/slower verdict in $aa_clean of $aa_count"
fi

if [ "$compare_count" -gt 0 ]; then
echo "A/A --compare with a run saved at light load, then under the changing load ($compare_count):"
SDL_VIDEODRIVER=dummy "$program" -g --runs 20 --export-json "$work/quiet.json" </dev/null \
  >/dev/null 2>&1
start_load
sleep 20  # the load average must see the load
for i in $(seq "$compare_count"); do
  SDL_VIDEODRIVER=dummy "$program" -g --runs 20 --compare "$work/quiet.json" \
    --export-json "$work/loaded.json" </dev/null >"$work/out" 2>&1
  read -r faster slower not_comparable _ < <(verdicts "$work/loaded.json")
  echo "  $i: faster $faster, slower $slower, not comparable $not_comparable; load $(load):" \
    "$(grep -o 'Not comparable: .*' "$work/out" | head -1)"
done
stop_load
fi

[ "$ab_count" -gt 0 ] || exit 0
echo "A/B: exchange sorts without optimisation against the normal build, light load ($ab_count):"
git -C "$source_dir" archive HEAD | tar -x -C "$work" --one-top-level=slow-source
sed -i '1i #pragma GCC optimize("O0")' "$work/slow-source/sorts/exchange_sorts.cpp"
cmake -S "$work/slow-source" -B "$work/slow-build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/slow-build" --parallel 3 --target sortbench >/dev/null
ab_right=0
ab_others_clear=0
half_widths=()
for i in $(seq "$ab_count"); do
  "$work/slow-build/driver/sortbench" --against "$program" --export-json "$work/ab.json" \
    </dev/null >/dev/null 2>"$work/err" || { cat "$work/err"; exit 1; }
  read -r faster slower _ rest < <(verdicts "$work/ab.json")
  read -r -a each <<<"$rest"
  changed_right=1
  others=0
  for k in $(seq 0 12); do
    case $k in
      0 | 1 | 9) [ "${each[$k]}" = slower ] || changed_right=0 ;;
      *) [ "${each[$k]}" = no_clear_change ] && others=$((others + 1)) ;;
    esac
  done
  [ "$changed_right" -eq 1 ] && ab_right=$((ab_right + 1))
  [ "$others" -eq 10 ] && ab_others_clear=$((ab_others_clear + 1))
  widths=$(python3 - "$work/ab.json" <<'PY'
import json, statistics, sys
doc = json.load(open(sys.argv[1]))
w = [(e["interval_percent"][1] - e["interval_percent"][0]) / 2
     for k, e in enumerate(doc["entries"]) if k not in (0, 1, 9) and e["interval_percent"]]
changes = " ".join(f"{e['label']} {e['change_percent']:+.0f} %" for k, e in enumerate(doc["entries"]) if k in (0, 1, 9))
print(f"{statistics.median(w):.2f}", changes)
PY
)
  half_widths+=("${widths%% *}")
  echo "  $i: entries 1, 2, 10 all slower: $changed_right (${widths#* }); others no clear change:" \
    "$others of 10; median half-width $(echo "$widths" | cut -d' ' -f1) %; load $(load)"
done
echo "  1, 2 and 10 slower in $ab_right of $ab_count; the ten others no clear change in" \
  "$ab_others_clear of $ab_count; half-widths ${half_widths[*]} %"
