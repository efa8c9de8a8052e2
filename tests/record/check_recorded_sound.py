#!/usr/bin/env python3
"""The recorder's sound, read back with ffmpeg as players would read it.

    check_recorded_sound.py RECORDER WORK_DIR

  - An MP4 of entries 1 to 3 with --sound: an AAC track at 48 kHz that starts
    with the video and lasts as long; silent until the first shown picture;
    and every tone that follows a silence (each entry's shown run, after its
    silent timing, and Bubble Sort's end state, after its last passes that
    changed nothing) starts within the frame interval in which its picture
    first shows, to a millisecond (the AAC coding smears an onset by less).
    The three entries' first shown pictures each change the array, and so
    sound; Insert Sort's does not (its second picture is its first tone),
    which the frames alone could not tell from a tone that came late.
    Decoded, no sample of it is louder than -1 dBFS.
  - The sound alone as WAV and FLAC: 48 kHz, mono, as long as the recorded
    stretch, silent until the first entry's time is taken, and limited at
    -1 dBFS itself (Shell Sort 2's texture reaches it): only the lossy
    track leaves room below that.
"""
import array
import json
import math
import os
import subprocess
import sys

RATE = 48000
FPS = 60
SCALE = 2
SQUARE = 461  # the plot square's side, in screen pixels
DEADLINE_S = 600
QUIET = 30     # of 32767: what counts as silence after AAC's coding
LOUD = 300     # and as sound
SHORTEST_SILENCE_S = 0.025  # a frame and a half
TOLERANCE_S = 0.001
CEILING = 10 ** (-1 / 20) * 32768  # -1 dBFS in 16-bit samples
LOSSY_CEILING = 10 ** (-2 / 20) * 32768  # the AAC track's samples before coding


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def run(args, what):
    done = subprocess.run(args, capture_output=True, timeout=DEADLINE_S)
    if done.returncode != 0:
        fail("%s: status %d: %s" % (what, done.returncode, done.stderr.decode(errors="replace")))
    return done


def record(recorder, args, output):
    done = run([recorder] + args + [output], "sortbench-record " + " ".join(args))
    if done.stderr:
        fail("stderr not empty: %s" % done.stderr.decode(errors="replace"))
    return done.stdout.decode()


def streams_of(path):
    out = run(["ffprobe", "-v", "error", "-show_streams", "-of", "json", path], "ffprobe").stdout
    return json.loads(out)["streams"]


def samples_of(path, stream="a:0"):
    raw = run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:" + stream,
               "-f", "s16le", "-acodec", "pcm_s16le", "-ac", "1", "-ar", str(RATE), "-"],
              "decoding the sound").stdout
    samples = array.array("h")
    samples.frombytes(raw)
    return samples


def peak_of(samples):
    return max(max(samples), -min(samples))


def onsets_after_silence(samples):
    """The first loud sample after each silence of SHORTEST_SILENCE_S or more."""
    onsets = []
    quiet_run = int(SHORTEST_SILENCE_S * RATE)  # the start counts as after a silence
    for i, x in enumerate(samples):
        if -QUIET <= x <= QUIET:
            quiet_run += 1
            continue
        if quiet_run >= SHORTEST_SILENCE_S * RATE and (x > LOUD or x < -LOUD):
            # Back to where the rise began, the first sample above the quiet.
            start = i
            while start > 0 and not (-QUIET <= samples[start - 1] <= QUIET):
                start -= 1
            onsets.append(start)
        if x > LOUD or x < -LOUD:
            quiet_run = 0
    return onsets


def square_changes(path):
    """For each frame, whether the plot square shows a new picture in it."""
    side = SQUARE * SCALE
    raw = run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-map", "0:v:0",
               "-vf", "crop=%d:%d:0:0,scale=%d:%d:flags=neighbor" % (side, side, SQUARE, SQUARE),
               "-f", "rawvideo", "-pix_fmt", "gray", "-"], "decoding the frames").stdout
    size = SQUARE * SQUARE
    # Each screen pixel black, light red or light green (by its luma: about
    # 136 and 185), as 0, 1 or 3 in a byte; then the bits that differ from
    # the frame before, counted: a new picture moves points and the end
    # state's mark turns them green, while the coding's noise stays below
    # the threshold.
    lit = bytes(0 if level < 40 else 1 if level < 160 else 3 for level in range(256))
    changed = []
    before = None
    for at in range(0, len(raw) - size + 1, size):
        now = int.from_bytes(raw[at:at + size].translate(lit), "big")
        changed.append(before is not None and bin(now ^ before).count("1") > 6)
        before = now
    return changed


