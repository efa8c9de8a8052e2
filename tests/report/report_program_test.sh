#!/usr/bin/env bash
# sortbench's new command line and reports through the real program.
#
#   report_program_test.sh options SORTBENCH VERSION
#     --help, --version, unknown options and bad values: answered at once,
#     with the right stream and status, and no run.
#   report_program_test.sh exports SORTBENCH CHECKER SCHEMA WORK
#     A run with --runs 3 and every export: the table on stdout, the files
#     read back by real readers (check_reports.py), the chart drawn by
#     librsvg and Chromium.
#   report_program_test.sh failures SORTBENCH WORK
#     Outputs that cannot be written and files that cannot be compared: one
#     line on stderr, a failed status, and nothing left behind.
#
# Every command runs under timeout; nothing is decided by how long it took.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER)

# run NAME ARGS...: the program without a display and without a keyboard,
# so that it ends by itself; sets status, and out and err to its streams.
run() {
  local name=$1
  shift
  out=$work/$name.out err=$work/$name.err status=0
  "${no_display[@]}" timeout 900 "$program" "$@" </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -ne 124 ] || fail "$name: still running after 900 s"
}

# Lines of stderr other than the no-display line and the noise warnings,
# which depend on the machine.
own_errors() { grep -v -e ': no display available' -e '^sortbench: warning: ' "$1" || true; }

options() {
  program=$1 version=$2 work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  run help --help
  [ "$status" -eq 0 ] && [ ! -s "$err" ] && head -n 1 "$out" | grep -q '^usage: sortbench ' ||
    fail "--help: status $status, stdout $(head -n 1 "$out"), stderr $(cat "$err")"
  local option
  for option in --runs --warmup --export-json --export-csv --export-markdown --chart --compare \
    --against --rounds --threshold --help --version; do
    grep -q -- "^  $option" "$out" || fail "--help does not explain $option"
  done
  run version -g --version
  [ "$status" -eq 0 ] && [ ! -s "$err" ] && [ "$(cat "$out")" = "sortbench $version" ] ||
    fail "--version: status $status, stdout '$(cat "$out")'"
  # name | arguments | the message
  local cases=(
    "unknown|--bogus|unknown option \"--bogus\" (see --help)"
    "--g|--g|unknown option \"--g\" (see --help)"
    "unknown after -g|-g --sound-of-silence|unknown option \"--sound-of-silence\" (see --help)"
    "runs 0|--runs 0|--runs takes a whole number from 1 to 1000, not \"0\""
    "runs 1001|--runs=1001|--runs takes a whole number from 1 to 1000, not \"1001\""
    "runs x|-g --runs x|--runs takes a whole number from 1 to 1000, not \"x\""
    "runs missing|-g --runs|--runs needs a number (see --help)"
    "file missing|--export-json|--export-json needs a FILE (see --help)"
    "chart not svg|--chart times.png|--chart writes an SVG picture: its FILE must end in .svg, not \"times.png\""
  )
  local entry name args message
  for entry in "${cases[@]}"; do
    IFS='|' read -r name args message <<<"$entry"
    # shellcheck disable=SC2086
    run usage $args
    [ "$status" -eq 2 ] || fail "$name: status $status, not 2"
    [ ! -s "$out" ] || fail "$name: wrote to stdout"
    [ "$(head -n 1 "$err")" = "sortbench: $message" ] || fail "$name: stderr begins $(head -n 1 "$err")"
    sed -n 2p "$err" | grep -q '^usage: sortbench ' || fail "$name: no usage after the message"
    echo "usage error, $name: ok"
  done
}

