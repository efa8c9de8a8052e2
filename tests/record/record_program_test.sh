#!/usr/bin/env bash
# sortbench-record as a program: its videos read back with ffprobe and
# ffmpeg, its failures, its signals, its files and its times.
#
#   record_program_test.sh mp4-clip RECORDER FRAME_PROBE WORK_DIR
#     Entries 5-6 to MP4: ffprobe's stream is H.264 yuv420p, 1280x960 at
#     60 fps, tagged BT.601 in limited range, as long as the two entries'
#     pauses, their work and the tail; the last frame shows Shell Sort 2's
#     green diagonal and six labels. Then entry 6 at --fps 30 with a 20 s
#     tail: a 30/1 stream of that length, frame for frame.
#   record_program_test.sh whole-run RECORDER FRAME_PROBE WORK_DIR
#     A whole run to GIF at 1 fps: the last frame shows the thirteen labels,
#     the closing word, the last entry's green diagonal, and the times that
#     the run printed on stdout; the GIF loops forever.
#   record_program_test.sh input RECORDER FRAME_PROBE WORK_DIR
#     --input descending: entry 12, which sorts nothing, ends on the input
#     as made, a falling line; the default input's does not.
#   record_program_test.sh long-gif RECORDER WORK_DIR
#     --fps 50 and --tail 3600, the largest values, to GIF: it lasts the
#     entry and the whole hour, in delays of 2/100 s and up.
#   record_program_test.sh failures RECORDER WORK_DIR VERSION
#     --version and --help answer on stdout; then each bad input and each
#     failure: one line on stderr saying what is wrong, a non-zero status,
#     nothing left at OUTPUT or beside it (an OUTPUT that was there stays as
#     it was), and, for what can be known at once, no run at all.
#   record_program_test.sh files RECORDER WORK_DIR
#     The finished video's permissions under umask 022 and 077, a name of
#     255 bytes, an existing file's permissions kept, a link's target
#     written (or made, when it is not there yet) and the link kept.
#   record_program_test.sh stills RECORDER WORK_DIR
#     Through a stand-in ffmpeg that keeps what it is sent: of a 60 s
#     tail's 3600 frames, at most two go down the pipe as pictures.
#   record_program_test.sh progress RECORDER WORK_DIR
#     With stderr on a pseudo-terminal (through script(1)), a progress line
#     written over and over in place, ended once the recording is done; with
#     stdout on the same terminal, the results' lines and the progress line
#     never written into each other.
#   record_program_test.sh signals RECORDER WORK_DIR
#     Each signal that ends a program, in the middle of a recording, ends it
#     at once with the signal's status, the temporary file and ffmpeg gone;
#     one ignored at start is still ignored; a recorder killed while ffmpeg
#     is stopped still ends it; ffmpeg runs 10 nicer than the recorder, at
#     most 19.
#   record_program_test.sh times RECORDER SORTBENCH WORK_DIR
#     The times that a recording prints against those of plain `sortbench
#     -g` runs, with a stand-in encoder that never catches up and keeps the
#     processors busy whenever it runs.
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
      -show_entries stream=color_space,color_range,color_primaries,color_transfer \
      -of default=nw=1 "$work/clip.mp4")"
    for field in codec_name=h264 pix_fmt=yuv420p width=1280 height=960 r_frame_rate=60/1 \
                 color_space=smpte170m color_range=tv color_primaries=bt709 color_transfer=bt709; do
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

    # At 30 fps, with a still of 20 s at the end, which ffmpeg repeats into
    # a constant rate: Shell Sort 2's pauses (2285 x 1 ms and its 500 ms end
    # state), its timed phase, the plots' work and the tail.
    timeout 300 "$recorder" --fps 30 --entries 6 --tail 20 "$work/tail.mp4" \
      >"$work/stdout" 2>"$work/stderr" || fail "--fps 30: status $? $(cat "$work/stderr")"
    stream="$(ffprobe -v error -count_frames -select_streams v:0 \
      -show_entries stream=r_frame_rate,avg_frame_rate,nb_read_frames -show_entries format=duration \
      -of default=nw=1 "$work/tail.mp4")"
    for field in r_frame_rate=30/1 avg_frame_rate=30/1; do
      grep -qx "$field" <<<"$stream" || fail "--fps 30: expected $field in: $stream"
    done
    frames="$(sed -n 's/^nb_read_frames=//p' <<<"$stream")"
    duration="$(sed -n 's/^duration=//p' <<<"$stream")"
    timed="$(times "$work/stdout" | sed -n 6p)"
    awk -v n="$frames" -v d="$duration" -v t="$timed" 'BEGIN {
      least = 2.285 + 0.5 + t + 20; length_s = n / 30
      if (length_s < least - 1 / 30 || length_s > least + 1.0 || d < length_s - 0.05 || d > length_s + 0.05) {
        printf "%d frames (%.3f s, %s s long) for %.3f s of pauses, work and tail\n", n, length_s, d, least
        exit 1
      }
    }' || fail "--fps 30: the video's length"
    last_frame "$work/tail.mp4" "$work/last.rgb"
    "$probe" "$work/last.rgb" 2 >"$work/last.txt"
    grep -qx "diagonal: 460" "$work/last.txt" || fail "--fps 30: the tail's last frame: $(tail -2 "$work/last.txt")"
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
    # Played over and over: right after the header, the screen and its 16
    # colours (61 bytes), the loop block "NETSCAPE2.0" with a count of 0.
    loop="21ff0b$(printf 'NETSCAPE2.0' | od -An -tx1 | tr -d ' \n')0301000000"
    [ "$(od -An -tx1 -j 61 -N 19 "$work/run.gif" | tr -d ' \n')" = "$loop" ] \
      || fail "no loop block that repeats forever: $(od -An -tx1 -j 61 -N 19 "$work/run.gif")"
    ;;

  input)
    probe="$1"; work="$2"
    rm -rf "$work"; mkdir -p "$work"
    # --input reaches the run: entry 12 sorts nothing, so its last frame
    # still shows the input as made, a falling line for descending, and
    # nothing else in the plot square.
    timeout 300 "$recorder" --input descending --entries 12 --tail 0 "$work/input.gif" \
      >/dev/null 2>"$work/stderr" || fail "--input descending: $(cat "$work/stderr")"
    last_frame "$work/input.gif" "$work/last.rgb"
    "$probe" "$work/last.rgb" 1 >"$work/last.txt"
    grep -qx "falling: 460" "$work/last.txt" || fail "--input descending: $(tail -3 "$work/last.txt")"
    grep -qx "off-diagonal: 460" "$work/last.txt" || fail "--input descending: $(tail -3 "$work/last.txt")"
    # The default input's entry 12 shows the shuffle instead.
    timeout 300 "$recorder" --entries 12 --tail 0 "$work/random.gif" \
      >/dev/null 2>"$work/stderr" || fail "the default input: $(cat "$work/stderr")"
    last_frame "$work/random.gif" "$work/last.rgb"
    "$probe" "$work/last.rgb" 1 >"$work/random.txt"
    if grep -qx "falling: 460" "$work/random.txt"; then
      fail "the default input's entry 12 shows a falling line"
    fi
    ;;

  long-gif)
    work="$1"
    rm -rf "$work"; mkdir -p "$work"
    timeout 300 "$recorder" --fps 50 --tail 3600 --entries 13 "$work/long.gif" \
      >"$work/stdout" 2>"$work/stderr" || fail "status $? $(cat "$work/stderr")"
    # The hour, after Kelbrin_QSort's timed phase, its passes of 10 ms (a
    # few seconds) and its 500 ms end state: no frame's delay holds that
    # much, and no delay is short of 2/100 s.
    ffprobe -v error -select_streams v:0 -show_entries packet=duration_time -of csv=p=0 \
      "$work/long.gif" >"$work/delays"
    timed="$(times "$work/stdout" | sed -n 13p)"
    awk -v t="$timed" '{ total += $1; n++; if ($1 < shortest || n == 1) shortest = $1 }
      END {
        least = 3600 + 0.5 + t
        if (total < least - 0.01 || total > least + 6 || shortest < 0.02) {
          printf "%d frames, %.2f s in all (shortest %.2f s), for at least %.2f s\n", n, total, shortest, least
          exit 1
        }
      }' "$work/delays" || fail "the GIF's length"
    ;;

  failures)
    work="$1"; version="$2"
    rm -rf "$work"; mkdir -p "$work/out" "$work/bin"
    [ "$("$recorder" --version)" = "sortbench-record $version" ] || fail "--version: $("$recorder" --version)"
    "$recorder" --help >"$work/help" || fail "--help: status $?"
    grep -q '^usage: sortbench-record \[--sound\] \[--fps N\] \[--scale S\] \[--entries A-B\]$' \
      "$work/help" || fail "--help: $(head -1 "$work/help")"
    # Answers that standard output cannot take fail, full or closed.
    for option in --help --version; do
      status=0; "$recorder" "$option" >/dev/full 2>/dev/null || status=$?
      [ "$status" -eq 1 ] || fail "$option to a full disk: status $status"
      status=0; "$recorder" "$option" >&- 2>/dev/null || status=$?
      [ "$status" -eq 1 ] || fail "$option with stdout closed: status $status"
    done
    # Stand-ins for ffmpeg: one that gives up after some frames with a
    # message of its own, one that is killed after some frames, one that
    # takes every frame and then fails, one that takes every frame and
    # writes nothing, one that writes what is no MP4.
    stand_in() {
      mkdir -p "$work/$1"
      { echo '#!/bin/sh'; echo 'for arg; do out="${arg#file:}"; done'; cat; } >"$work/$1/ffmpeg"
      chmod +x "$work/$1/ffmpeg"
    }
    stand_in failing <<'FAKE'
