#!/usr/bin/env bash
# Times sortbench-record: a whole run and a clip of entries 5-6, each to MP4
# (60 fps, scale 2), to MP4 with sound, and to GIF (its defaults, 25 fps at
# scale 1), with the wall time, the file's size, the peak memory and the
# video's own length, and the processor time of the recorder and ffmpeg
# together (user and system), which a loaded machine moves less than the wall
# time; and the whole run's sound alone, to WAV. The load average heads the
# table.
# The peak memory of an MP4 recording is ffmpeg's (the largest process of
# the two); a GIF recording is the recorder alone. Then what a still costs:
# the whole run to MP4 with a 60 s tail against the default 3 s. Then the
# times that a recording prints (MP4 at scale 8, where ffmpeg has the most to
# do) against those of plain `sortbench -g` runs before and after it, each
# entry's over the quicker plain one, all under nice -n 10.
#
#   bench/record.sh BUILD_DIR      a Release build
set -euo pipefail
build="$(cd "${1:?usage: bench/record.sh BUILD_DIR}" && pwd)"
recorder="$build/record/sortbench-record"
sortbench="$build/driver/sortbench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# record LABEL ARGS...: one recording, one line of the table.
record() {
  local what="$1"
  shift
  local out="${*: -1}"
  local start_ns end_ns length
  start_ns="$(date +%s%N)"
  if ! /usr/bin/time -f "%M %U %S" -o "$work/rss" "$recorder" "$@" \
       </dev/null >"$work/stdout" 2>"$work/stderr"; then
    echo "record: sortbench-record failed: $(cat "$work/stderr")" >&2
    exit 1
  fi
  end_ns="$(date +%s%N)"
  length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")"
  awk -v what="$what" -v length_s="$length" -v wall_ns="$((end_ns - start_ns))" \
      -v size="$(stat -c %s "$out")" -v used="$(tail -1 "$work/rss")" 'BEGIN {
    wall = wall_ns / 1e9
    split(used, u, " ")
    printf "recording: %-22s %9.2f %9.2f %10.1f %10.2f %8.1f %8.2f\n", what, length_s, wall,
           length_s / wall, size / 1048576, u[1] / 1024, u[2] + u[3]
  }'
  rm -f "$out"
}

echo "recording: load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf "recording: %-22s %9s %9s %9s %10s %8s %8s\n" "what" "video s" "wall s" "video/wall" "size MiB" "peak MiB" "cpu s"
for format in mp4 mp4+sound gif; do
  for entries in 1-13 5-6; do
    args=(--entries "$entries")
    [ "$format" != gif ] && args+=(--fps 60 --scale 2)
    [ "$format" = mp4+sound ] && args+=(--sound)
    record "$format, entries $entries" "${args[@]}" "$work/run.${format%+sound}"
  done
done
record "wav, entries 1-13" "$work/run.wav"
record "mp4, tail 60 s" --tail 60 "$work/run.mp4"

times() { awk '/Elaps:/ { print $2 }' "$1"; }
env -u DISPLAY -u WAYLAND_DISPLAY nice -n 10 "$sortbench" -g 2>/dev/null >"$work/plain.1"
nice -n 10 "$recorder" --scale 8 "$work/run.mp4" </dev/null >"$work/recorded" 2>"$work/stderr" \
  || { echo "record: sortbench-record failed: $(cat "$work/stderr")" >&2; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY nice -n 10 "$sortbench" -g 2>/dev/null >"$work/plain.2"
paste <(times "$work/plain.1") <(times "$work/plain.2") <(times "$work/recorded") | awk '
  { p = ($1 < $2 ? $1 : $2); ratio[NR] = $3 / p
    printf "recording: times, entry %2d: plain %.4f s and %.4f s, recorded %.4f s (%.2f)\n", NR, $1, $2, $3, ratio[NR] }
  END {
    for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (ratio[j] < ratio[i]) { t = ratio[i]; ratio[i] = ratio[j]; ratio[j] = t }
    printf "recording: times, median of recorded over plain %.2f (least %.2f, most %.2f)\n", ratio[int((NR + 1) / 2)], ratio[1], ratio[NR]
  }'
