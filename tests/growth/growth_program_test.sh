#!/usr/bin/env bash
# sortbench --growth through the real program.
#
#   growth_program_test.sh SORTBENCH CHECKER SCHEMA WORK
#     A short run with every output: the table on stdout, the files read back
#     by real readers (check_growth.py), the chart drawn by librsvg and
#     Chromium; a bad --sizes answered at once; Ctrl-C in the middle of a
#     run leaves no file behind.
#
# Every command runs under timeout; nothing is decided by how long it took.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

program=$1 checker=$2 schema=$3 work=$4
rm -rf "$work"
mkdir -p "$work/out"
o=$work/out

status=0
timeout 300 "$program" --growth --sizes 1024,16,256,64 --budget 0.0005 --export-json "$o/g.json" \
  --export-csv "$o/g.csv" --chart "$o/g.svg" </dev/null >"$work/run.out" 2>"$work/run.err" || status=$?
[ "$status" -eq 0 ] || fail "the run ended with status $status: $(cat "$work/run.err")"
grep -q '^How the cost grows: random input, 4 sizes from 16 to 1024' "$work/run.out" ||
  fail "no table: $(cat "$work/run.out")"
[ "$(grep -cE '^ ?[0-9]+  ' "$work/run.out")" -eq 12 ] || fail "not a row per routine: $(cat "$work/run.out")"
grep -q '^ 7  Quick Sort ' "$work/run.out" || fail "no Quick Sort row"
if grep -q NX_QSort "$work/run.out"; then fail "a row for the entry without a routine"; fi
[ -z "$(find "$o" -name '.*' -type f)" ] || fail "a temporary file was left: $(ls -A "$o")"
timeout 120 python3 "$checker" exports "$o/g.json" "$o/g.csv" "$schema"
timeout 300 python3 "$checker" chart "$o/g.svg" "$o/g.json" "$work/chart"

# A mistake in the sizes is told before anything runs.
status=0
timeout 60 "$program" --growth --sizes 16,1,64 --export-json "$o/bad.json" \
  </dev/null >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" -eq 2 ] && [ ! -s "$work/bad.out" ] && [ ! -e "$o/bad.json" ] ||
  fail "a bad size: status $status, stdout $(cat "$work/bad.out")"
[ "$(head -n 1 "$work/bad.err")" = "sortbench: --sizes: 1 is outside 2 to 1048576" ] ||
  fail "a bad size: $(head -n 1 "$work/bad.err")"

# Ctrl-C while it measures: the process ends by the signal, with no output
# file and no temporary file left.
mkdir "$o/interrupted"
timeout 300 "$program" --growth --sizes 64,262144 --export-json "$o/interrupted/g.json" \
  --chart "$o/interrupted/g.svg" </dev/null >"$work/int.out" 2>"$work/int.err" &
pid=$!
# Bubble Sort's one sort of 262144 elements lasts minutes: the signal
# comes in the middle of it.
for _ in $(seq 1 600); do
  grep -q 'growth of Bubble Sort' "$work/int.err" && break
  sleep 0.1
done
grep -q 'growth of Bubble Sort' "$work/int.err" || fail "the run never started: $(cat "$work/int.err")"
sleep 1
kill -INT "$pid"
status=0
wait "$pid" || status=$?
[ "$status" -eq 130 ] || fail "after Ctrl-C: status $status, not 130: $(cat "$work/int.err")"
[ -z "$(ls -A "$o/interrupted")" ] || fail "after Ctrl-C: left $(ls -A "$o/interrupted")"
echo "growth exports, chart, bad sizes and Ctrl-C: ok"