# check_failure NAME PATTERN FILE ARGS...: a run that fails at once, before
# any entry, with one line matching PATTERN and nothing at FILE.
check_failure() {
  local name=$1 pattern=$2 file=$3
  shift 3
  run failure "$@"
  [ "$status" -eq 1 ] || fail "$name: status $status, not 1: $(cat "$err")"
  [ "$(own_errors "$err" | wc -l)" -eq 1 ] && own_errors "$err" | grep -Eq "^sortbench: $pattern" ||
    fail "$name: stderr should be one line matching '$pattern': $(cat "$err")"
  [ ! -s "$out" ] || fail "$name: the run started: $(head -n 2 "$out")"
  [ ! -f "$file" ] || fail "$name: $file was left behind"
  leftovers "$name"
  echo "failure, $name: ok"
}

leftovers() {
  local found
  found=$(find "$work/out" -name '.*.??????' 2>/dev/null | head -n 1)
  [ -z "$found" ] || fail "$1: the temporary file $found was left behind"
}

exports() {
  program=$1 checker=$2 schema=$3 work=$4
  rm -rf "$work"
  mkdir -p "$work/out"
  local o=$work/out
  run exports -g --runs 3 --export-json "$o/times.json" --export-csv "$o/times.csv" \
    --export-markdown "$o/times.md" --chart "$o/times.svg"
  [ "$status" -eq 0 ] || fail "the run ended with status $status: $(cat "$err")"
  [ -z "$(own_errors "$err")" ] || fail "stderr: $(cat "$err")"
  # The 26 lines of the results column, then the table: a row per entry.
  grep -c '^  Elaps: [ 0-9][0-9]\.[0-9]\{7\} s$' "$out" | grep -qx 13 || fail "not 13 Elaps lines"
  grep -q '^Times of 3 runs of each entry' "$out" || fail "no table on stdout: $(cat "$out")"
  grep -Eq '^12  NX_QSort( +[0-9.]+){3} +[0-9.]+ % +[0-9.]+ +baseline$' "$out" ||
    fail "no baseline row: $(cat "$out")"
  # Each Elaps line shows its entry's median, as the JSON has it.
  python3 - "$out" "$o/times.json" <<'PY' || fail "the Elaps lines are not the medians"
import json, re, sys
shown = [float(m) for m in re.findall(r"^  Elaps: +([0-9.]+) s$", open(sys.argv[1]).read(), re.M)]
medians = [e["statistics"]["median_s"] for e in json.load(open(sys.argv[2]))["entries"]]
assert len(shown) == 13 and all(abs(a - b) <= 0.6e-7 for a, b in zip(shown, medians)), (shown, medians)
PY
  leftovers exports
  timeout 120 python3 "$checker" exports "$o/times.json" "$o/times.csv" "$o/times.md" "$schema"
  timeout 300 python3 "$checker" chart "$o/times.svg" "$o/times.json" "$work/chart"
  # A file made the usual way: readable by all under the usual umask.
  [ "$(stat -c %a "$o/times.json")" = "$(printf '%o' $((0666 & ~0$(umask))))" ] ||
    fail "times.json has the mode $(stat -c %a "$o/times.json")"
  echo "exports: ok"
}

