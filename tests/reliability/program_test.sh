#!/usr/bin/env bash
# The whole sortbench program under odd input, floods, faults and checkers.
#
#   program_test.sh arguments SORTBENCH
#     With no display and standard input not a terminal: odd first arguments
#     each end normally, with the thirteen labels and times on stdout.
#   program_test.sh plot-decision SORTBENCH OUTPUT_DIR
#     Under Xvfb: the same arguments plot exactly when they should, as the
#     window shows it once the first entry's time is printed.
#   program_test.sh no-server SORTBENCH
#     DISPLAY names a display with no server behind it.
#   program_test.sh flood SORTBENCH CLOSE_HELPER CLOSING_PICTURE OUTPUT_DIR
#     Under Xvfb, plots on: hundreds of key presses and some close requests
#     during the run; it still reaches its closing word, with the last
#     entry's sorted result marked in the plot square, and one more key then
#     ends it with status 0.
#   program_test.sh window-end SORTBENCH CLOSING_PICTURE OUTPUT_DIR
#     Under Xvfb, plots off: the run reaches its closing word with the labels
#     in their cells and nothing in the plot square; a key ends it.
#   program_test.sh signals SORTBENCH PTY_RUNNER
#     On a pseudo-terminal: SIGTERM, Ctrl-C and every other signal that ends
#     a process end a run by that signal, and the terminal is left as it was
#     found; signals ignored at start stay ignored; Ctrl-Z, bg and fg, and a
#     flood of stops and continues; a start in the background or in a session
#     of its own; output to a pager or a reader that goes away; another
#     program's mode; type-ahead; a terminal that hangs up.
#   program_test.sh write-errors SORTBENCH
#     Standard output full or closed: one line on stderr and a failed run;
#     standard error closed: the run still ends normally.
#   program_test.sh video-drivers SORTBENCH
#     SDL_VIDEODRIVER names a driver that never shows a window, or Wayland
#     with no Wayland display: the same run as with no display.
#   program_test.sh no-thread SORTBENCH
#     The program's thread cannot be started: one line on stderr, status 1.
#   program_test.sh no-gl SORTBENCH OUTPUT_DIR
#     Under Xvfb with no GL driver to load: the window still opens, and a key
#     ends the run with status 0; also with standard error closed.
#   program_test.sh process-limit SORTBENCH CLOSING_PICTURE OUTPUT_DIR
#   program_test.sh address-space PLAIN_SORTBENCH CLOSING_PICTURE OUTPUT_DIR
#   program_test.sh small-stack SORTBENCH CLOSING_PICTURE OUTPUT_DIR
#     Under Xvfb, a process limit of 2 and 3 (as a user without privileges),
#     an address-space limit of 120 to 600 MiB (a build without sanitizers),
#     a stack of 256 KiB (also with no display): the window still draws.
#   program_test.sh sound-process-limit SORTBENCH
#   program_test.sh sound-address-space PLAIN_SORTBENCH
#     With no display, --sound on SDL's disk driver under a process limit of
#     2 (as a user without privileges) and under address-space limits from
#     the least that a silent run with plots needs: the run goes on, silent
#     where the sound does not fit, with one line that says so.
#   program_test.sh out-of-memory PLAIN_SORTBENCH
#     "-g" under address-space limits below the least it needs, down to where
#     the C library itself gives up: a line of its own and status 1 each
#     time, "out of memory" among them, never an abort before that.
#   program_test.sh display-faults SORTBENCH OUTPUT_DIR
#     A display of 8-bit pixels: a notice that says what it lacks. The
#     display lost during the run: one line that says so, and status 1.
#   program_test.sh close-once CLOSE_EVENTS CLOSE_HELPER OUTPUT_DIR
#     Under Xvfb: one close request is one key press.
#   program_test.sh memcheck-build SOURCE_DIR BUILD_DIR
#   program_test.sh memcheck BUILD_DIR
#     A build without sanitizers, and a whole "-g" run of it under valgrind.
#   program_test.sh window-g SORTBENCH CLOSE_HELPER OUTPUT_DIR
#     Under Xvfb, plots off, with keys and close requests during the run;
#     meant for the ThreadSanitizer build.
#
# Every outside command runs under timeout. Waits poll with generous
# deadlines; nothing is decided by how long a step took.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_for DEADLINE_SECONDS COMMAND...: until COMMAND succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Still running: neither gone nor a zombie waiting to be reaped.
running() {
  [ -e "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" != Z ]
}

not_running() { ! running "$1"; }

# wait_exit PID LIMIT_SECONDS: sets exit_status, or fails when the process is
# still there after the (generous) limit.
wait_exit() {
  if ! wait_for "$2" not_running "$1"; then
    kill -KILL "$1" 2>/dev/null || true
    fail "process $1 still running after $2 s"
  fi
  exit_status=0
  wait "$1" || exit_status=$?
}

here=$(cd "$(dirname "$0")" && pwd)

# Scratch files, the Xvfb server and the program under test go when the
# script does, however it ends.
scratch=$(mktemp -d)
xvfb_pid="" program_pid="" lane_pids=()
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ ${#lane_pids[@]} -gt 0 ] && { kill -TERM "${lane_pids[@]}" 2>/dev/null || true; }
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

no_display_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER)

