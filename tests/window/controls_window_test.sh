#!/usr/bin/env bash
# sortbench's real window under Xvfb with and without --controls: the close
# request (as a window manager sends it for the close button) ends a
# --controls run with status 0 and only counts as a key in a plain one;
# Escape and q end a --controls run; Space pauses it, and the title says so
# and gives the speed.
#
#   controls_window_test.sh SORTBENCH CLOSE_HELPER OUTPUT_DIR
#
# Every outside command runs under timeout; waits poll with generous
# deadlines and never decide anything by how long a step took.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

running() {
  [ -e "/proc/$1/stat" ] && [ "$(sed 's/.*) //' "/proc/$1/stat" | cut -d' ' -f1)" != Z ]
}

program=$1 helper=$2 output=$3
rm -rf "$output"
mkdir -p "$output"
xvfb_pid="" run_pid=""
# shellcheck disable=SC2317  # runs from the trap
cleanup() {
  [ -n "$run_pid" ] && kill -KILL "$run_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  true
}
trap cleanup EXIT

timeout 300 Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$output/display" >"$output/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 20 grep -q '[0-9]' "$output/display" || { cat "$output/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(tr -dc 0-9 <"$output/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# SDL's D-Bus and Mesa keep memory to the end (see window_test.sh).
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# start NAME ARGS...: the program, its window's id in $id.
start() {
  local name=$1
  shift
  "$program" "$@" </dev/null >"$output/$name.out" 2>"$output/$name.err" &
  run_pid=$!
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^sortbench' | head -n 1)
  [ -n "$id" ] || { cat "$output/$name.err" >&2; fail "$name: no visible sortbench window"; }
}

# ends NAME: the run ends by itself with status 0.
ends() {
  wait_for 60 eval '! running '"$run_pid" || fail "$1: still running"
  local status=0
  wait "$run_pid" || status=$?
  run_pid=""
  [ "$status" -eq 0 ] || { cat "$output/$1.err" >&2; fail "$1: status $status, not 0"; }
}

title_is() { [ "$(timeout 10 xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; }

# Space pauses, and the title says so with the speed; Escape ends the run.
start escape --controls --speed 4
wait_for 20 title_is "sortbench (speed 4x)" || fail "title $(xdotool getwindowname "$id"), not with the speed"
timeout 10 xdotool key --window "$id" space
wait_for 20 title_is "sortbench (paused, speed 4x)" || fail "title $(xdotool getwindowname "$id") after Space"
timeout 10 xdotool key --window "$id" minus space
wait_for 20 title_is "sortbench (speed 2x)" || fail "title $(xdotool getwindowname "$id") after - and Space"
timeout 10 xdotool key --window "$id" Escape
ends escape
grep -q 'verdisch' "$output/escape.out" && fail "escape: the run went on to its closing word"
echo "Escape and the title: ok"

start quit --controls
title_is sortbench || fail "title $(xdotool getwindowname "$id") with the default speed"
timeout 10 xdotool key --window "$id" q
ends quit
echo "q: ok"

start close --controls
timeout 10 "$helper" "$id"
ends close
echo "close button with --controls: ok"

# Without --controls a close request is one key press and nothing more.
start plain --speed 10
timeout 10 "$helper" "$id"
sleep 1
running "$run_pid" || fail "plain: a close request ended a run without --controls"
timeout 10 xwininfo -id "$id" | grep -q 'Map State: IsViewable' || fail "plain: the window closed"
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null || true
run_pid=""
echo "close button without --controls: ok"