failures() {
  program=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work/out"
  local o=$work/out
  check_failure "missing folder" "cannot write in the folder .*/none of .*: No such file or directory" \
    "$o/none/t.json" -g --export-json "$o/none/t.json"
  mkdir "$o/folder.csv"
  check_failure "a folder as FILE" "cannot write .*/folder.csv: it is a folder" "$o/folder.csv/x" \
    -g --runs 2 --export-csv "$o/folder.csv"
  rmdir "$o/folder.csv"
  check_failure "folder not writable" "cannot write in the folder /proc of /proc/t.svg" /proc/t.svg \
    -g --chart /proc/t.svg
  check_failure "compare: no such file" "cannot read $o/old.json: No such file or directory" \
    "$o/x" -g --compare "$o/old.json"
  printf 'Bubble Sort\n  Elaps:  0.0115432 s\n' >"$o/old.json"
  check_failure "compare: not an export" "cannot compare with $o/old.json: it is not a sortbench export \(not JSON\)" \
    "$o/x" -g --compare "$o/old.json"

  # --against a program that is not there: one line, status 1, and the
  # private folder of the round gone (this program ran first, once).
  mkdir "$o/tmp"
  TMPDIR=$o/tmp run against --against "$o/no-such-sortbench" --rounds 2 --runs 1
  [ "$status" -eq 1 ] || fail "against: status $status: $(cat "$err")"
  [ "$(grep -v '^sortbench: round ' "$err")" = "sortbench: cannot run $o/no-such-sortbench: No such file or directory" ] ||
    fail "against: stderr $(cat "$err")"
  [ -z "$(ls -A "$o/tmp")" ] || fail "against: left $(ls -A "$o/tmp")"
  echo "failure, against: ok"

  # A run to compare with, then the same file with another REPEAT_COUNT.
  run saved -g --runs 4 --export-json "$o/saved.json"
  [ "$status" -eq 0 ] && [ -s "$o/saved.json" ] || fail "no export to compare with: $(cat "$err")"
  sed 's/"repeat_count": 500/"repeat_count": 50/' "$o/saved.json" >"$o/other.json"
  check_failure "compare: another REPEAT_COUNT" \
    "cannot compare with .*other.json: it timed 50 sorts of 460 elements per run, this run 500 of 460 \(REPEAT_COUNT and ELEMENT_COUNT must be the same\)" \
    "$o/x" -g --compare "$o/other.json"

  # At the end of a run: a full disk, as a device and as a small file system
  # of the test's own. Each failure is one line; the other outputs are
  # written all the same.
  run full -g --runs 4 --compare "$o/saved.json" --export-json /dev/full --export-csv "$o/good.csv"
  [ "$status" -eq 1 ] || fail "full disk: status $status: $(cat "$err")"
  [ "$(own_errors "$err")" = "sortbench: cannot write /dev/full: No space left on device" ] ||
    fail "full disk: stderr $(cat "$err")"
  [ -s "$o/good.csv" ] || fail "full disk: the CSV was not written beside the failure"
  grep -q "^Compared with $o/saved.json (4 runs, " "$out" || fail "no comparison: $(cat "$out")"
  [ "$(grep -cE '(faster|slower|no clear change|not comparable)$' "$out")" -eq 13 ] ||
    fail "no verdict per entry"
  echo "failure, /dev/full: ok"

  if unshare -m true 2>/dev/null; then
    # 8 KiB: room for the CSV, not for the JSON.
    mkdir -p "$o/small"
    status=0
    # The folder's listing is taken before the file system goes with the
    # namespace.
    "${no_display[@]}" timeout 900 unshare -m sh -c '
      dir=$1 listing=$2
      shift 2
      mount -t tmpfs -o size=8k sortbench-test "$dir" || exit 99
      status=0
      "$@" || status=$?
      ls -A "$dir" >"$listing"
      exit "$status"' sh "$o/small" "$work/small.ls" \
      "$program" -g --runs 2 --export-json "$o/small/t.json" --export-csv "$o/small/t.csv" \
      </dev/null >"$work/small.out" 2>"$work/small.err" || status=$?
    [ "$status" -eq 1 ] || fail "small disk: status $status: $(cat "$work/small.err")"
    [ "$(own_errors "$work/small.err")" = "sortbench: cannot write $o/small/t.json: No space left on device" ] ||
      fail "small disk: stderr $(cat "$work/small.err")"
    [ "$(cat "$work/small.ls")" = "t.csv" ] ||
      fail "small disk: the folder should hold the CSV alone, not: $(cat "$work/small.ls")"
    echo "failure, a full file system: ok"
  else
    echo "failure, a full file system: skipped (no mount namespace here)"
  fi
}

mode=${1:-}
shift || true
case "$mode" in
  options) options "$@" ;;
  exports) exports "$@" ;;
  failures) failures "$@" ;;
  *) fail "usage: report_program_test.sh options|exports|failures ..." ;;
esac
