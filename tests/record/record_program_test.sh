#!/usr/bin/env bash
# sortbench-record as a program: its videos read back with ffprobe and
# ffmpeg, its failures, and its signals.
#
#   record_program_test.sh mp4-clip RECORDER FRAME_PROBE WORK_DIR
#     Entries 5-6 to MP4: ffprobe's stream is H.264 yuv420p, 1280x960 at
#     60 fps, as long as the two entries' pauses, their work and the tail;
#     the last frame shows Shell Sort 2's green diagonal and six labels.
#   record_program_test.sh whole-run RECORDER FRAME_PROBE WORK_DIR
#     A whole run to GIF at 1 fps: the last frame shows the thirteen labels,
#     the closing word, the last entry's green diagonal, and the times that
#     the run printed on stdout.
#   record_program_test.sh failures RECORDER WORK_DIR VERSION
#     --version and --help answer on stdout; then each bad input and each
#     failure: one line on stderr saying what is wrong, a non-zero status,
#     and nothing left at OUTPUT or beside it.
#   record_program_test.sh progress RECORDER WORK_DIR
#     With stderr on a pseudo-terminal (through script(1)), a progress line
#     written over and over in place, ended once the recording is done.
#   record_program_test.sh signals RECORDER WORK_DIR
#     SIGINT and SIGTERM in the middle of a recording end it at once, with
#     the temporary file and ffmpeg gone.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mode="$1"
recorder="$2"
shift 2

# The entries' pauses on their own, as the program makes them: Shell Sort
# 8 x 300 ms and Shell Sort 2 2285 x 1 ms, each with its 500 ms end state.
CLIP_PAUSES_S=5.685

# last_frame VIDEO OUT.rgb: the video's last frame as raw rgb24.
last_frame() {
  local frames
  frames="$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$1")"
  timeout 120 ffmpeg -v error -nostdin -i "$1" -vf "select=eq(n\,$((frames - 1)))" \
    -frames:v 1 -f rawvideo -pix_fmt rgb24 -y "$2"
}

# times STDOUT: the printed times, one per line.
times() { awk '/Elaps:/ { print $2 }' "$1"; }

case "$mode" in
  mp4-clip)
    probe="$1"; work="$2"
    rm -rf "$work"; mkdir -p "$work"
    timeout 300 "$recorder" --entries 5-6 "$work/clip.mp4" >"$work/stdout" 2>"$work/stderr" \
      || fail "status $? $(cat "$work/stderr")"
    [ ! -s "$work/stderr" ] || fail "stderr not empty: $(cat "$work/stderr")"
    stream="$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames \
      -of default=nw=1 "$work/clip.mp4")"
    for field in codec_name=h264 pix_fmt=yuv420p width=1280 height=960 r_frame_rate=60/1; do
      grep -qx "$field" <<<"$stream" || fail "expected $field in: $stream"
    done
    frames="$(sed -n 's/^nb_read_frames=//p' <<<"$stream")"
    # Pauses, the timed phases that stdout shows, the plots' own work (a
    # fraction of a second, more under the sanitizers) and the 3 s tail.
    timed="$(times "$work/stdout" | sed -n '5,6p' | awk '{ s += $1 } END { print s }')"
    awk -v n="$frames" -v p="$CLIP_PAUSES_S" -v t="$timed" 'BEGIN {
      least = p + t + 3; length_s = n / 60
      if (length_s < least - 1 / 60 || length_s > least + 1.0) {
        printf "%d frames (%.3f s) for %.3f s of pauses, work and tail\n", n, length_s, least
        exit 1
      }
    }' || fail "the clip's length"
    last_frame "$work/clip.mp4" "$work/last.rgb"
    "$probe" "$work/last.rgb" 2 >"$work/last.txt"
    labels=("Bubble Sort" "Shaker Sort" "Selection Sort" "Insert Sort" "Shell Sort" "Shell Sort 2")
    for k in 1 2 3 4 5 6; do
      grep -q "^row $((2 * k - 1)): ${labels[k - 1]} *\$" "$work/last.txt" \
        || fail "label $k: $(cat "$work/last.txt")"
    done
    grep -qx "row 13:  \{22\}" "$work/last.txt" || fail "entry 7's label shows"
    grep -qx "diagonal: 460" "$work/last.txt" || fail "no green diagonal: $(tail -2 "$work/last.txt")"
    grep -qx "off-diagonal: 0" "$work/last.txt" || fail "stray points: $(tail -2 "$work/last.txt")"
    ;;

  whole-run)
    probe="$1"; work="$2"
    rm -rf "$work"; mkdir -p "$work"
    timeout 600 "$recorder" --fps 1 "$work/run.gif" >"$work/stdout" 2>"$work/stderr" \
      || fail "status $? $(cat "$work/stderr")"
    [ "$(grep -c Elaps: "$work/stdout")" -eq 13 ] || fail "stdout: $(cat "$work/stdout")"
    last_frame "$work/run.gif" "$work/last.rgb"
    "$probe" "$work/last.rgb" 1 >"$work/last.txt"
    k=0
    while IFS= read -r label && IFS= read -r elapsed; do
      k=$((k + 1))
      grep -qx "row $((2 * k - 1)): $label *" "$work/last.txt" || fail "label $k ($label)"
      grep -qx "row $((2 * k)): $elapsed *" "$work/last.txt" \
        || fail "time $k: stdout has '$elapsed', the picture $(grep "^row $((2 * k)):" "$work/last.txt")"
    done <"$work/stdout"
    [ "$k" -eq 13 ] || fail "$k entries on stdout"
    grep -qx "row 30: verdisch........ *" "$work/last.txt" || fail "closing word: $(grep '^row 30' "$work/last.txt")"
    grep -qx "diagonal: 460" "$work/last.txt" || fail "no green diagonal"
    grep -qx "off-diagonal: 0" "$work/last.txt" || fail "stray points"
    ;;

  failures)
    work="$1"; version="$2"
    rm -rf "$work"; mkdir -p "$work/out" "$work/bin"
    [ "$("$recorder" --version)" = "sortbench-record $version" ] || fail "--version: $("$recorder" --version)"
    "$recorder" --help >"$work/help" || fail "--help: status $?"
    grep -q '^usage: sortbench-record \[--fps N\] \[--scale S\] \[--entries A-B\] \[--tail SECONDS\] OUTPUT$' \
      "$work/help" || fail "--help: $(head -1 "$work/help")"
    # Stand-ins for ffmpeg: one that gives up after some frames with a
    # message of its own, one that is killed after some frames.
    cat >"$work/bin-failing" <<'FAKE'