head -c 3000000 >/dev/null
echo "stand-in encoder: cannot go on" >&2
exit 3
FAKE
    stand_in killed <<'FAKE'
head -c 3000000 >/dev/null
kill -KILL $$
FAKE
    stand_in late <<'FAKE'
cat >/dev/null
echo "stand-in encoder: gave up at the end" >&2
exit 4
FAKE
    stand_in silent <<'FAKE'
cat >/dev/null
FAKE
    stand_in garbage <<'FAKE'
cat >/dev/null
echo "not a video" >"$out"
FAKE
    failures=0
    program="$recorder"
    at_once=0
    # snapshot FILE: what it is, its links followed or not, or "none".
    snapshot() { stat -c '%F %a %s %Y %i' "$1" 2>/dev/null || echo none; stat -L -c '%F %s %Y' "$1" 2>/dev/null || true; }
    # check NAME EXPECTED_MESSAGE_REGEX OUTPUT [ENV=VALUE...] -- ARGS...
    check() {
      local name="$1" pattern="$2" output="$3"
      shift 3
      local envs=()
      while [ "$1" != -- ]; do envs+=("$1"); shift; done
      shift
      local before
      before="$(snapshot "$output")"
      local status=0
      timeout 300 env "${envs[@]}" "$program" "$@" >"$work/stdout" 2>"$work/stderr" \
        || status=$?
      local problem=""
      [ "$status" -ne 0 ] || problem="status 0"
      [ "$status" -ne 124 ] || problem="still running after 300 s"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] || problem="$problem; not one line on stderr"
      grep -Eq "^sortbench-record: .*$pattern" "$work/stderr" || problem="$problem; message"
      [ "$(snapshot "$output")" = "$before" ] || problem="$problem; $output changed or left behind"
      if [ -d "$(dirname "$output")" ] &&
         [ -n "$(find "$(dirname "$output")" -maxdepth 1 -name '.*.*' -print -quit)" ]; then
        problem="$problem; a temporary file left behind"
      fi
      # Known before the run: the run does not start, and prints nothing.
      [ "$at_once" -eq 0 ] || [ ! -s "$work/stdout" ] || problem="$problem; told only after the run started"
      if [ -n "$problem" ]; then
        echo "FAIL $name: $problem (status $status): $(head -c 600 "$work/stderr")" >&2
        failures=$((failures + 1))
      fi
    }
    o="$work/out"
    check "unknown extension" "must end in \.mp4 .*\.gif .*or \.wav or \.flac" "$o/run.avi" -- "$o/run.avi"
    check "no extension" "must end in \.mp4 .*\.gif .*or \.wav or \.flac" "$o/run" -- "$o/run"
    check "a GIF with sound" "a GIF has no sound: record to \.mp4 .*or to \.wav or \.flac" "$o/run.gif" \
      -- --sound "$o/run.gif"
    check "fps for the sound alone" "--fps sets the video, and .*run\.wav\" holds the sound alone" \
      "$o/run.wav" -- --fps 30 "$o/run.wav"
    check "scale for the sound alone" "--scale sets the video, and .*run\.flac\" holds the sound alone" \
      "$o/run.flac" -- --scale 2 "$o/run.flac"
    check "no output" "no OUTPUT" "$o/x" --
    check "two outputs" "only one OUTPUT" "$o/a.gif" -- "$o/a.gif" "$o/b.gif"
    check "unknown option" "unknown option \"--pace\"" "$o/run.gif" -- --pace 2 "$o/run.gif"
    check "option without value" "--fps needs a value" "$o/run.gif" -- "$o/run.gif" --fps
    check "option as a value" "--tail needs a value, and \"--fps\" is an option" "$o/x.gif" \
      -- --tail --fps 5 "$o/x.gif"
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
    for bad in 0.05 11; do
      check "speed '$bad'" "--speed $bad is out of range" "$o/run.gif" -- --speed "$bad" "$o/run.gif"
    done
    for bad in x 1e1 -2 2.; do
      check "speed '$bad'" "--speed takes a factor from 0.1 to 10" "$o/run.gif" -- --speed "$bad" "$o/run.gif"
    done
    check "input 'sorted'" "--input takes one of random, ascending, .*, not \"sorted\"" "$o/run.gif" \
      -- --input sorted "$o/run.gif"
    check "tail negative" "--tail must not be negative" "$o/run.gif" -- --tail -1 "$o/run.gif"
    for bad in abc 1e3 . 3. 3601 3600.5 inf; do
      check "tail '$bad'" "--tail takes seconds" "$o/run.gif" -- --tail "$bad" "$o/run.gif"
    done

    at_once=1
    check "missing folder" "cannot write in the folder .*No such file" "$o/none/run.mp4" -- "$o/none/run.mp4"
    check "folder not writable" "cannot write in the folder" /proc/run.gif -- /proc/run.gif
    mkdir "$o/dir.gif"
    check "output is a folder" "it is a folder" "$o/dir.gif" -- "$o/dir.gif"
    rmdir "$o/dir.gif"
    # A named pipe, and a link to one: a reader of the pipe would wait for
    # a video that never comes.
    mkfifo "$o/pipe.gif"
    ln -s pipe.gif "$o/link.gif"
    check "output is a FIFO" "cannot write .*pipe\.gif: it is a named pipe .*only to a regular file" \
      "$o/pipe.gif" -- --entries 13 "$o/pipe.gif"
    check "output links to a FIFO" "cannot write .*link\.gif: it is a named pipe" "$o/link.gif" \
      -- --entries 13 "$o/link.gif"
    rm "$o/pipe.gif" "$o/link.gif"
    long="$o/$(printf 'a%.0s' $(seq 252)).gif"
    check "a name of 256 bytes" "its name is 256 bytes long, and a name in its folder may have 255 at most" \
      "$long" -- --entries 13 "$long"
    # A link to the recorder's own stdout or stderr, which a shell has sent
    # to a file with >>: the results and the messages go there, so the file
    # is no place for the video, and the rename would take it away.
    for stream in stdout stderr; do
      ln -s "/dev/$stream" "$o/$stream.wav"
      echo "earlier line" >"$work/$stream.file"
      status=0
      if [ "$stream" = stdout ]; then
        timeout 300 "$recorder" --entries 13 "$o/$stream.wav" >>"$work/$stream.file" 2>"$work/stderr" ||
          status=$?
      else
        timeout 300 "$recorder" --entries 13 "$o/$stream.wav" 2>>"$work/$stream.file" >"$work/stdout" ||
          status=$?
        sed 1d "$work/$stream.file" >"$work/stderr"
      fi
      [ "$status" -eq 1 ] || fail "OUTPUT a link to $stream: status $status: $(cat "$work/stderr")"
      [ "$(head -n 1 "$work/$stream.file")" = "earlier line" ] ||
        fail "OUTPUT a link to $stream: the file behind it lost its earlier line"
      [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
        grep -q "^sortbench-record: cannot write .*$stream\.wav: it is the recorder's own standard $( [ "$stream" = stdout ] && echo output || echo error)" \
          "$work/stderr" || fail "OUTPUT a link to $stream: stderr $(cat "$work/stderr")"
      [ "$stream" = stderr ] || [ "$(wc -l <"$work/$stream.file")" -eq 1 ] ||
        fail "OUTPUT a link to stdout: the run started: $(head -n 3 "$work/$stream.file")"
      [ -z "$(find "$work" -maxdepth 1 -name '.*.*' -print -quit)" ] ||
        fail "OUTPUT a link to $stream: a temporary file left beside the file"
      rm "$o/$stream.wav"
    done
    check "ffmpeg missing" "ffmpeg, which writes \.mp4, \.wav and \.flac files, is not in PATH" \
      "$o/run.mp4" PATH="$work/bin" -- "$o/run.mp4"
    check "ffmpeg missing (wav)" "ffmpeg, which writes \.mp4, \.wav and \.flac files, is not in PATH" \
      "$o/run.wav" PATH="$work/bin" -- "$o/run.wav"
    # Another user's file in a sticky folder (as /tmp is), which the rename
    # at the end could not replace. Only root can make that here.
    if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
      mkdir -m 1777 "$work/sticky"
      echo "root's" >"$work/sticky/theirs.gif"
      printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups "%s" "$@"\n' \
        "$recorder" >"$work/as-nobody"
      chmod 755 "$work/as-nobody"
      program="$work/as-nobody"
      check "another user's file in a sticky folder" "cannot replace .*theirs\.gif: it belongs to another user" \
        "$work/sticky/theirs.gif" -- --entries 13 "$work/sticky/theirs.gif"
      program="$recorder"
    else
      echo "skipped: another user's file in a sticky folder (needs root to make one)"
    fi
    at_once=0

    check "ffmpeg failing" "ended with status 3: stand-in encoder: cannot go on" "$o/run.mp4" \
      PATH="$work/failing:$PATH" -- --entries 1 "$o/run.mp4"
    check "ffmpeg killed" "killed by signal 9" "$o/run.mp4" \
      PATH="$work/killed:$PATH" -- --entries 1 "$o/run.mp4"
    check "ffmpeg failing at the end" "ended with status 4: stand-in encoder: gave up at the end" "$o/run.mp4" \
      PATH="$work/late:$PATH" -- --entries 13 --tail 0 "$o/run.mp4"
    check "ffmpeg writing nothing" "ffmpeg ended without a video: it wrote nothing" "$o/run.mp4" \
      PATH="$work/silent:$PATH" -- --entries 13 --tail 0 "$o/run.mp4"
    check "ffmpeg writing no MP4" "ffmpeg ended without a video: what it wrote is no MP4" "$o/run.mp4" \
      PATH="$work/garbage:$PATH" -- --entries 13 --tail 0 "$o/run.mp4"
    check "ffmpeg writing no sound" "ffmpeg ended without the sound: it wrote nothing" "$o/run.wav" \
      PATH="$work/silent:$PATH" -- --entries 13 --tail 0 "$o/run.wav"
    check "ffmpeg writing no FLAC" "ffmpeg ended without the sound: what it wrote is no FLAC" \
      "$o/run.flac" PATH="$work/garbage:$PATH" -- --entries 13 --tail 0 "$o/run.flac"
    # A full disk, as a limit on the size of files: the GIF's writes fail,
    # and ffmpeg, whose writes fail too, ends.
    printf '#!/bin/sh\nulimit -f 8\nexec "%s" "$@"\n' "$recorder" >"$work/limited"
    chmod +x "$work/limited"
    program="$work/limited"
    check "disk full (gif)" "cannot write .*File too large" "$o/run.gif" -- --entries 1 "$o/run.gif"
    check "disk full (mp4)" "ffmpeg (was killed by signal 25|ended with status)" "$o/run.mp4" \
      -- --entries 1 "$o/run.mp4"
    # Results that standard output cannot take: the run failed, as soon as
    # the first line is lost.
    printf '#!/bin/sh\nexec "%s" "$@" >/dev/full\n' "$recorder" >"$work/full-stdout"
    chmod +x "$work/full-stdout"
    program="$work/full-stdout"
    check "stdout full" "cannot write the results to standard output: No space left" "$o/run.gif" \
      -- --entries 12 "$o/run.gif"
    # A closed stdout, which no file may take the place of.
    printf '#!/bin/sh\nexec "%s" "$@" >&-\n' "$recorder" >"$work/closed-stdout"
    chmod +x "$work/closed-stdout"
    program="$work/closed-stdout"
    for format in gif mp4; do
      check "stdout closed ($format)" "cannot write the results to standard output: Bad file descriptor" \
        "$o/run.$format" -- --entries 12 "$o/run.$format"
    done
    program="$recorder"
    [ "$failures" -eq 0 ] || fail "$failures cases"
    ;;

  files)
    work="$1"
    rm -rf "$work"; mkdir -p "$work"
    # record OUTPUT [UMASK]: a short recording, which must succeed.
    record() {
      (umask "${2:-022}"; timeout 300 "$recorder" --entries 13 --tail 0 "$1" >/dev/null 2>"$work/stderr") \
        || fail "$1: status $? $(cat "$work/stderr")"
      [ "$(head -c 6 "$1")" = GIF89a ] || fail "$1: no GIF written"
    }
    # New files as the umask has them, whatever the temporary file's own
    # permissions were; a name as long as the folder takes.
    long="$work/$(printf 'a%.0s' $(seq 251)).gif"
    record "$long" 022
    [ "$(stat -c %A "$long")" = "-rw-r--r--" ] || fail "umask 022: $(stat -c %A "$long")"
    record "$work/private.gif" 077
    [ "$(stat -c %A "$work/private.gif")" = "-rw-------" ] || fail "umask 077: $(stat -c %A "$work/private.gif")"
    # An existing file keeps its permissions; a link to one stays a link,
    # and the file it names is written.
    mkdir "$work/elsewhere"
    echo old >"$work/elsewhere/kept.gif"
    chmod 640 "$work/elsewhere/kept.gif"
    ln -s elsewhere/kept.gif "$work/link.gif"
    record "$work/link.gif" 022
    [ -L "$work/link.gif" ] || fail "the link was replaced: $(ls -l "$work/link.gif")"
    [ "$(stat -c %A "$work/elsewhere/kept.gif")" = "-rw-r-----" ] \
      || fail "an existing file's permissions: $(stat -c %A "$work/elsewhere/kept.gif")"
    # A link to a file not there yet: the file is made, the link stays.
    ln -s elsewhere/made.gif "$work/dangling.gif"
    record "$work/dangling.gif" 022
    [ -L "$work/dangling.gif" ] && [ -f "$work/elsewhere/made.gif" ] ||
      fail "a link to a file not there yet: $(ls -l "$work/dangling.gif" "$work/elsewhere")"
    [ -z "$(find "$work" -name '.*' -print)" ] || fail "left behind: $(find "$work" -name '.*')"
    ;;

  stills)
    work="$1"
    rm -rf "$work"; mkdir -p "$work/bin"
    # A stand-in ffmpeg that keeps the stream it is sent, and makes a file
    # that begins as an MP4 does.
    cat >"$work/bin/ffmpeg" <<'FAKE'
