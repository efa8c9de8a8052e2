#!/usr/bin/env python3
"""What --sound costs a whole run with plots, on SDL's disk audio driver.

    bench/sound.py BUILD_DIR [ROUNDS]    a Release build with SORTBENCH_BUILD_BENCH=ON

Each round runs the program twice, with and without --sound, in turns (the
first of the pair alternates): no display, so the run prints its times and
its final wait ends at once. For each run: the wall time over the least the
run can take (its pauses, from sortbench_pause_total, plus its printed
timed phases), the peak resident memory, and the resident memory at each
entry's start. With sound, also the audio thread's processor time over the
whole run and during Shell Sort 2's entry, whose 1 ms pictures are the
busiest stretch. The disk driver writes to /dev/null at the pace of a real
device.
"""
import os
import subprocess
import sys
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def thread_ticks(pid, name_prefix):
    """utime + stime of the process's threads whose name starts so, in ticks."""
    total = 0
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                stat = f.read()
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            fields = stat[stat.rindex(")") + 2:].split()
            if name.startswith(name_prefix):
                total += int(fields[11]) + int(fields[12])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return total


def resident_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return 0


def run(program, sound):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update({"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/dev/null"})
    args = [program] + (["--sound"] if sound else [])
    start = time.monotonic()
    child = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    timed = 0.0
    resident = []
    shell_sort_2 = None
    for line in child.stdout:
        line = line.rstrip("\n")
        now = time.monotonic()
        if line.startswith("  Elaps:"):
            timed += float(line.split()[1])
            continue
        resident.append(resident_kib(child.pid))
        ticks = thread_ticks(child.pid, "SDLAudio")
        if line == "Shell Sort 2":
            shell_sort_2 = [now, ticks]
        elif line == "Quick Sort" and shell_sort_2:
            shell_sort_2 = (ticks - shell_sort_2[1]) / CLOCK_TICKS / (now - shell_sort_2[0])
        last_ticks = ticks
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.monotonic() - start
    if status != 0:
        sys.exit("sound.py: sortbench ended with status %d" % status)
    return {"wall": wall, "timed": timed, "peak_kib": usage.ru_maxrss, "resident": resident,
            "audio_cpu_s": last_ticks / CLOCK_TICKS, "shell_sort_2": shell_sort_2}


def main():
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    program = os.path.join(build, "driver", "sortbench")
    pauses = subprocess.run([os.path.join(build, "bench", "sortbench_pause_total")],
                            capture_output=True, text=True, check=True).stdout.split("\n")
    pauses_s = int(pauses[0].split()[0]) / 1000
    sleeps = sum(int(line.split()[0]) for line in pauses[1:] if line.strip())
    runs = {False: [], True: []}
    for r in range(rounds):
        for sound in ((False, True) if r % 2 == 0 else (True, False)):
            runs[sound].append(run(program, sound))
    print("sound: whole runs with plots, no display, %d rounds, load %s"
          % (rounds, open("/proc/loadavg").read().split()[0]))
    print("| | over the least time | per sleep | peak memory | resident at entries 1..13 |")
    print("|---|---:|---:|---:|---|")
    for sound in (False, True):
        overs = sorted(r["wall"] - (pauses_s + r["timed"]) for r in runs[sound])
        over = overs[len(overs) // 2]
        least = pauses_s + runs[sound][0]["timed"]
        resident = runs[sound][0]["resident"]
        print("| %s | %.3f s (%.2f %%) | %.0f us | %.1f MiB | %.1f-%.1f MiB |"
              % ("--sound" if sound else "silent", over, 100 * over / least, 1e6 * over / sleeps,
                 max(r["peak_kib"] for r in runs[sound]) / 1024,
                 min(resident) / 1024, max(resident) / 1024))
    with_sound = runs[True]
    audio = sorted(r["audio_cpu_s"] / r["wall"] for r in with_sound)
    busiest = sorted(r["shell_sort_2"] for r in with_sound if r["shell_sort_2"] is not None)
    print("audio thread: %.2f %% of a core over the run (median of %d), %.2f %% during Shell Sort 2"
          % (100 * audio[len(audio) // 2], len(audio), 100 * busiest[len(busiest) // 2]))
    print("(ticks of %.0f ms: the figures are good to a tick over the stretch)" % (1000 / CLOCK_TICKS))


if __name__ == "__main__":
    main()