#!/bin/sh
head -c 3000000 >/dev/null
echo "stand-in encoder: cannot go on" >&2
exit 3
FAKE
    cat >"$work/bin-killed" <<'FAKE'
#!/bin/sh
head -c 3000000 >/dev/null
kill -KILL $$
FAKE
    chmod +x "$work/bin-failing" "$work/bin-killed"
    mkdir -p "$work/failing" "$work/killed"
    ln -sf "$work/bin-failing" "$work/failing/ffmpeg"
    ln -sf "$work/bin-killed" "$work/killed/ffmpeg"
    failures=0
    program="$recorder"
    # check NAME EXPECTED_MESSAGE_REGEX OUTPUT [ENV=VALUE...] -- ARGS...
    check() {
      local name="$1" pattern="$2" output="$3"
      shift 3
      local envs=()
      while [ "$1" != -- ]; do envs+=("$1"); shift; done
      shift
      local status=0
      timeout 300 env "${envs[@]}" "$program" "$@" >"$work/stdout" 2>"$work/stderr" \
        || status=$?
      local problem=""
      [ "$status" -ne 0 ] || problem="status 0"
      [ "$status" -ne 124 ] || problem="still running after 300 s"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || problem="$problem; not one line on stderr"
      grep -Eq "^sortbench-record: .*$pattern" "$work/stderr" || problem="$problem; message"
      [ ! -e "$output" ] || problem="$problem; $output left behind"
      if [ -d "$(dirname "$output")" ] &&
         [ -n "$(find "$(dirname "$output")" -maxdepth 1 -name '.*.*' -print -quit)" ]; then
        problem="$problem; a temporary file left behind"
      fi
      if [ -n "$problem" ]; then
        echo "FAIL $name: $problem (status $status): $(head -c 600 "$work/stderr")" >&2
        failures=$((failures + 1))
      fi
    }
    o="$work/out"
    check "unknown extension" "must end in \.mp4 .*or \.gif" "$o/run.avi" -- "$o/run.avi"
    check "no extension" "must end in \.mp4 .*or \.gif" "$o/run" -- "$o/run"
    check "missing folder" "cannot write in the folder .*No such file" "$o/none/run.mp4" -- "$o/none/run.mp4"
    check "folder not writable" "cannot write in the folder" /proc/run.gif -- /proc/run.gif
    mkdir "$o/dir.gif"
    check "output is a folder" "it is a folder" "$o/dir.gif/x" -- "$o/dir.gif"
    rmdir "$o/dir.gif"
    check "no output" "no OUTPUT" "$o/x" --
    check "two outputs" "only one OUTPUT" "$o/a.gif" -- "$o/a.gif" "$o/b.gif"
    check "unknown option" "unknown option \"--speed\"" "$o/run.gif" -- --speed 2 "$o/run.gif"
    check "option without value" "--fps needs a value" "$o/run.gif" -- "$o/run.gif" --fps
    for bad in 0 121 abc 6x -5 "" 1.5 " 60"; do
      check "fps '$bad'" "--fps takes a whole number from 1 to 120" "$o/run.mp4" -- --fps "$bad" "$o/run.mp4"
    done
    check "gif fps 51" "too fast for a GIF.*at most 50" "$o/run.gif" -- --fps 51 "$o/run.gif"
    for bad in 0 9 x; do
      check "scale '$bad'" "--scale takes a whole number from 1 to 8" "$o/run.mp4" -- --scale="$bad" "$o/run.mp4"
    done
    for bad in 0-3 3-14 5-4 0 14; do
      check "entries '$bad'" "--entries $bad is out of range" "$o/run.gif" -- --entries "$bad" "$o/run.gif"
    done
    for bad in x 1- -3 1-2-3 ""; do
      check "entries '$bad'" "--entries takes A-B" "$o/run.gif" -- --entries "$bad" "$o/run.gif"
    done
    check "tail negative" "--tail must not be negative" "$o/run.gif" -- --tail -1 "$o/run.gif"
    for bad in abc 1e3 . 3. 3601 inf; do
      check "tail '$bad'" "--tail takes seconds" "$o/run.gif" -- --tail "$bad" "$o/run.gif"
    done
    check "ffmpeg missing" "ffmpeg, which writes \.mp4 files, is not in PATH" "$o/run.mp4" \
      PATH="$work/bin" -- "$o/run.mp4"
    check "ffmpeg failing" "ended with status 3: stand-in encoder: cannot go on" "$o/run.mp4" \
      PATH="$work/failing:$PATH" -- --entries 12 "$o/run.mp4"
    check "ffmpeg killed" "killed by signal 9" "$o/run.mp4" \
      PATH="$work/killed:$PATH" -- --entries 12 "$o/run.mp4"
    # A full disk, as a limit on the size of files: the GIF's writes fail,
    # and ffmpeg, whose writes fail too, ends.
    printf '#!/bin/sh\nulimit -f 8\nexec "%s" "$@"\n' "$recorder" >"$work/limited"
    chmod +x "$work/limited"
    program="$work/limited"
    check "disk full (gif)" "cannot write .*File too large" "$o/run.gif" -- --entries 5 "$o/run.gif"
    check "disk full (mp4)" "ffmpeg (was killed by signal 25|ended with status)" "$o/run.mp4" \
      -- --entries 5 "$o/run.mp4"
    # Results that standard output cannot take: the run failed.
    printf '#!/bin/sh\nexec "%s" "$@" >/dev/full\n' "$recorder" >"$work/full-stdout"
    chmod +x "$work/full-stdout"
    program="$work/full-stdout"
    check "stdout full" "cannot write the results to standard output: No space left" "$o/run.gif" \
      -- --entries 12 "$o/run.gif"
    program="$recorder"
    [ "$failures" -eq 0 ] || fail "$failures cases"
    ;;

  progress)
    work="$1"
    rm -rf "$work"; mkdir -p "$work"
    printf '#!/bin/sh\nexec "%s" --entries 12 "%s" >/dev/null\n' "$recorder" "$work/run.gif" \
      >"$work/run"
    chmod +x "$work/run"
    timeout 300 script -qec "$work/run" /dev/null >"$work/terminal" </dev/null \
      || fail "status $?: $(cat -v "$work/terminal")"
    [ -s "$work/run.gif" ] || fail "no recording"
    # NX_QSort's 500 ms end state and the 3 s tail: 3.5 s and a little work.
    tr '\r' '\n' <"$work/terminal" | grep -Eq '^sortbench-record: entry 12, +0\.0 s of 3\.[5-9] s written *$' \
      || fail "no first progress line: $(cat -v "$work/terminal")"
    tr '\r' '\n' <"$work/terminal" | grep -Eq '^sortbench-record: entry 12, +3\.[5-9] s of 3\.[5-9] s written *$' \
      || fail "no last progress line: $(cat -v "$work/terminal")"
    [ "$(tail -c 2 "$work/terminal" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the line is left open"
    ;;

  signals)
    work="$1"
    rm -rf "$work"; mkdir -p "$work"
    for signal in INT TERM; do
      "$recorder" "$work/run.mp4" >/dev/null 2>"$work/stderr" &
      pid=$!
      # Until the recording is under way: its temporary file exists and
      # ffmpeg runs as its child.
      deadline=$((SECONDS + 120))
      until [ -n "$(find "$work" -maxdepth 1 -name '.run.mp4.*' -size +0 -print -quit)" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no temporary file appeared"
        sleep 0.05
      done
      child="$(pgrep -P "$pid" ffmpeg || true)"
      [ -n "$child" ] || fail "no ffmpeg child"
      kill -"$signal" "$pid"
      status=0
      timeout 30 tail --pid="$pid" -f /dev/null || fail "still running after SIG$signal"
      wait "$pid" || status=$?
      [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || fail "SIG$signal: status $status"
      [ ! -e "/proc/$child" ] || fail "ffmpeg still running after SIG$signal"
      [ -z "$(ls -A "$work" | grep -v stderr)" ] || fail "left behind: $(ls -A "$work")"
    done
    ;;

  *)
    fail "unknown mode $mode"
    ;;
esac