#!/bin/sh
for arg; do out="${arg#file:}"; done
cat >"$SENT"
printf '\000\000\000\010ftyp' >"$out"
FAKE
    chmod +x "$work/bin/ffmpeg"
    SENT="$work/sent.avi" PATH="$work/bin:$PATH" timeout 300 \
      "$recorder" --entries 13 --tail 60 "$work/run.mp4" >/dev/null 2>"$work/stderr" \
      || fail "--tail 60: status $? $(cat "$work/stderr")"
    # The tail is the video's last 3600 frames: of them at most two are sent
    # as pictures (the closing word, and the last frame, which ffmpeg needs
    # in full), the rest as empty repeats. (The frames of the entry itself
    # depend on how long its work took, so only the tail is counted.)
    python3 - "$work/sent.avi" <<'COUNT' || fail "a still tail is sent frame by frame"
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(b"movi") + 4
sizes = []
while at + 8 <= len(data):
    tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
    if tag == b"00db":
        sizes.append(size)
    at += 8 + size + (size & 1)
tail = sizes[-3600:]
pictures = sum(1 for size in tail if size > 0)
if len(sizes) < 3600 or pictures > 2:
    print("%d frames in all; of the last 3600, %d sent as pictures" % (len(sizes), pictures))
    sys.exit(1)
