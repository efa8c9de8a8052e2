#!/usr/bin/env python3
"""sortbench --sound as a user runs it, through SDL's real device path.

    live_sound.py SORTBENCH WORK_DIR [--live-only] [--runs N]

SDL's disk audio driver writes what the device plays to a file (48 kHz mono
floats, as the program asks for them). The program runs on the console (no
display, no keyboard) with --runs 30 (or N), so that each entry's timing lasts; a
thread notes the file's size every few milliseconds, so that each line the
program prints can be placed in the sound:

  - from an entry's label to its time (its first picture and its timing)
    nothing is played;
  - its shown run sounds, from soon after its time is printed;
  - no sample is louder than -1 dBFS;

and with no device, or with -g, the run goes on silent with one line about
it on stderr; so it does when SDL_DISKAUDIOFILE is a named pipe that no
program reads, and with a reader there the sound goes to it (left out with
--live-only, for the thread checker's build).
"""
import array
import os
import subprocess
import sys
import threading
import time

RATE = 48000
CEILING = 10 ** (-1 / 20)
DEADLINE_S = 600
# The file lags what the device has rendered by up to the C library's
# buffer (8 KiB, 43 ms), and the device renders commands at its next buffer
# (11 ms): placings are good to about 60 ms either way.
SLACK_S = 0.1
SHORTEST_CHECKED_S = 0.25
# For a run that is ended once it shows what is checked.
PIPE_DEADLINE_S = 120


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def environment(extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(extra)
    return env


def run_live(program, work, runs):
    sound_file = os.path.join(work, "live.raw")
    env = environment({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": sound_file})
    sizes = []  # (time, samples in the file)
    lines = []  # (time, line)
    done = threading.Event()

    def watch():
        while not done.is_set():
            try:
                size = os.stat(sound_file).st_size
            except FileNotFoundError:
                size = 0
            sizes.append((time.monotonic(), size // 4))
            time.sleep(0.002)

    watcher = threading.Thread(target=watch)
    watcher.start()
    child = subprocess.Popen([program, "--sound", "--runs", str(runs)], env=env,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
    timer = threading.Timer(DEADLINE_S, child.kill)
    timer.start()
    for line in child.stdout:
        lines.append((time.monotonic(), line.rstrip("\n")))
    stderr = child.stderr.read()
    status = child.wait()
    timer.cancel()
    done.set()
    watcher.join()
    if status != 0:
        fail("status %d (killed after %d s?): %s" % (status, DEADLINE_S, stderr))
    # The noise warnings that --runs brings on a busy machine aside.
    notice = [l for l in stderr.splitlines() if l and not l.startswith("sortbench: warning:")]
    if len(notice) != 1 or "no display available" not in notice[0]:
        fail("stderr should hold the no-display line alone: %r" % stderr)
    samples = array.array("f")
    with open(sound_file, "rb") as f:
        samples.frombytes(f.read())
    return samples, sizes, lines


def samples_at(sizes, moment):
    """How many samples the file held at a moment (the last look before it)."""
    held = 0
    for at, count in sizes:
        if at > moment:
            break
        held = count
    return held


def first_heard(samples, sizes, moment):
    """When the file first held a sound written after a moment, or None."""
    start = samples_at(sizes, moment)
    for at, count in sizes:
        if at > moment and count > start and any(samples[start:count]):
            return at
    return None


def check_live(program, work, runs):
    samples, sizes, lines = run_live(program, work, runs)
    # The thirteen entries' lines, then the table of statistics.
    ends = [i for i, (_, l) in enumerate(lines) if not l]
    lines = lines[:ends[0]] if ends else lines
    labels = [(t, l) for t, l in lines if not l.startswith("  Elaps:")]
    times = [(t, l) for t, l in lines if l.startswith("  Elaps:")]
    if len(labels) != 13 or len(times) != 13:
        fail("expected 13 labels and 13 times, got: %r" % [l for _, l in lines])
    peak = max(max(samples), -min(samples))
    if peak > CEILING + 1e-6:
        fail("a sample at %.4f, above -1 dBFS" % peak)
    if peak < 0.1:
        fail("nothing audible: the loudest sample is %.4f" % peak)
    # On a busy machine SDL's disk writer falls behind the device by more
    # than the slack: how far shows in this very run, in how long each
    # shown run's first tones took to reach the file, and the previous
    # entry's last tones reach it as late. (The check below that each shown
    # run sounds soon bounds it.)
    lag_s = SLACK_S
    for time_at, _ in times:
        heard = first_heard(samples, sizes, time_at)
        if heard is not None:
            lag_s = max(lag_s, heard - time_at)
    checked = 0
    for k in range(13):
        label_at, label = labels[k]
        time_at, _ = times[k]
        quiet_from = samples_at(sizes, label_at + lag_s)
        quiet_to = samples_at(sizes, time_at - SLACK_S)
        if time_at - label_at >= SHORTEST_CHECKED_S and quiet_to > quiet_from:
            checked += 1
            loud = max(abs(x) for x in samples[quiet_from:quiet_to])
            if loud != 0:
                fail("%s: sound (%.4f) while its first picture stood and it was timed"
                     % (label, loud))
        # Its shown run follows at once: the first tones within the slack.
        start = samples_at(sizes, time_at)
        soon = samples_at(sizes, time_at + 2 * SLACK_S + 0.06)
        if max(abs(x) for x in samples[start:soon + 1]) == 0:
            fail("%s: no sound within %.0f ms of its shown run's start"
                 % (label, 1000 * (2 * SLACK_S + 0.06)))
    if checked < 5:
        fail("only %d entries were timed long enough to check their silence" % checked)
    print("live: %d samples, peak %.3f, %d timed stretches silent, the file %.0f ms behind"
          % (len(samples), peak, checked, 1000 * lag_s))


def check_silent_runs(program, work):
    # A driver that gives no device: one line, the run goes on, status 0.
    child = subprocess.run([program, "--sound", "-x"],
                           env=environment({"SDL_AUDIODRIVER": "none-such"}),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=DEADLINE_S)
    said = [l for l in child.stderr.splitlines() if "no sound" in l]
    if child.returncode != 0 or len(said) != 1 or child.stdout.count("Elaps:") != 13:
        fail("no device: status %d, stderr %r" % (child.returncode, child.stderr))
    if len(child.stderr.splitlines()) != 2:  # and the no-display line
        fail("no device: more than its line on stderr: %r" % child.stderr)
    # -g has no pictures, so no sound: said, and no device opened.
    sound_file = os.path.join(work, "g.raw")
    child = subprocess.run([program, "-g", "--sound"],
                           env=environment({"SDL_AUDIODRIVER": "disk",
                                            "SDL_DISKAUDIOFILE": sound_file}),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           timeout=DEADLINE_S)
    if child.returncode != 0 or "-g turns the pictures off, and with them the sound" not in child.stderr:
        fail("-g --sound: status %d, stderr %r" % (child.returncode, child.stderr))
    if os.path.exists(sound_file):
        fail("-g --sound opened the sound device")
    print("no device and -g: ok")


def check_pipe(program, work):
    """The disk driver's file as a named pipe, without a reader and with one.
    Each run is ended as soon as it has shown what is checked."""
    pipe = os.path.join(work, "sound.pipe")
    os.mkfifo(pipe)
    env = environment({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": pipe})

    def start():
        child = subprocess.Popen([program, "--sound"], env=env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        timer = threading.Timer(PIPE_DEADLINE_S, child.kill)
        timer.start()
        return child, timer

    def end(child, timer):
        child.kill()
        child.wait()
        timer.cancel()
        return child.stderr.read().decode()

    # No reader: the sound is given up in one line and the first entry runs.
    child, timer = start()
    shown = [child.stdout.readline().decode() for _ in range(2)]
    stderr = end(child, timer)
    if not shown[1].startswith("  Elaps:"):
        fail("a pipe with no reader: the run did not go on within %d s: stdout %r, stderr %r"
             % (PIPE_DEADLINE_S, shown, stderr))
    said = [l for l in stderr.splitlines() if "no sound" in l]
    expected = ("sortbench: no sound (SDL_DISKAUDIOFILE %s is a named pipe that no program "
                "reads); the run goes on silent" % pipe)
    if said != [expected]:
        fail("a pipe with no reader: stderr %r" % stderr)

    # A reader, there before the program: a second of sound comes through.
    reader = os.open(pipe, os.O_RDONLY | os.O_NONBLOCK)
    child, timer = start()
    got = 0
    started = time.monotonic()
    while got < RATE * 4 and time.monotonic() - started < PIPE_DEADLINE_S:
        try:
            got += len(os.read(reader, 65536))
        except BlockingIOError:
            pass
        time.sleep(0.01)
    stderr = end(child, timer)
    os.close(reader)
    if got < RATE * 4 or "no sound" in stderr:
        fail("a pipe with a reader: %d bytes of sound in %d s, stderr %r"
             % (got, PIPE_DEADLINE_S, stderr))
    print("SDL_DISKAUDIOFILE a named pipe: ok")


def main():
    program, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    for name in os.listdir(work):
        os.remove(os.path.join(work, name))
    options = sys.argv[3:]
    runs = int(options[options.index("--runs") + 1]) if "--runs" in options else 30
    check_live(program, work, runs)
    if "--live-only" not in options:
        check_silent_runs(program, work)
        check_pipe(program, work)


if __name__ == "__main__":
    main()
