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
#   report_program_test.sh paths SORTBENCH WORK
#     What an output's path names, as a file: the program's own stdout or
#     stderr (written after what is there), two outputs or an output and
#     --compare that are one file, names too long, links, named pipes, and
#     ending signals while an export is being written.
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
# It may run for up to $deadline seconds (900 unless set).
run() {
  local name=$1 limit=${deadline:-900}
  shift
  out=$work/$name.out err=$work/$name.err status=0
  "${no_display[@]}" timeout "$limit" "$program" "$@" </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -ne 124 ] || fail "$name: still running after $limit s"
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
    --against --rounds --threshold --counts --input --help --version; do
    grep -q -- "^  $option" "$out" || fail "--help does not explain $option"
  done
  run inputs --input help
  [ "$status" -eq 0 ] && [ ! -s "$err" ] && grep -q '^  pipe-organ  ' "$out" &&
    [ "$(grep -c '^  [a-z-]*  ' "$out")" -eq 9 ] ||
    fail "--input help: status $status, stdout $(cat "$out")"
  run version -g --version
  [ "$status" -eq 0 ] && [ ! -s "$err" ] && [ "$(cat "$out")" = "sortbench $version" ] ||
    fail "--version: status $status, stdout '$(cat "$out")'"
  # name | arguments | the message. All but the first two begin with -g, and
  # a usage error is answered at once: a bad value that were accepted fails
  # by the deadline or at the end of a short timed run, not after a whole
  # animated one.
  local deadline=60
  local cases=(
    "unknown|--bogus|unknown option \"--bogus\" (see --help)"
    "--g|--g|unknown option \"--g\" (see --help)"
    "unknown after -g|-g --sound-of-silence|unknown option \"--sound-of-silence\" (see --help)"
    "runs 0|-g --runs 0|--runs takes a whole number from 1 to 1000, not \"0\""
    "runs 1001|-g --runs=1001|--runs takes a whole number from 1 to 1000, not \"1001\""
    "runs x|-g --runs x|--runs takes a whole number from 1 to 1000, not \"x\""
    "runs missing|-g --runs|--runs needs a number (see --help)"
    "file missing|-g --export-json|--export-json needs a FILE (see --help)"
    "chart not svg|-g --chart times.png|--chart writes an SVG picture: its FILE must end in .svg, not \"times.png\""
    "input unknown|-g --input sorted|--input takes one of random, ascending, descending, pipe-organ, push-front, push-middle, all-equal, few-unique, nearly-sorted (see --input help), not \"sorted\""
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
  # What is no file, or more than any export, is refused before it is read;
  # a FIFO that no one writes is not waited for.
  mkfifo "$o/fifo.json"
  local refused
  for refused in "$o|it is a folder" "/dev/zero|it is a device, not a file" \
    "$o/fifo.json|nothing was written to it"; do
    deadline=60 check_failure "compare: ${refused#*|}" "cannot compare with ${refused%%|*}: ${refused#*|}$" \
      "$o/x" -g --compare "${refused%%|*}"
  done
  rm "$o/fifo.json"
  truncate -s 5M "$o/huge.json"
  check_failure "compare: 5 MiB" "cannot compare with $o/huge.json: it holds 5242880 bytes, more than the 4 MiB" \
    "$o/x" -g --compare "$o/huge.json"
  rm "$o/huge.json"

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

# before_run NAME PATTERN ARGS...: a run refused before any entry, with one
# line matching PATTERN; what is in $o stays as it was.
before_run() {
  local name=$1 pattern=$2 listing
  shift 2
  listing=$(ls -lA --time-style=+%s.%N "$o")
  run refused "$@"
  [ "$status" -eq 1 ] || fail "$name: status $status, not 1: $(cat "$err")"
  [ "$(own_errors "$err" | wc -l)" -eq 1 ] && own_errors "$err" | grep -Eq "^sortbench: $pattern" ||
    fail "$name: stderr should be one line matching '$pattern': $(cat "$err")"
  [ ! -s "$out" ] || fail "$name: the run started: $(head -n 2 "$out")"
  [ "$(ls -lA --time-style=+%s.%N "$o")" = "$listing" ] || fail "$name: $o changed: $(ls -lA "$o")"
  echo "refused, $name: ok"
}

# The signals' default actions, as a shell's background job would not have
# them for INT and QUIT.
signalled_export() {
  local signal=$1 terminal=$2 command pid found i
  rm -f "$o"/t.json "$o"/.t.json.*
  # The fsync held for 3 s, while the export's whole text is in the
  # temporary file.
  # shellcheck disable=SC2054  # the comma belongs to env's option
  command=(env --default-signal=INT,QUIT "${no_display[@]}" strace -f -q -o /dev/null
    -e trace=fsync -e inject=fsync:delay_enter=3000000 "$program" -g --export-json "$o/t.json")
  if [ "$terminal" = terminal ]; then
    timeout 120 script -qec "$(printf '%q ' "${command[@]}")" /dev/null </dev/null >"$work/sig.out" 2>&1 &
  else
    timeout 120 "${command[@]}" </dev/null >"$work/sig.out" 2>&1 &
  fi
  local job=$!
  for ((i = 0; i < 1200; i++)); do
    found=$(find "$o" -name '.t.json.*' -size +0 | head -n 1)
    [ -z "$found" ] || break
    sleep 0.05
  done
  [ -n "$found" ] || fail "SIG$signal ($terminal): no temporary file was written in 60 s"
  pid=$(pgrep -xf "$program -g --export-json $o/t.json") || fail "SIG$signal: no program to signal"
  kill -s "$signal" "$pid"
  status=0
  wait "$job" || status=$?
  [ "$status" -ne 124 ] || fail "SIG$signal ($terminal): still running after 120 s"
  [ -z "$(find "$o" -name '.t.json.*')" ] ||
    fail "SIG$signal ($terminal): the temporary file was left: $(ls -A "$o")"
  [ ! -e "$o/t.json" ] || fail "SIG$signal ($terminal): the export was finished all the same"
  echo "signal during an export, SIG$signal ($terminal): ok"
}

paths() {
  program=$1 work=$2
  rm -rf "$work"
  mkdir -p "$work/out"
  o=$work/out
  cd "$o"

  # The program's own stdout or stderr, redirected to a file: the export is
  # written there, after the file's earlier lines and what the run printed.
  local stream redirect
  for stream in stdout stderr; do
    for redirect in '>' '>>'; do
      echo "earlier line" >"$work/stream"
      status=0
      if [ "$stream" = stdout ] && [ "$redirect" = '>' ]; then
        "${no_display[@]}" timeout 900 "$program" -g --export-csv /dev/stdout </dev/null >"$work/stream" 2>/dev/null || status=$?
      elif [ "$stream" = stdout ]; then
        "${no_display[@]}" timeout 900 "$program" -g --export-csv /dev/stdout </dev/null >>"$work/stream" 2>/dev/null || status=$?
      elif [ "$redirect" = '>' ]; then
        "${no_display[@]}" timeout 900 "$program" -g --export-csv /dev/stderr </dev/null 2>"$work/stream" >/dev/null || status=$?
      else
        "${no_display[@]}" timeout 900 "$program" -g --export-csv /dev/stderr </dev/null 2>>"$work/stream" >/dev/null || status=$?
      fi
      [ "$status" -eq 0 ] || fail "$stream $redirect: status $status: $(cat "$work/stream")"
      [ "$redirect" = '>' ] || [ "$(head -n 1 "$work/stream")" = "earlier line" ] ||
        fail "$stream >>: the file's earlier line is gone: $(head -n 3 "$work/stream")"
      [ "$stream" = stderr ] || grep -q '^  Elaps: ' "$work/stream" || fail "$stream $redirect: the results are gone"
      [ "$(tail -n 14 "$work/stream" | head -n 1 | cut -d, -f1)" = number ] &&
        [ "$(tail -n 1 "$work/stream" | cut -d, -f1)" = 13 ] ||
        fail "$stream $redirect: the CSV is not at the end: $(tail -n 3 "$work/stream")"
      [ -z "$(find "$work" -maxdepth 1 -name '.stream.*')" ] || fail "$stream $redirect: a temporary file left"
      echo "export to $stream $redirect a file: ok"
    done
  done

  # Two outputs that are one file, told before the run however it is named;
  # neighbours in the list of outputs included. Then an output over the file
  # that --compare reads.
  echo "a" >a.json
  mkdir sub
  ln -s a.json link.json
  ln a.json hard.json
  local entry name args
  local cases=(
    "a.json and ./a.json|--export-json a.json --export-csv ./a.json"
    "through sub/..|--export-json a.json --export-markdown sub/../a.json"
    "a link|--export-csv link.json --export-json a.json"
    "a hard link|--export-json hard.json --chart a.json.svg --export-markdown a.json"
    "not made yet|--export-csv new.csv --export-markdown $o/new.csv"
    "csv and markdown|--export-csv x.txt --export-markdown ./x.txt"
    "markdown and chart|--export-markdown x.svg --chart ./x.svg"
  )
  for entry in "${cases[@]}"; do
    IFS='|' read -r name args <<<"$entry"
    # shellcheck disable=SC2086
    before_run "$name" "two outputs would both go to one file: --export-[a-z]+ \".*\" and --[a-z-]+ \".*\"$" -g $args
  done
  run saved -g --runs 4 --export-json saved.json
  [ "$status" -eq 0 ] || fail "no export to compare with: $(cat "$err")"
  before_run "an export over --compare" \
    "--export-csv \"./saved.json\" would replace the file that --compare reads, \"saved.json\"" \
    -g --export-json other.json --export-csv ./saved.json --compare saved.json
  rm -f link.json hard.json

  # Names as long as the folder takes, and one byte more; a path longer
  # than the system takes. Told before the run.
  local long
  long=$(printf 'a%.0s' $(seq 250))
  before_run "a name of 256 bytes" "cannot write $long\\.json1: its name is 256 bytes long, and a name in its folder may have 255 at most" \
    -g --export-json "$long.json1"
  run long -g --export-json "$long.json"
  [ "$status" -eq 0 ] && [ -s "$long.json" ] || fail "a name of 255 bytes: status $status: $(cat "$err")"
  rm "$long.json"
  before_run "a path of 4106 bytes" "cannot write .*: the path is 4106 bytes long, and the system takes 4095 at most" \
    -g --export-json "$(printf './%.0s' $(seq 2050))t.json"

  # Links kept: one to a file, whose file is written, and one to a file not
  # there yet, which is made.
  mkdir there
  echo old >there/kept.csv
  ln -s there/kept.csv link.csv
  ln -s there/made.json dangling.json
  run links -g --export-csv link.csv --export-json dangling.json
  [ "$status" -eq 0 ] || fail "links: status $status: $(cat "$err")"
  [ -L link.csv ] && [ -L dangling.json ] || fail "a link was replaced: $(ls -l)"
  [ "$(cut -d, -f1 there/kept.csv | head -n 1)" = number ] || fail "the linked file was not written"
  grep -q '"format": "sortbench-times"' there/made.json || fail "the dangling link's target was not made"
  [ "$(ls -A there)" = "$(printf 'kept.csv\nmade.json')" ] || fail "beside the targets: $(ls -A there)"
  echo "links kept, their files written: ok"

  # A named pipe: with no reader, one line at the end instead of a wait for
  # ever; with one, the export goes to it.
  mkfifo pipe.json
  status=0
  "${no_display[@]}" timeout 300 "$program" -g --export-json pipe.json </dev/null >"$work/pipe.out" 2>"$err" ||
    status=$?
  [ "$status" -ne 124 ] || fail "a pipe with no reader: still waiting for one after 300 s"
  [ "$status" -eq 1 ] || fail "a pipe with no reader: status $status: $(cat "$err")"
  [ "$(own_errors "$err")" = "sortbench: cannot write pipe.json: it is a named pipe that no program reads" ] ||
    fail "a pipe with no reader: stderr $(cat "$err")"
  timeout 900 cat pipe.json >"$work/from-pipe" &
  local reader=$!
  run pipe -g --export-json pipe.json
  wait "$reader" || fail "the pipe's reader: status $?"
  [ "$status" -eq 0 ] && grep -q '"format": "sortbench-times"' "$work/from-pipe" ||
    fail "a pipe with a reader: status $status, it read $(head -c 100 "$work/from-pipe")"
  echo "named pipes: ok"
  cd /

  if timeout 20 strace -f -q -o /dev/null -e trace=none true 2>/dev/null; then
    local signal
    for signal in TERM INT HUP; do signalled_export "$signal" plain; done
    signalled_export TERM terminal
  else
    echo "signal during an export: skipped (strace cannot trace here)"
  fi
}

mode=${1:-}
shift || true
case "$mode" in
  options) options "$@" ;;
  exports) exports "$@" ;;
  failures) failures "$@" ;;
  paths) paths "$@" ;;
  *) fail "usage: report_program_test.sh options|exports|failures|paths ..." ;;
esac