COUNT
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

    # The results on the same terminal: entry 12's time comes while its
    # progress line shows, entry 13's lines after it. The screen that a
    # terminal would show, each carriage return going back over the line:
    # every line is a result or a progress line, never the two in one.
    printf '#!/bin/sh\nexec "%s" --entries 12 "%s"\n' "$recorder" "$work/run.gif" >"$work/run"
    timeout 300 script -qec "$work/run" /dev/null >"$work/terminal" </dev/null \
      || fail "with stdout: status $?: $(cat -v "$work/terminal")"
    awk '{
      sub(/\r$/, ""); n = split($0, parts, "\r"); line = ""
      for (i = 1; i <= n; i++) line = parts[i] substr(line, length(parts[i]) + 1)
      sub(/ +$/, "", line); print line
    }' "$work/terminal" >"$work/screen"
    results="$(grep -Evc '^sortbench-record: entry 12, +[0-9.]+ s of [0-9.]+ s written$' "$work/screen" || true)"
    [ "$results" -eq 26 ] || fail "with stdout: $results other lines, not 26: $(cat -v "$work/screen")"
    grep -Ev '^sortbench-record: ' "$work/screen" | awk 'NR % 2 == 0 && !/^  Elaps: +[0-9]+\.[0-9]+ s$/ { exit 1 }' \
      || fail "with stdout: a time written into a progress line: $(cat -v "$work/screen")"
    [ "$(grep -Ev '^sortbench-record: ' "$work/screen" | sed -n '23p;25p' | tr '\n' /)" = "NX_QSort/Kelbrin_QSort/" ] \
      || fail "with stdout: the last names: $(cat -v "$work/screen")"
    grep -q '^sortbench-record: entry 12' "$work/screen" || fail "with stdout: no progress line"
    ;;

  signals)
    work="$1"; slow_encoder="$2"
    rm -rf "$work"; mkdir -p "$work"
    # The recorder as a job of its own, as an interactive shell starts it: a
    # script's background job would have SIGINT and SIGQUIT ignored, and so
    # would everything under a test run that was itself started in the
    # background, which the recorder must then keep ignoring: each start
    # puts the signals' default handling back.
    set -m
    ulimit -c 0  # SIGQUIT's core
    # start [nice N] ARGS...: the recorder in the background; then wait_for
    # its ffmpeg child.
    start() {
      env --default-signal=INT,QUIT "$@" >/dev/null 2>"$work/stderr" &
      pid=$!
    }
    wait_for_ffmpeg() {
      local deadline=$((SECONDS + 120))
      child=""
      until [ -n "$child" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no ffmpeg child after 120 s"
        sleep 0.05
        child="$(pgrep -P "$pid" -x ffmpeg || true)"
      done
    }
    # Until the recording is under way: its temporary file holds some video.
    wait_for_video() {
      local deadline=$((SECONDS + 120))
      until [ -n "$(find "$work" -maxdepth 1 -name '.run.mp4.*' -size +0 -print -quit)" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no temporary file appeared"
        sleep 0.05
      done
    }
    # ended SIGNAL: the recorder ended by it, and ffmpeg and the file with it.
    ended() {
      local status=0
      timeout 30 tail --pid="$pid" -f /dev/null || fail "still running 30 s after SIG$1"
      wait "$pid" || status=$?
      [ "$status" -eq $((128 + $(kill -l "$1"))) ] || fail "SIG$1: status $status"
      gone "$child" || fail "ffmpeg still running after SIG$1"
      [ -z "$(ls -A "$work" | grep -v stderr)" ] || fail "SIG$1 left behind: $(ls -A "$work")"
    }
    # gone PID: ended, or dead and not yet waited for by its new parent.
    gone() {
      local deadline=$((SECONDS + 10))
      while [ -e "/proc/$1" ] && [ "$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" != Z ]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
      done
    }
    for signal in INT TERM HUP QUIT USR1 ALRM RTMIN+2; do
      start "$recorder" "$work/run.mp4"
      wait_for_ffmpeg
      wait_for_video
      kill -s "$signal" "$pid"
      ended "$signal"
    done

    # ffmpeg 10 nicer than the recorder, at most 19; and stopped while the
    # run times an entry, when the recorder's end must end it too. The
    # recorder that is killed runs under a reaper of orphans in its own
    # session (as a service manager may be): the system would otherwise
    # hang up and continue a stopped group that lost its parent.
    for niceness in 5 15; do
      if [ "$niceness" -eq 5 ]; then
        # With sound too, whose samples must not wake it in a timed phase.
        start nice -n "$niceness" "$recorder" --sound "$work/run.mp4"
      else
        start python3 -c '
import ctypes, os, sys
ctypes.CDLL(None).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
if os.fork() == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
try:
    while True:
        os.wait()
except ChildProcessError:
    pass
' nice -n "$niceness" "$recorder" "$work/run.mp4"
        reaper="$pid"
        deadline=$((SECONDS + 30))
        until pid="$(pgrep -P "$reaper" -x sortbench-recor)"; do
          [ "$SECONDS" -lt "$deadline" ] || fail "the recorder did not start"
          sleep 0.05
        done
      fi
      wait_for_ffmpeg
      shown="$(ps -o ni= -p "$child" | tr -d ' ')"
      expected=$((niceness + 10 > 19 ? 19 : niceness + 10))
      [ "$shown" = "$expected" ] || fail "under nice -n $niceness, ffmpeg's niceness is $shown, not $expected"
      deadline=$((SECONDS + 120))
      until [ "$(cut -d' ' -f3 "/proc/$child/stat")" = T ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "ffmpeg never stopped for a timed phase"
        sleep 0.002
      done
      if [ "$niceness" -eq 5 ]; then
        kill -TERM "$pid"
        ended TERM
      else
        kill -KILL "$pid"
        if ! gone "$child"; then
          kill -KILL "$child"
          fail "ffmpeg still there after its recorder was killed while it was stopped"
        fi
        wait "$reaper" || true
        rm -f "$work"/.run.mp4.*  # nothing removes it after a SIGKILL
      fi
    done

    # Ignored when the recorder started (nohup): still ignored.
    (trap '' HUP; exec "$recorder" --entries 13 --tail 0 "$work/run.mp4" >/dev/null 2>"$work/stderr") &
    pid=$!
    wait_for_ffmpeg
    kill -HUP "$pid"
    status=0
    timeout 300 tail --pid="$pid" -f /dev/null || fail "still recording after 300 s"
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "an ignored SIGHUP: status $status $(cat "$work/stderr")"
    [ -s "$work/run.mp4" ] || fail "an ignored SIGHUP: no video"

    # An encoder that cannot stop for a while, as a wrapper script cannot
    # while it starts ffmpeg: the recorder waits a little for the stop, not
    # for ever, and the recording goes on.
    mkdir -p "$work/slow"
    ln -s "$slow_encoder" "$work/slow/ffmpeg"
    status=0
    timeout 120 env PATH="$work/slow:$PATH" "$recorder" --entries 1 --tail 0 "$work/slow.mp4" \
      >/dev/null 2>"$work/stderr" || status=$?
    [ "$status" -ne 124 ] ||
      fail "still recording after 120 s, with an encoder that could not stop for a while"
    [ "$status" -eq 0 ] || fail "an encoder that could not stop for a while: status $status $(cat "$work/stderr")"
    ;;

  times)
    sortbench="$1"; work="$2"
    rm -rf "$work"; mkdir -p "$work/bin"
    # An encoder that never catches up: while it runs, 16 busy processes of
    # its own keep the processor busy. Each ends with the recorder, and after
    # 10 minutes at the most.
    cat >"$work/bin/ffmpeg" <<'FAKE'
#!/bin/sh
for arg; do out="${arg#file:}"; done
busy=""
for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
  timeout --foreground 600 sh -c 'while kill -0 "$0" 2>/dev/null; do :; done' "$PPID" &
  busy="$busy $!"
done
cat >/dev/null
kill $busy
printf '\000\000\000\010ftyp' >"$out"
FAKE
    chmod +x "$work/bin/ffmpeg"
    # Everything on one processor, under nice -n 10, as a user might record
    # beside other work: the encoder then runs at 19 and shares that one
    # processor with the run whenever it runs. On a second processor the
    # system would move the run away from it.
    cpu="$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')"
    plain() { env -u DISPLAY -u WAYLAND_DISPLAY taskset -c "$cpu" nice -n 10 "$sortbench" -g 2>/dev/null \
                | times /dev/stdin >"$1"; }
    plain "$work/plain.1"
    PATH="$work/bin:$PATH" timeout 600 taskset -c "$cpu" nice -n 10 "$recorder" "$work/run.mp4" \
      >"$work/stdout" 2>"$work/stderr" || fail "status $? $(cat "$work/stderr")"
    times "$work/stdout" >"$work/recorded"
    plain "$work/plain.2"
    # Each entry's recorded time over the quicker of its two plain ones: the
    # median of the thirteen stays near 1 on a loaded machine, and is three
    # times that and more when the encoder runs beside the timing.
    paste "$work/plain.1" "$work/plain.2" "$work/recorded" | awk '
      { p = ($1 < $2 ? $1 : $2); ratio[NR] = $3 / p
        printf "entry %2d: plain %.4f s and %.4f s, recorded %.4f s (%.2f)\n", NR, $1, $2, $3, ratio[NR] }
      END {
        if (NR != 13) { print "not 13 entries"; exit 1 }
        for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (ratio[j] < ratio[i]) { t = ratio[i]; ratio[i] = ratio[j]; ratio[j] = t }
        printf "median ratio %.2f\n", ratio[7]
        if (ratio[7] > 1.5) exit 1
      }' >"$work/table" || fail "the recorded times are not the program's: $(cat "$work/table")"
    cat "$work/table"
    ;;

  *)
    fail "unknown mode $mode"
    ;;
esac