def check_mp4(recorder, work):
    clip = os.path.join(work, "clip.mp4")
    record(recorder, ["--sound", "--entries", "1-3", "--tail", "0.5"], clip)
    streams = streams_of(clip)
    video = [s for s in streams if s["codec_type"] == "video"]
    sound = [s for s in streams if s["codec_type"] == "audio"]
    if len(video) != 1 or len(sound) != 1 or video[0]["codec_name"] != "h264" or \
            sound[0]["codec_name"] != "aac":
        fail("expected one H.264 and one AAC stream: %r" % [s["codec_name"] for s in streams])
    if sound[0]["sample_rate"] != str(RATE) or abs(float(sound[0]["start_time"])) > 1e-6:
        fail("the sound's rate %s and start %s: it must be 48000 and start with the video"
             % (sound[0]["sample_rate"], sound[0]["start_time"]))
    video_duration = float(video[0]["duration"])
    samples = samples_of(clip)
    length_s = len(samples) / RATE
    if abs(length_s - video_duration) > 0.03:
        fail("the sound lasts %.3f s, the video %.3f s" % (length_s, video_duration))
    # Entries 1 to 3 reach the limiter: held at -1 dBFS before the coding, the
    # decoded track peaked at -0.87 dBFS.
    if peak_of(samples) > CEILING:
        fail("the decoded AAC track peaks at %.2f dBFS, above -1 dBFS"
             % (20 * math.log10(peak_of(samples) / 32768)))
    onsets = onsets_after_silence(samples)
    changes = square_changes(clip)
    if len(onsets) < 2:
        fail("expected a tone after the silent start and after Bubble Sort's last passes, "
             "found onsets at %r s"
             % [round(o / RATE, 3) for o in onsets])
    # Each such tone is a shown run's first picture after a silent timing, or
    # an end state's mark after a silent pass: the square stood still for
    # the frames before it, and the first frame whose moment is at or after
    # the tone's is the first to show the new picture.
    for onset in onsets:
        at = onset / RATE
        frames = {math.ceil((at - TOLERANCE_S) * FPS), math.ceil((at + TOLERANCE_S) * FPS)}
        if not any(0 < k < len(changes) and changes[k] and not changes[k - 1] for k in frames):
            shown = [k for k in range(max(0, min(frames) - 3), min(len(changes), max(frames) + 3))
                     if changes[k]]
            fail("a tone at %.4f s: the first frame at or after it is %d, but the new picture "
                 "shows first in frames %r" % (at, min(frames), shown))
    first_picture = next(k for k, c in enumerate(changes) if c)
    print("mp4: %d samples (%.3f s, video %.3f s), first tone at %.4f s, first new picture in "
          "frame %d, %d onsets each in its picture's frame"
          % (len(samples), length_s, video_duration, onsets[0] / RATE, first_picture, len(onsets)))


def check_sound_alone(recorder, work):
    for kind, codec in (("wav", "pcm_s16le"), ("flac", "flac")):
        path = os.path.join(work, "sound." + kind)
        stdout = record(recorder, ["--entries", "5-6", "--tail", "0.25"], path)
        stream = streams_of(path)
        if len(stream) != 1 or [stream[0]["codec_name"], stream[0]["sample_rate"],
                                stream[0]["channels"]] != [codec, str(RATE), 1]:
            fail("%s: expected one %s stream at 48 kHz, mono: %r" % (kind, codec, stream))
        samples = samples_of(path)
        times = [float(line.split()[1]) for line in stdout.splitlines() if "Elaps:" in line]
        # Shell Sort's 8 pictures of 300 ms, Shell Sort 2's 2285 of 1 ms, the
        # two end states, the tail, the two timings: and the work around them.
        least = 8 * 0.3 + 2.285 + 2 * 0.5 + 0.25 + times[4] + times[5]
        length_s = len(samples) / RATE
        if not least <= length_s < least + 1.5:
            fail("%s: %.3f s of sound for a stretch of at least %.3f s" % (kind, length_s, least))
        if not LOSSY_CEILING < peak_of(samples) <= CEILING + 1:
            fail("%s: the sound peaks at %.2f dBFS, not at its limit of -1 dBFS"
                 % (kind, 20 * math.log10(peak_of(samples) / 32768)))
        first = onsets_after_silence(samples)[0] / RATE
        if first < times[4]:
            fail("%s: sound at %.4f s, before Shell Sort's timing (%.4f s) is over"
                 % (kind, first, times[4]))
        print("%s: %.3f s, silent for its first %.4f s (Shell Sort timed %.4f s)"
              % (kind, length_s, first, times[4]))


def main():
    recorder, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    check_mp4(recorder, work)
    check_sound_alone(recorder, work)


if __name__ == "__main__":
    main()
