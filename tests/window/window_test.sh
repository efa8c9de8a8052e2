#!/usr/bin/env bash
# The platform's window as a user meets it.
#
#   window_test.sh real PROBE CLOSE_HELPER OUTPUT_DIR ICONS_DIR
#     Under a private Xvfb: the window's title, size, icon (the menu's icon
#     of that size in ICONS_DIR/SIZExSIZE/sortbench.png) and picture (also
#     scaled and letterboxed), keys, modifier and lock keys, a key held down
#     that repeats, a close request that only counts as a key, a clean exit
#     with the program's status, and SIGTERM.
#   window_test.sh no-display PROBE
#   window_test.sh no-display-benchmark SORTBENCH
#     With no display and no keyboard: one line on stderr, the text lines on
#     standard output, and the run goes to its end.
#
# Every outside command runs under timeout; waits poll with generous
# deadlines and never decide anything by how long a step took.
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

has_line() { grep -qxF -- "$2" "$1" 2>/dev/null; }

# Still running: neither gone nor a zombie waiting to be reaped.
running() {
  [ -e "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]
}

# wait_exit PID LIMIT_SECONDS: sets exit_status, or fails when the process is
# still there after the (generous) limit.
wait_exit() {
  if ! wait_for "$2" eval '! running '"$1"; then
    kill -KILL "$1" 2>/dev/null || true
    fail "process $1 still running after $2 s"
  fi
  exit_status=0
  wait "$1" || exit_status=$?
}

# The probe with no display and no keyboard: its waits end at once.
no_display() {
  local probe=$1 status=0
  out=$(mktemp) err=$(mktemp)
  trap 'rm -f "$out" "$err"' EXIT
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$probe" - \
    </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -eq 7 ] || { cat "$err" >&2; fail "probe exited $status, not 7"; }
  [ "$(wc -l <"$err")" -eq 1 ] || { cat "$err" >&2; fail "stderr should hold one line"; }
  grep -q '^window_probe: no display available (.*); showing text on standard output$' "$err" ||
    { cat "$err" >&2; fail "stderr does not say that there is no display"; }
  local expected
  expected=$(printf '%s\n' "no window" "Hello from the probe" "wrapped text" "drawn" \
    "wait 1 ended" "wait 2 ended" "wait 3 ended")
  [ "$(cat "$out")" = "$expected" ] || {
    diff <(echo "$expected") "$out" >&2 || true
    fail "standard output differs"
  }
  echo "no-display probe: ok"
}

# The whole benchmark with plots off and no display.
no_display_benchmark() {
  local program=$1 status=0
  out=$(mktemp) err=$(mktemp)
  trap 'rm -f "$out" "$err"' EXIT
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 600 "$program" -g \
    </dev/null >"$out" 2>"$err" || status=$?
  [ "$status" -eq 0 ] || { cat "$err" >&2; fail "sortbench exited $status"; }
  [ "$(wc -l <"$err")" -eq 1 ] && grep -q 'no display available' "$err" ||
    { cat "$err" >&2; fail "stderr should hold the one no-display line"; }
  [ "$(wc -l <"$out")" -eq 26 ] || { cat "$out" >&2; fail "expected 13 labels and 13 times"; }
  [ "$(head -n 1 "$out")" = "Bubble Sort" ] && [ "$(sed -n 25p "$out")" = "Kelbrin_QSort" ] ||
    { cat "$out" >&2; fail "labels out of place"; }
  [ "$(grep -c '^  Elaps: [ 0-9][0-9]\.[0-9]\{7\} s$' "$out")" -eq 13 ] ||
    { cat "$out" >&2; fail "expected 13 time lines"; }
  echo "no-display benchmark: ok"
}

# window_icon ID ICONS_DIR OUTPUT_DIR: the window's _NET_WM_ICON is the menu's
# icon of its size, pixel for pixel: clear around a light-grey edge, black
# inside, with light-red and light-green points.
window_icon() {
  local id=$1 icons=$2 output=$3 values
  values=$(timeout 10 xprop -id "$id" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON |
    sed -n 's/^_NET_WM_ICON=//p' | tr -d ' ' | tr ',' '\n')
  [ -n "$values" ] || fail "the window has no icon (_NET_WM_ICON)"
  local width height
  width=$(sed -n 1p <<<"$values")
  height=$(sed -n 2p <<<"$values")
  # After the size, one ARGB value a pixel, row by row.
  tail -n +3 <<<"$values" >"$output/icon.argb"
  [ "$(wc -l <"$output/icon.argb")" -eq $((width * height)) ] ||
    fail "the window's ${width}x${height} icon holds $(wc -l <"$output/icon.argb") pixels"
  pixel() { sed -n "$(($2 * width + $1 + 1))p" "$output/icon.argb"; }
  local margin=$((width / 16))
  [ "$(pixel 0 0)" -eq 0 ] || fail "the icon's corner is $(pixel 0 0), not clear"
  [ "$(pixel "$margin" "$margin")" -eq $((0xFFAAAAAA)) ] ||
    fail "the icon's edge at ($margin, $margin) is $(pixel "$margin" "$margin"), not opaque light grey"
  [ "$(pixel $((width / 2)) $((height - margin - 1)))" -eq $((0xFFAAAAAA)) ] || fail "the icon has no lower edge"
  local colour
  for colour in $((0xFF000000)) $((0xFF55FF55)) $((0xFFFF5555)); do
    grep -qx "$colour" "$output/icon.argb" || fail "the icon has no pixel of colour $(printf '%X' "$colour")"
  done
  local menu="$icons/${width}x${height}/sortbench.png"
  [ -f "$menu" ] || fail "the window's icon is ${width}x${height}, a size the menu has no icon of"
  timeout 20 convert "$menu" -depth 8 rgba:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d' |
    awk 'NR % 4 == 1 { r = $1 } NR % 4 == 2 { g = $1 } NR % 4 == 3 { b = $1 }
         NR % 4 == 0 { printf "%.0f\n", $1 * 16777216 + r * 65536 + g * 256 + b }' >"$output/icon.menu"
  local first
  first=$(cmp "$output/icon.argb" "$output/icon.menu" 2>&1 | sed -n 's/.* line \([0-9]*\)$/\1/p') || true
  cmp -s "$output/icon.argb" "$output/icon.menu" ||
    fail "the window's icon differs from $menu first at pixel $((${first:-1} - 1)) (kept in $output)"
}

real() {
  local probe=$1 helper=$2 output=$3 icons=$4
  rm -rf "$output"
  mkdir -p "$output"
  # Not local: the exit trap needs them.
  xvfb_pid="" probe_pid=""
  # shellcheck disable=SC2317  # runs from the trap
  cleanup() {
    [ -n "$probe_pid" ] && kill -KILL "$probe_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    true
  }
  trap cleanup EXIT

  # Xvfb picks a free display itself and writes its number once it listens.
  # -noreset: by default it starts over whenever its last client leaves, and
  # a client that connects just then can be turned away.
  timeout 300 Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
    3>"$output/display" >"$output/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_for 20 grep -q '[0-9]' "$output/display" || { cat "$output/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(tr -dc 0-9 <"$output/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  # In a sanitized build, no leak check on the window's runs: D-Bus and Mesa,
  # which SDL loads, keep memory to the end (Mesa's in a library already
  # unloaded then, beyond any suppression). The runs without a display check
  # the program's own memory.
  export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

  local out=$output/probe.out err=$output/probe.err
  "$probe" "$output/expected.ppm" </dev/null >"$out" 2>"$err" &
  probe_pid=$!
  wait_for 60 has_line "$out" drawn || { cat "$out" "$err" >&2; fail "the probe did not draw"; }
  has_line "$out" "window open" || { cat "$out" "$err" >&2; fail "the probe has no window"; }

  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^window_probe$' | head -n 1)
  [ -n "$id" ] || fail "no visible window titled window_probe"
  local geometry
  geometry=$(timeout 10 xwininfo -id "$id")
  grep -q 'Width: 640$' <<<"$geometry" && grep -q 'Height: 480$' <<<"$geometry" ||
    { echo "$geometry" >&2; fail "the window is not 640x480"; }
  window_icon "$id" "$icons" "$output"
  # Whole on the screen, so that its pixels can be read back.
  timeout 10 xdotool windowmove "$id" 0 0

  # shows_picture NAME: the window's pixels equal $output/NAME.png.
  shows_picture() {
    timeout 10 import -window "$id" "$output/$1-shown.png" 2>/dev/null || return 1
    local differing
    differing=$(timeout 20 compare -metric AE "$output/$1-shown.png" "$output/$1.png" null: 2>&1) || true
    echo "$differing" >"$output/$1-differing"
    [ "$differing" = "0" ]
  }
  # expect_picture NAME: waits for it, and on failure reports where it differs.
  expect_picture() {
    wait_for 20 shows_picture "$1" && return 0
    timeout 20 compare "$output/$1-shown.png" "$output/$1.png" "$output/$1-difference.png" 2>/dev/null || true
    local first
    first=$(timeout 20 convert "$output/$1-shown.png" "$output/$1.png" -compose difference \
      -composite -threshold 0 txt:- | grep -v '#000000' | sed -n 2p) || true
    fail "window shows $(cat "$output/$1-differing") pixels unlike $1.png; first: $first (pictures kept in $output)"
  }

  timeout 20 convert "$output/expected.ppm" "$output/screen.png"
  expect_picture screen

  # Twice the size: every pixel becomes a 2x2 block, never a blend.
  timeout 20 convert "$output/screen.png" -sample 200% "$output/doubled.png"
  timeout 10 xdotool windowsize "$id" 1280 960
  expect_picture doubled

  # Too wide for 4:3: the picture keeps its shape between black bars.
  timeout 20 convert "$output/screen.png" -background black -gravity center -extent 1000x480 \
    "$output/letterboxed.png"
  timeout 10 xdotool windowsize "$id" 1000 480
  expect_picture letterboxed

  # Modifier and lock keys alone do not count. Nothing can show that an event
  # was ignored, so this only waits long enough for a wrongly counted key to
  # have ended the wait; a correct program passes however slow the machine.
  timeout 10 xdotool key --window "$id" shift ctrl alt super \
    Caps_Lock Caps_Lock Num_Lock Num_Lock Scroll_Lock Scroll_Lock
  sleep 1
  ! has_line "$out" "wait 1 ended" || fail "a modifier key ended the wait"

  timeout 10 xdotool key --window "$id" a
  wait_for 20 has_line "$out" "wait 1 ended" || fail "a key press did not end the wait"

  timeout 10 "$helper" "$id"
  wait_for 20 has_line "$out" "wait 2 ended" || fail "a close request did not end the wait"
  timeout 10 xwininfo -id "$id" | grep -q 'Map State: IsViewable' ||
    fail "the window did not stay open after the close request"

  timeout 10 xdotool key --window "$id" Return
  wait_for 30 has_line "$out" "wait 3 ended" || fail "the third wait did not end"
  wait_exit "$probe_pid" 30
  probe_pid=""
  [ "$exit_status" -eq 7 ] || { cat "$err" >&2; fail "probe exited $exit_status, not its 7"; }

  # SIGTERM ends a program that is waiting for a key.
  "$probe" - hold </dev/null >"$out" 2>"$err" &
  probe_pid=$!
  wait_for 60 has_line "$out" drawn || { cat "$out" "$err" >&2; fail "the second probe did not draw"; }
  # A key held down counts again at each automatic repeat, as a console's
  # keyboard gives them: one hold ends wait after wait.
  id=$(timeout 20 xdotool search --sync --onlyvisible --name '^window_probe$' | head -n 1)
  [ -n "$id" ] || fail "no visible window for the second probe"
  timeout 10 xdotool keydown --window "$id" a
  wait_for 20 has_line "$out" "wait 3 ended" || {
    timeout 10 xdotool keyup --window "$id" a
    fail "a key held down did not repeat: $(grep -c ended "$out") waits ended"
  }
  timeout 10 xdotool keyup --window "$id" a
  kill -TERM "$probe_pid"
  wait_exit "$probe_pid" 10
  probe_pid=""
  [ "$exit_status" -eq 143 ] || fail "SIGTERM gave status $exit_status, not 143"
  echo "real window: ok"
}

mode=${1:-}
shift || true
case "$mode" in
  real) real "$@" ;;
  no-display) no_display "$@" ;;
  no-display-benchmark) no_display_benchmark "$@" ;;
  *) fail "usage: window_test.sh real|no-display|no-display-benchmark ..." ;;
esac