# The odd first arguments, by name: set_case NAME sets case_args to the
# arguments and plots to 1 when plotting stays on with them.
big_argument() {
  # One argument may hold at most 128 KiB less its terminating zero on Linux
  # (MAX_ARG_STRLEN); a longer one never reaches the program.
  head -c 131071 /dev/zero | tr '\0' g
}
argument_cases=(none empty minus_g minus_G minus_gx g end_of_options g_second big not_utf8 g_not_utf8)
set_case() {
  case "$1" in
    none) case_args=() plots=1 ;;
    empty) case_args=("") plots=1 ;;
    minus_g) case_args=(-g) plots=0 ;;
    minus_G) case_args=(-G) plots=0 ;;
    minus_gx) case_args=(-gx) plots=1 ;;
    g) case_args=(g) plots=1 ;;
    # "--g" is an unknown option now (a usage error, tested with the other
    # options); "--" ends the options and, as a first argument, plots.
    end_of_options) case_args=(-- -g) plots=1 ;;
    g_second) case_args=(x -g) plots=1 ;;
    big) case_args=("$(big_argument)") plots=1 ;;
    not_utf8) case_args=($'\xff\xfe\xc0\xaf') plots=1 ;;
    g_not_utf8) case_args=($'-g\x80' $'\xff') plots=1 ;;
    *) fail "no argument case $1" ;;
  esac
}

# check_text_run NAME OUT ERR STATUS: the run ended normally with the labels
# and times on stdout and the one no-display line on stderr. A sanitizer's or
# checker's report would change the status or add to stderr.
labels=("Bubble Sort" "Shaker Sort" "Selection Sort" "Insert Sort" "Shell Sort" "Shell Sort 2"
  "Quick Sort" "Rapid Sort" "Fast Sort" "Bubble Sort 2" "Quick Sort 2" "NX_QSort" "Kelbrin_QSort")
check_text_run() {
  local name=$1 out=$2 err=$3 status=$4
  [ "$status" -eq 0 ] || { cat "$err" >&2; fail "$name: sortbench exited $status"; }
  [ "$(wc -l <"$err")" -eq 1 ] &&
    grep -Eq "^sortbench: no display available \(.*\); showing text on standard output(; the plots. pauses still run \(-g as the first argument times only\))?$" "$err" ||
    { cat "$err" >&2; fail "$name: stderr should hold just the no-display line"; }
  [ "$(wc -l <"$out")" -eq 26 ] || { cat "$out" >&2; fail "$name: expected 26 lines on stdout"; }
  local k
  for k in "${!labels[@]}"; do
    [ "$(sed -n "$((2 * k + 1))p" "$out")" = "${labels[$k]}" ] ||
      { cat "$out" >&2; fail "$name: line $((2 * k + 1)) should be ${labels[$k]}"; }
    sed -n "$((2 * k + 2))p" "$out" | grep -qx '  Elaps: [ 0-9][0-9]\.[0-9]\{7\} s' ||
      { cat "$out" >&2; fail "$name: line $((2 * k + 2)) is no time line"; }
  done
}

# Every case at once: the runs with plots on spend most of their time in
# their pauses, so together they take not much longer than one of them.
arguments() {
  local program=$1 work=$scratch name
  declare -A pids=()
  for name in "${argument_cases[@]}"; do
    set_case "$name"
    "${no_display_env[@]}" timeout 900 "$program" "${case_args[@]}" \
      </dev/null >"$work/$name.out" 2>"$work/$name.err" &
    pids[$name]=$!
  done
  local status
  for name in "${argument_cases[@]}"; do
    status=0
    wait "${pids[$name]}" || status=$?
    # A -g further on keeps the plots and says so first, in a line of its own.
    if [ "$name" = g_second ]; then
      [ "$(head -n 1 "$work/$name.err")" = "-g counts only as the first argument; the plots stay on" ] ||
        { cat "$work/$name.err" >&2; fail "$name: stderr does not say that -g counts only first"; }
      sed -i 1d "$work/$name.err"
    fi
    check_text_run "$name" "$work/$name.out" "$work/$name.err" "$status"
    # A run that plots says that its pauses still run without a display.
    set_case "$name"
    if [ "$plots" -eq 1 ] && ! grep -q "; the plots' pauses still run (-g as the first argument times only)$" "$work/$name.err"; then
      cat "$work/$name.err" >&2
      fail "$name: the no-display line of a plotting run does not say that its pauses still run"
    fi
    if [ "$plots" -eq 0 ] && grep -q "pauses still run" "$work/$name.err"; then
      fail "$name: a run that only times says that its pauses still run"
    fi
    echo "arguments: $name ok"
  done
}

# DISPLAY names a display that nothing serves: the program says so once and
# carries on as with no display at all.
no_server() {
  local program=$1 out=$scratch/out err=$scratch/err status=0 number=987
  while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
    number=$((number + 1))
  done
  # See lsan.supp: the one leak there is the system's D-Bus library's.
  env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER DISPLAY=":$number" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    timeout 900 "$program" -g </dev/null >"$out" 2>"$err" || status=$?
  check_text_run "DISPLAY=:$number" "$out" "$err" "$status"
  echo "no server at :$number: ok"
}

# --- Under Xvfb ---

