#!/usr/bin/env bash
# Times sortbench-record: a whole run and a clip of entries 5-6, each to MP4
# (60 fps, scale 2) and to GIF (its defaults, 25 fps at scale 1), with the
# wall time, the file's size, the peak memory and the video's own length.
# The peak memory of an MP4 recording is ffmpeg's (the largest process of
# the two); a GIF recording is the recorder alone.
#
#   bench/record.sh BUILD_DIR      a Release build
set -euo pipefail
build="$(cd "${1:?usage: bench/record.sh BUILD_DIR}" && pwd)"
recorder="$build/record/sortbench-record"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf "recording: %-22s %9s %9s %9s %10s %8s\n" "what" "video s" "wall s" "video/wall" "size MiB" "peak MiB"
for format in mp4 gif; do
  for entries in 1-13 5-6; do
    out="$work/run.$format"
    args=(--entries "$entries")
    [ "$format" = mp4 ] && args+=(--fps 60 --scale 2)
    start_ns="$(date +%s%N)"
    if ! /usr/bin/time -f "%M" -o "$work/rss" "$recorder" "${args[@]}" "$out" \
         </dev/null >/dev/null 2>"$work/stderr"; then
      echo "record: sortbench-record failed: $(cat "$work/stderr")" >&2
      exit 1
    fi
    end_ns="$(date +%s%N)"
    length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out")"
    awk -v what="$format, entries $entries" -v length_s="$length" -v wall_ns="$((end_ns - start_ns))" \
        -v size="$(stat -c %s "$out")" -v peak_kib="$(tail -1 "$work/rss")" 'BEGIN {
      wall = wall_ns / 1e9
      printf "recording: %-22s %9.2f %9.2f %10.1f %10.2f %8.1f\n", what, length_s, wall,
             length_s / wall, size / 1048576, peak_kib / 1024
    }'
    rm -f "$out"
  done
done