# start_xvfb OUTPUT_DIR: a private server on a free display, loopback only.
start_xvfb() {
  local output=$1
  # -noreset: a client that connects just as the previous one leaves must not
  # find the server in the middle of its reset.
  timeout 1200 Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$output/display" >"$output/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 30 grep -q '[0-9]' "$output/display" || { cat "$output/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(tr -dc 0-9 <"$output/display")"
  unset WAYLAND_DISPLAY WAYLAND_SOCKET SDL_VIDEODRIVER
  # With a window, a sanitized build checks no leaks: D-Bus and Mesa, which
  # SDL loads, keep memory to the end (Mesa's in a library unloaded by then,
  # beyond any suppression). The runs without a window check the program's
  # own memory, and valgrind's run checks it again.
  export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  # And the thread checker leaves out Mesa's own threads (see tsan.supp).
  export TSAN_OPTIONS="suppressions=$here/tsan.supp${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
}

stop_xvfb() {
  kill -TERM "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
}

# find_window PID: prints the id of the program's visible window; fails at
# once when the program has ended without one.
find_window() {
  local id=""
  wait_for 120 eval 'id=$(timeout 10 xdotool search --onlyvisible --pid '"$1"' 2>/dev/null | head -n 1); [ -n "$id" ] || not_running '"$1" ||
    return 1
  [ -n "$id" ] || return 1
  echo "$id"
}

# Pixel areas of the window, which stays at 640x480: WIDTHxHEIGHT+X+Y.
PLOT_SQUARE=461x461+0+0
FIRST_TIME_LINE=176x16+464+16    # row 2 from column 59
LAST_TIME_LINE=176x16+464+400    # row 26
STATUS_WORD=128x16+472+464       # row 30, columns 60 to 75

shot() { timeout 20 import -window "$1" "$2" 2>/dev/null; }
# lit PICTURE AREA: some pixel of the area is not black.
lit() { [ "$(timeout 20 convert "$1" -crop "$2" +repage -format '%[max]' info:)" != 0 ]; }
# same_area PICTURE REFERENCE AREA: the area is alike in both, pixel for pixel.
same_area() {
  timeout 20 convert "$1" -crop "$3" +repage "$scratch/area-a.png" &&
    timeout 20 convert "$2" -crop "$3" +repage "$scratch/area-b.png" || return 1
  [ "$(timeout 20 compare -metric AE "$scratch/area-a.png" "$scratch/area-b.png" null: 2>&1)" = 0 ]
}

# closing_picture HELPER OUTPUT_DIR: OUTPUT_DIR/closing.png, the text of the
# screen at the end of a run as the program's font draws it.
closing_picture() {
  timeout 60 "$1" "$2/closing.ppm" || fail "no picture of the closing screen"
  timeout 20 convert "$2/closing.ppm" "$2/closing.png"
}

# diagonal_square OUT.png: the plot square of a sorted array's end state.
diagonal_square() {
  timeout 60 python3 -c '
import sys
size, green = 461, bytes((85, 255, 85))
rows = []
for y in range(size):
    row = bytearray(3 * size)
    if y >= 1:
        row[3 * y:3 * y + 3] = green
    rows.append(bytes(row))
sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (size, size) + b"".join(rows))
' >"$scratch/diagonal.ppm"
  timeout 20 convert "$scratch/diagonal.ppm" "$1"
}

window_open() { timeout 10 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# The first arguments again, now telling by the window whether they plot: the
# first picture is drawn before the first entry is timed, so once the first
# time line shows, the plot square is lit exactly when plotting is on.
plot_decision() {
  local program=$1 output=$2 name id picture
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  for name in "${argument_cases[@]}"; do
    set_case "$name"
    "$program" "${case_args[@]}" </dev/null >"$output/$name.out" 2>"$output/$name.err" &
    program_pid=$!
    id=$(find_window "$program_pid") || { cat "$output/$name.err" >&2; fail "$name: no window"; }
    picture=$output/$name.png
    first_time_shown() { shot "$id" "$picture" && lit "$picture" "$FIRST_TIME_LINE"; }
    wait_for 300 first_time_shown || fail "$name: the first time line never showed"
    if [ "$plots" -eq 1 ]; then
      lit "$picture" "$PLOT_SQUARE" || fail "$name: nothing plotted (picture kept in $output)"
    else
      ! lit "$picture" "$PLOT_SQUARE" || fail "$name: plotted although plots are off ($output)"
    fi
    kill -TERM "$program_pid"
    wait_exit "$program_pid" 60
    program_pid=""
    echo "plot decision: $name ok"
  done
}

flood() {
  local program=$1 helper=$2 picture_helper=$3 output=$4
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  closing_picture "$picture_helper" "$output"

  local out=$output/run.out err=$output/run.err
  "$program" </dev/null >"$out" 2>"$err" &
  program_pid=$!
  local id
  id=$(find_window "$program_pid") || { cat "$err" >&2; fail "no window"; }

  # Keys of every kind, a few at a time, until the last entry has been timed.
  # Its shown run (hundreds of 10 ms plots) and the 500 ms pause after it then
  # take up any key still pending, so that the final wait starts with none.
  local keys=(a Return space Escape F1 Left z 7)
  local pressed=0 closes=0 flooding=1 round=0 picture=$output/now.png
  local deadline=$((SECONDS + 900))
  while :; do
    running "$program_pid" || { cat "$err" >&2; fail "the run ended before its closing word"; }
    [ "$SECONDS" -lt "$deadline" ] || fail "no closing word after 900 s"
    if [ "$flooding" -eq 1 ]; then
      timeout 10 xdotool key --window "$id" --delay 2 "${keys[@]}"
      pressed=$((pressed + ${#keys[@]}))
      round=$((round + 1))
      if [ $((round % 8)) -eq 0 ]; then
        timeout 10 "$helper" "$id" || fail "the close request could not be sent"
        closes=$((closes + 1))
        window_open "$id" || fail "the window closed after a close request"
      fi
    fi
    shot "$id" "$picture" || { sleep 0.1; continue; }
    [ "$flooding" -eq 1 ] && lit "$picture" "$LAST_TIME_LINE" && flooding=0
    same_area "$picture" "$output/closing.png" "$STATUS_WORD" && break
  done
  echo "flood: $pressed keys and $closes close requests during the run"
  # The last entry's end state stands over its last plot: both are the
  # sorted array, so the square shows the light-green diagonal alone.
  diagonal_square "$output/diagonal.png"
  same_area "$picture" "$output/diagonal.png" "$PLOT_SQUARE" ||
    fail "the plot square should show the green diagonal alone ($picture)"
  [ "$pressed" -ge 200 ] || echo "flood: note: fewer keys than meant; the machine is slow" >&2

  # Nothing can show that the final wait did not end by itself but waiting.
  sleep 1
  running "$program_pid" || fail "the final wait ended without a key"
  window_open "$id" || fail "the window is gone before the last key"
  timeout 10 xdotool key --window "$id" Return
  wait_exit "$program_pid" 60
  program_pid=""
  [ "$exit_status" -eq 0 ] || { cat "$err" >&2; fail "sortbench exited $exit_status"; }
  [ ! -s "$err" ] || { cat "$err" >&2; fail "sortbench wrote to stderr"; }
  echo "flood: ok"
}

# window_end SORTBENCH CLOSING_PICTURE OUTPUT_DIR
window_end() {
  local program=$1 picture_helper=$2 output=$3
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  closing_picture "$picture_helper" "$output"
  local out=$output/run.out err=$output/run.err picture=$output/now.png id
  "$program" -g </dev/null >"$out" 2>"$err" &
  program_pid=$!
  id=$(find_window "$program_pid") || { cat "$err" >&2; fail "no window"; }
  at_closing_word() { shot "$id" "$picture" && same_area "$picture" "$output/closing.png" "$STATUS_WORD"; }
  wait_for 600 at_closing_word || fail "no closing word ($picture)"
  local k
  for k in $(seq 1 13); do
    same_area "$picture" "$output/closing.png" "176x16+464+$(((2 * k - 2) * 16))" ||
      fail "label $k is not in its cells ($picture)"
  done
  ! lit "$picture" "$PLOT_SQUARE" || fail "plotted although plots are off ($picture)"
  sleep 1
  running "$program_pid" || fail "the final wait ended without a key"
  timeout 10 xdotool key --window "$id" space
  wait_exit "$program_pid" 60
  program_pid=""
  [ "$exit_status" -eq 0 ] || { cat "$err" >&2; fail "sortbench exited $exit_status"; }
  echo "window end without plots: ok"
}

# A run without plots, with a window, keys and close requests: for the
# ThreadSanitizer build, whose report would change the exit status. A key
# pressed during such a run ends the final wait at once, so the run ends by
# itself; keys go on until it has.
window_g() {
  local program=$1 helper=$2 output=$3
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  local out=$output/run.out err=$output/run.err
  "$program" -g </dev/null >"$out" 2>"$err" &
  program_pid=$!
  local id round=0
  id=$(find_window "$program_pid") || { cat "$err" >&2; fail "no window"; }
  local deadline=$((SECONDS + 900))
  while running "$program_pid"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "still running after 900 s"
    round=$((round + 1))
    # The window may go between the check and the key: then the key fails.
    timeout 10 xdotool key --window "$id" a Return 2>/dev/null || true
    [ $((round % 4)) -eq 0 ] && { timeout 10 "$helper" "$id" 2>/dev/null || true; }
    sleep 0.2
  done
  wait_exit "$program_pid" 60
  program_pid=""
  [ "$exit_status" -eq 0 ] || { cat "$err" >&2; fail "sortbench exited $exit_status"; }
  ! grep -q 'ThreadSanitizer\|AddressSanitizer\|runtime error' "$err" ||
    { cat "$err" >&2; fail "a sanitizer reported"; }
  echo "window -g: ok after $round rounds of keys"
}

# Every signal whose default action ends a process, but those that the
# address sanitizer takes for its own reports (SEGV, BUS, FPE). ABRT is what
# abort() and std::terminate raise.
ending_signals=(HUP INT QUIT ILL TRAP ABRT TERM PIPE USR1 USR2 ALRM STKFLT XCPU XFSZ VTALRM PROF IO
  PWR SYS RTMIN RTMAX)
# Each case on a terminal of its own, three at a time: most of them spend
# their time waiting on the program. Each wait of a case has its own deadline
# (see pty_run.py), so a case that hangs fails by itself, naming what it
# waited for; the timeout here is only the last resort.
PTY_LANES=3
signals() {
  local program=$1 runner=$2 what
  local cases=(TERM INT STOP STOP_FLOOD KEY PIPE CLOSED_OUTPUT IGNORED SIGSTOP BACKGROUND SETSID PAGER
    MODE_CHANGED TYPE_AHEAD HANGUP HANGUP_AT_END CONTROLS CONTROLS_ESCAPE)
  for what in "${ending_signals[@]}"; do cases+=("SIGNAL:$what"); done
  declare -A lane=()
  for what in "${cases[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$PTY_LANES" ]; do sleep 0.05; done
    "${no_display_env[@]}" timeout 400 python3 "$runner" "$program" "$what" \
      >"$scratch/pty-$what.log" 2>&1 &
    lane[$what]=$!
    lane_pids+=($!)
  done
  local failed=() status
  for what in "${cases[@]}"; do
    status=0
    wait "${lane[$what]}" || status=$?
    cat "$scratch/pty-$what.log"
    if [ "$status" -ne 0 ]; then
      [ "$status" -eq 124 ] && echo "FAIL: $what: still running after 400 s" >&2
      failed+=("$what")
    fi
  done
  [ ${#failed[@]} -eq 0 ] || fail "pseudo-terminal runs: ${failed[*]}"
}

# write_case NAME: runs "-g" with no display and standard output as the case
# has it; sets out, err and status.
write_case() {
  out=$scratch/$1.out err=$scratch/$1.err status=0
  case "$1" in
    full) "${no_display_env[@]}" timeout 900 "$program" -g </dev/null >/dev/full 2>"$err" || status=$? ;;
    closed) "${no_display_env[@]}" timeout 900 "$program" -g </dev/null >&- 2>"$err" || status=$? ;;
    # As `sortbench -g | head -n 1` where SIGPIPE is ignored: the write fails.
    reader_gone)
      status=$(
        trap '' PIPE
        set +o pipefail
        { "${no_display_env[@]}" timeout 900 "$program" -g </dev/null 2>"$err"; echo $? >"$scratch/status"; } |
          head -n 1 >"$out"
        cat "$scratch/status"
      ) ;;
    *) fail "no write case $1" ;;
  esac
}

write_errors() {
  local program=$1 name
  declare -A reason=([full]="No space left on device" [closed]="Bad file descriptor" [reader_gone]="Broken pipe")
  for name in full closed reader_gone; do
    write_case "$name"
    [ "$status" -ne 0 ] || { cat "$err" >&2; fail "$name: the run succeeded without its output"; }
    [ "$(wc -l <"$err")" -eq 2 ] && grep -q 'no display available' "$err" &&
      [ "$(tail -n 1 "$err")" = "sortbench: cannot write to standard output: ${reason[$name]}" ] ||
      { cat "$err" >&2; fail "$name: stderr should hold the no-display line and one write error"; }
    echo "write errors: $name ok (status $status)"
  done
  # Nothing to say where nothing can be said: the run goes on as usual.
  out=$scratch/no_stderr.out status=0
  "${no_display_env[@]}" timeout 900 "$program" -g </dev/null >"$out" 2>&- || status=$?
  [ "$status" -eq 0 ] || fail "closed stderr: sortbench exited $status"
  [ "$(wc -l <"$out")" -eq 26 ] && [ "$(sed -n 25p "$out")" = "Kelbrin_QSort" ] ||
    { cat "$out" >&2; fail "closed stderr: stdout should hold the 13 labels and times"; }
  echo "write errors: closed stderr ok"
}

video_drivers() {
  local program=$1 driver out=$scratch/out err=$scratch/err status
  # Wayland named with nowhere to look for a Wayland display: its library
  # would add a line of its own to the notice.
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_RUNTIME_DIR SDL_VIDEODRIVER=wayland \
    timeout 300 "$program" -g </dev/null >"$out" 2>"$err" || status=$?
  check_text_run "SDL_VIDEODRIVER=wayland" "$out" "$err" "$status"
  grep -qF "(no Wayland display)" "$err" || { cat "$err" >&2; fail "wayland: the reason should say so"; }
  echo "video driver wayland without a Wayland display: ok"
  for driver in evdev dummy offscreen; do
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET SDL_VIDEODRIVER=$driver \
      timeout 300 "$program" -g </dev/null >"$out" 2>"$err" || status=$?
    check_text_run "SDL_VIDEODRIVER=$driver" "$out" "$err" "$status"
    grep -qF "(only the $driver video driver)" "$err" ||
      { cat "$err" >&2; fail "$driver: the reason should name the driver"; }
    echo "video driver $driver: ok"
  done
}

# A stack limit far beyond the machine's memory: every new thread asks for
# that much and gets nothing, while the main thread's stack grows as usual.
no_thread() {
  local program=$1 err=$scratch/err status=0
  (
    ulimit -s 10000000000
    exec "${no_display_env[@]}" timeout 300 "$program" -g </dev/null >/dev/null 2>"$err"
  ) || status=$?
  [ "$status" -eq 1 ] || { cat "$err" >&2; fail "no thread: status $status, not 1"; }
  [ "$(wc -l <"$err")" -eq 1 ] && grep -q "^sortbench: cannot start the program's thread: " "$err" ||
    { cat "$err" >&2; fail "no thread: stderr should hold one line saying so"; }
  echo "no thread: ok"
}

# With no GL driver to load, the GL context is refused by the server with an
# X error; the window comes up on the renderer without GL all the same.
no_gl() {
  local program=$1 output=$2
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  local out=$output/run.out err=$output/run.err id
  LIBGL_DRIVERS_PATH=/nonexistent "$program" -g </dev/null >"$out" 2>"$err" &
  program_pid=$!
  id=$(find_window "$program_pid") || { cat "$err" >&2; fail "no GL: no window"; }
  # A key during a run without plots ends the final wait at once.
  timeout 10 xdotool key --window "$id" space 2>/dev/null || true
  wait_exit "$program_pid" 600
  program_pid=""
  [ "$exit_status" -eq 0 ] || { cat "$err" >&2; fail "no GL: sortbench exited $exit_status"; }
  ! grep -q 'X Error' "$err" || { cat "$err" >&2; fail "no GL: an X error reached stderr"; }
  echo "no GL: ok"

  # Again with stderr closed: the GL driver's complaints must not go into the
  # display's connection, which would take the free descriptor.
  LIBGL_DRIVERS_PATH=/nonexistent "$program" -g </dev/null >"$out" 2>&- &
  program_pid=$!
  id=$(find_window "$program_pid") || fail "no GL, stderr closed: no window"
  timeout 10 xdotool key --window "$id" space 2>/dev/null || true
  wait_exit "$program_pid" 600
  program_pid=""
  [ "$exit_status" -eq 0 ] || fail "no GL, stderr closed: sortbench exited $exit_status"
  echo "no GL, stderr closed: ok"
}

# shows_first_label NAME OUTPUT_DIR COMMAND...: COMMAND, a "-g" run with
# whatever limits it is under, opens its window and draws the first label in
# its cells, which a window that hangs or crashes does not; SIGTERM then ends
# it. Nothing may go to stderr. OUTPUT_DIR holds closing.png.
shows_first_label() {
  local name=$1 output=$2
  shift 2
  local out=$output/$name.out err=$output/$name.err picture=$output/$name.png id
  "$@" </dev/null >"$out" 2>"$err" &
  program_pid=$!
  if ! id=$(find_window "$program_pid"); then
    cat "$err" >&2
    running "$program_pid" && fail "$name: no window"
    exit_status=0
    wait "$program_pid" || exit_status=$?
    program_pid=""
    fail "$name: ended with status $exit_status before its window showed"
  fi
  first_label_shown() { shot "$id" "$picture" && same_area "$picture" "$output/closing.png" 176x16+464+0; }
  wait_for 120 first_label_shown ||
    { cat "$err" >&2; fail "$name: the window never showed the first label ($picture)"; }
  kill -TERM "$program_pid"
  wait_exit "$program_pid" 60
  program_pid=""
  [ "$exit_status" -eq 143 ] || { cat "$err" >&2; fail "$name: SIGTERM gave status $exit_status"; }
  [ ! -s "$err" ] || { cat "$err" >&2; fail "$name: wrote to stderr"; }
  echo "$name: ok"
}

# Under a process limit of 2 or 3 the GL driver cannot start its threads;
# the window is then drawn without it. The limit binds only a user without
# privileges: the run is made as a user id that owns no other process, from
# a copy of the program that it may read.
process_limit() {
  local program=$1 picture_helper=$2 output=$3
  if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "process limit: skipped, it needs root and setpriv to run the program as another user"
    exit 77
  fi
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  closing_picture "$picture_helper" "$output"
  local copy=$scratch/bin uid=$((61000 + $$ % 3000))
  while [ -n "$(ps -o pid= -u "$uid" 2>/dev/null)" ]; do uid=$((uid + 1)); done
  mkdir -p "$copy"
  cp "$program" "$copy/sortbench"
  chmod 755 "$scratch" "$copy" "$copy/sortbench"
  local limit
  for limit in 2 3; do
    shows_first_label "process limit $limit" "$output" bash -c \
      'ulimit -u "$1" && exec setpriv --reuid="$2" --regid="$2" --clear-groups "$3" -g' \
      - "$limit" "$uid" "$copy/sortbench"
  done
}

# Under an address-space limit of some hundred MiB the GL driver fails to
# load, or crashes while the renderer is made; the window is then drawn
# without it. A build without sanitizers, which reserve far more.
address_space() {
  local program=$1 picture_helper=$2 output=$3 limit
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  closing_picture "$picture_helper" "$output"
  for limit in 120 250 400 550; do
    shows_first_label "address space of $limit MiB" "$output" bash -c \
      'ulimit -v "$1" && exec "$2" -g' - $((limit * 1024)) "$program"
  done
  # Where the driver loads and then crashes while the renderer is made, with
  # no message, rather than failing to load: 600 MiB with two threads of its
  # own, whatever the machine's processors.
  shows_first_label "address space of 600 MiB, 2 GL driver threads" "$output" bash -c \
    'ulimit -v "$1" && LP_NUM_THREADS=2 exec "$2" -g' - $((600 * 1024)) "$program"
  # An empty choice of renderer is no choice: the same falls back.
  shows_first_label "address space of 600 MiB, SDL_RENDER_DRIVER empty" "$output" bash -c \
    'ulimit -v "$1" && LP_NUM_THREADS=2 SDL_RENDER_DRIVER= exec "$2" -g' - $((600 * 1024)) "$program"
}

# timed_under NAME COMMAND...: COMMAND, a console run with plots under
# whatever limits it is given, with SDL's disk audio driver writing into
# $sound_dir. Waits for the first entry's time on stdout, then ends the run by
# SIGTERM. Sets run_timed to 1 when the run got there and was still running
# (else run_status to how it ended), and run_err to its stderr.
timed_under() {
  local name=$1
  shift
  local out=$scratch/$name.out
  run_err=$scratch/$name.err run_timed=0 run_status=0
  rm -f "$sound_dir/sound.raw"
  "${no_display_env[@]}" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$sound_dir/sound.raw" \
    "$@" </dev/null >"$out" 2>"$run_err" &
  program_pid=$!
  first_time_or_end() { grep -qs '^  Elaps: ' "$out" || not_running "$program_pid"; }
  wait_for 60 first_time_or_end || fail "$name: no time printed within 60 s"
  if running "$program_pid" && grep -qs '^  Elaps: ' "$out"; then
    run_timed=1
    kill -TERM "$program_pid"
  fi
  wait_exit "$program_pid" 60
  program_pid=""
  run_status=$exit_status
}

# check_sound_given_up NAME: the run went on, and its stderr holds the
# no-display line and at most the one line that gives the sound up.
# Sets sound_given_up to 1 when that line is there.
check_sound_given_up() {
  local name=$1
  [ "$run_timed" -eq 1 ] && [ "$run_status" -eq 143 ] ||
    { cat "$run_err" >&2; fail "$name: the run ended with status $run_status before its first time"; }
  sound_given_up=0
  grep -q '^sortbench: no sound (.*); the run goes on silent$' "$run_err" && sound_given_up=1
  [ "$(wc -l <"$run_err")" -eq $((1 + sound_given_up)) ] &&
    grep -q '^sortbench: no display available (.*); showing text on standard output; the plots.* pauses still run (-g as the first argument times only)$' "$run_err" ||
    { cat "$run_err" >&2; fail "$name: stderr should hold the no-display line and at most a no-sound line"; }
}

# The process's own threads, the main one and the program's, fit a limit of
# 2; the sound's device would be a third. As in process_limit, as a user id
# that owns no other process.
sound_process_limit() {
  local program=$1
  if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
    echo "sound under a process limit: skipped, it needs root and setpriv to run the program as another user"
    exit 77
  fi
  local copy=$scratch/bin uid=$((61000 + $$ % 3000))
  while [ -n "$(ps -o pid= -u "$uid" 2>/dev/null)" ]; do uid=$((uid + 1)); done
  mkdir -p "$copy"
  cp "$program" "$copy/sortbench"
  sound_dir=$scratch/sound
  mkdir -p "$sound_dir"
  chmod 755 "$scratch" "$copy" "$copy/sortbench"
  chmod 777 "$sound_dir"
  local option
  for option in -x --sound; do
    timed_under "process limit 2 $option" bash -c \
      'ulimit -u 2 && exec setpriv --reuid="$1" --regid="$1" --clear-groups "$2" "$3"' \
      - "$uid" "$copy/sortbench" "$option"
    check_sound_given_up "process limit 2, $option"
  done
  [ "$sound_given_up" -eq 1 ] || fail "process limit 2: the sound's device started a third thread"
  echo "sound under a process limit of 2: ok, the run went on silent"
}

# The least address space, to a MiB, in which a silent run with plots gets to
# its first time; then --sound from there up: the run goes on each time, and
# at the least the sound does not fit. A build without sanitizers.
sound_address_space() {
  local program=$1 low=4 high=512 middle limit
  sound_dir=$scratch/sound
  mkdir -p "$sound_dir"
  fits_silent() {
    timed_under "silent at $1 MiB" bash -c 'ulimit -v "$1" && exec "$2" -x' - $(($1 * 1024)) "$program"
    [ "$run_timed" -eq 1 ]
  }
  fits_silent "$high" || { cat "$run_err" >&2; fail "a silent run does not fit in $high MiB"; }
  while [ $((high - low)) -gt 1 ]; do
    middle=$(((low + high) / 2))
    if fits_silent "$middle"; then high=$middle; else low=$middle; fi
  done
  local given_up_at=()
  for ((limit = high; limit <= high + 16; limit++)); do
    timed_under "sound at $limit MiB" bash -c 'ulimit -v "$1" && exec "$2" --sound' \
      - $((limit * 1024)) "$program"
    check_sound_given_up "--sound in $limit MiB"
    [ "$sound_given_up" -eq 1 ] && given_up_at+=("$limit")
  done
  [ "${given_up_at[0]:-}" = "$high" ] ||
    fail "the sound fitted in $high MiB, the least for a silent run: nothing was tested"
  echo "sound under address-space limits: ok, a silent run needs $high MiB; the sound was given up at ${given_up_at[*]} MiB"
}

# From the least address space (to 64 KiB) that a "-g" run needs, down in
# steps of 128 KiB: each run ends with a line of its own and status 1 (no
# thread, or out of memory), until the run no longer gets that far (the
# dynamic loader, or the C library's unwinder, which itself needs memory to
# carry an exception to main). Out of memory must have been told on the way.
out_of_memory() {
  local program=$1 low=4096 high=262144 middle limit status err=$scratch/err told=0
  g_run_under() {
    status=0
    bash -c 'ulimit -v "$1" && exec "$2" -g' - "$1" "$program" </dev/null >/dev/null 2>"$err" ||
      status=$?
  }
  g_run_under "$high"
  [ "$status" -eq 0 ] || { cat "$err" >&2; fail "-g does not fit in $high KiB"; }
  while [ $((high - low)) -gt 64 ]; do
    middle=$(((low + high) / 2))
    g_run_under "$middle"
    if [ "$status" -eq 0 ]; then high=$middle; else low=$middle; fi
  done
  for ((limit = high - 128; limit > 0; limit -= 128)); do
    g_run_under "$limit"
    # The no-display line may come first, when the run itself began.
    [ "$status" -eq 1 ] && [ "$(grep -vc '^sortbench: no display available' "$err")" -eq 1 ] &&
      tail -1 "$err" | grep -q '^sortbench: ' || break
    grep -qx 'sortbench: out of memory' "$err" && told=$((told + 1))
  done
  [ "$told" -gt 0 ] ||
    { cat "$err" >&2; fail "at $limit KiB the run ended with status $status before any run said it was out of memory"; }
  echo "out of memory: ok, -g needs $high KiB; told out of memory $told times, down to $((limit + 128)) KiB"
}

# A stack of 256 KiB, under which ls, bash and python3 run.
small_stack() {
  local program=$1 picture_helper=$2 output=$3 out=$scratch/out err=$scratch/err status=0
  (
    ulimit -s 256
    exec "${no_display_env[@]}" timeout 300 "$program" -g </dev/null >"$out" 2>"$err"
  ) || status=$?
  check_text_run "stack of 256 KiB" "$out" "$err" "$status"
  echo "stack of 256 KiB without a display: ok"
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  closing_picture "$picture_helper" "$output"
  shows_first_label "stack of 256 KiB in a window" "$output" bash -c 'ulimit -s 256 && exec "$1" -g' \
    - "$program"
}

# A display of 8-bit pixels, on which no window can be drawn: the notice says
# what it lacks. A display that goes away during the run: one line naming the
# program, and status 1.
display_faults() {
  local program=$1 output=$2 out=$scratch/out err=$scratch/err status=0
  rm -rf "$output"
  mkdir -p "$output"
  timeout 600 Xvfb -displayfd 3 -screen 0 640x480x8 -nolisten tcp -noreset \
    3>"$output/display8" >"$output/xvfb8.log" 2>&1 &
  xvfb_pid=$!
  wait_for 30 grep -q '[0-9]' "$output/display8" || { cat "$output/xvfb8.log" >&2; fail "8-bit Xvfb did not start"; }
  # See lsan.supp: the one leak there is the system's D-Bus library's.
  env -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER DISPLAY=":$(tr -dc 0-9 <"$output/display8")" \
    LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0" \
    timeout 300 "$program" -g </dev/null >"$out" 2>"$err" || status=$?
  stop_xvfb
  [ "$status" -eq 0 ] && [ "$(wc -l <"$out")" -eq 26 ] || { cat "$err" >&2; fail "8-bit display: status $status"; }
  [ "$(wc -l <"$err")" -eq 1 ] &&
    grep -q '^sortbench: cannot open a window on the display (8-bit pixels, where SDL needs 15 bits or more: .*); showing text on standard output$' "$err" ||
    { cat "$err" >&2; fail "8-bit display: the notice should say what the display lacks, in one line"; }
  echo "8-bit display: ok"

  start_xvfb "$output"
  local id
  "$program" -g </dev/null >"$out" 2>"$err" &
  program_pid=$!
  id=$(find_window "$program_pid") || { cat "$err" >&2; fail "lost display: no window"; }
  stop_xvfb
  wait_exit "$program_pid" 60
  program_pid=""
  [ "$exit_status" -eq 1 ] || { cat "$err" >&2; fail "lost display: status $exit_status, not 1"; }
  [ "$(cat "$err")" = "sortbench: lost the display $DISPLAY" ] ||
    { cat "$err" >&2; fail "lost display: stderr should hold one line that says so"; }
  echo "lost display: ok"
}

close_once() {
  local probe=$1 helper=$2 output=$3
  rm -rf "$output"
  mkdir -p "$output"
  start_xvfb "$output"
  timeout 120 "$probe" "$helper" || fail "one close request should be one key press"
}

memcheck_build() {
  local source=$1 build=$2
  timeout 1200 cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSORTBENCH_SANITIZE= -DSORTBENCH_CHECKED=OFF -DSORTBENCH_BUILD_TESTS=OFF >/dev/null
  timeout 2400 cmake --build "$build" --parallel 2 --target sortbench >/dev/null
}

# Errors and leaks of every kind count; memory still reachable at exit, such
# as the video libraries' own, does not. No suppressions.
memcheck() {
  local build=$1 out=$scratch/out err=$scratch/err log=$scratch/valgrind.log status=0
  "${no_display_env[@]}" timeout 2400 valgrind --tool=memcheck --error-exitcode=99 \
    --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --num-callers=40 --log-file="$log" \
    "$build/driver/sortbench" -g </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -eq 0 ] || { cat "$log" >&2; fail "valgrind run exited $status"; }
  grep -q 'ERROR SUMMARY: 0 errors' "$log" || { cat "$log" >&2; fail "valgrind found errors"; }
  check_text_run "valgrind" "$out" "$err" "$status"
  grep -E 'definitely lost|indirectly lost|possibly lost|All heap blocks were freed' "$log" || true
  echo "memcheck: ok"
}

mode=${1:-}
shift || true
case "$mode" in
  arguments) arguments "$@" ;;
  plot-decision) plot_decision "$@" ;;
  no-server) no_server "$@" ;;
  flood) flood "$@" ;;
  window-g) window_g "$@" ;;
  window-end) window_end "$@" ;;
  signals) signals "$@" ;;
  write-errors) write_errors "$@" ;;
  video-drivers) video_drivers "$@" ;;
  no-thread) no_thread "$@" ;;
  no-gl) no_gl "$@" ;;
  process-limit) process_limit "$@" ;;
  address-space) address_space "$@" ;;
  small-stack) small_stack "$@" ;;
  sound-process-limit) sound_process_limit "$@" ;;
  sound-address-space) sound_address_space "$@" ;;
  out-of-memory) out_of_memory "$@" ;;
  display-faults) display_faults "$@" ;;
  close-once) close_once "$@" ;;
  memcheck-build) memcheck_build "$@" ;;
  memcheck) memcheck "$@" ;;
  *) fail "usage: program_test.sh arguments|plot-decision|no-server|flood|window-end|window-g|signals|write-errors|video-drivers|no-thread|no-gl|process-limit|address-space|small-stack|sound-process-limit|sound-address-space|out-of-memory|display-faults|close-once|memcheck-build|memcheck ..." ;;
esac
