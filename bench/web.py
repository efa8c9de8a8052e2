#!/usr/bin/env python3
"""The page's figures beside the native program's, on this machine:

    bench/web.py [--js-flags=FLAGS] SITE_DIR RELEASE_BUILD_DIR [RUNS [ROUNDS]]

SITE_DIR is what scripts/web builds (build/web/site); RELEASE_BUILD_DIR a
Release build with SORTBENCH_BUILD_BENCH=ON (sortbench, sortbench_pause_total).

- pace: a whole run with plots, from its start to its final wait, in headless
  Chromium and natively without a display, beside the sum of its pauses;
- speed: each entry's shortest time over ROUNDS (default 3) rounds of RUNS
  timed phases (default 5), the native program's and the page's rounds taken
  in turns so that both see the same load, and their ratio: the shortest is
  the time least disturbed by the machine's other work;
- size: the modules and the pages, as they are and gzipped;
- the first picture: from the start of the page's loading to its first
  picture on the canvas.
--js-flags=FLAGS starts Chromium with those V8 flags, to see what a flag of
the browser's JIT does to the page (--js-flags=--no-wasm-loop-unrolling).
Nothing here is a pass or a failure: the machine is shared, and its load is
printed with the figures.
"""
import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import check_page  # noqa: E402  (the DevTools pipe)

WHOLE_RUN_S = 300


def native_lines(program, args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    start = time.monotonic()
    done = subprocess.run([program] + args, stdin=subprocess.DEVNULL, capture_output=True,
                          text=True, env=env, timeout=WHOLE_RUN_S, check=True)
    return done.stdout.split("\n"), time.monotonic() - start


def elapsed_times(lines):
    """Label and Elaps seconds of each entry, from the lines the run prints."""
    times = []
    for label, elapsed in zip(lines[0:26:2], lines[1:26:2]):
        times.append((label.strip(), float(elapsed.split()[1])))
    return times


def native_samples(program, runs, work):
    path = os.path.join(work, "native.json")
    native_lines(program, ["-g", "--runs", str(runs), "--export-json", path])
    with open(path) as f:
        return samples_of(json.load(f))


def samples_of(export):
    return [(entry["label"], entry["wall_s"]) for entry in export["entries"]]


def page_run(browser, url, until, deadline_s):
    browser.call("Page.navigate", {"url": url})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    browser.wait_until(until, "the run's final wait", deadline_s)
    return browser.evaluate("({lines: document.getElementById('results').textContent,"
                            " started: sortbench.startedMs, looked: sortbench.lookingSinceMs,"
                            " first: sortbench.firstPictureMs, mode: sortbench.mode})")


def main():
    chromium_args = []
    if len(sys.argv) > 1 and sys.argv[1].startswith("--js-flags="):
        chromium_args.append(sys.argv.pop(1))
    if len(sys.argv) not in (3, 4, 5):
        sys.exit(__doc__)
    site, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) >= 4 else 5
    rounds = int(sys.argv[4]) if len(sys.argv) == 5 else 3
    program = os.path.join(build, "driver", "sortbench")
    page = "file://" + os.path.join(site, "sortbench.html")
    load_before = os.getloadavg()

    pauses_ms = int(subprocess.run([os.path.join(build, "bench", "sortbench_pause_total")],
                                   capture_output=True, text=True, check=True,
                                   timeout=WHOLE_RUN_S).stdout.split()[0])
    native_whole_lines, native_whole_s = native_lines(program, [])

    work = tempfile.mkdtemp()
    browser = check_page.DevTools(os.path.join(work, "profile"), chromium_args)
    native_rounds, page_rounds = [], []
    try:
        browser.open_page()
        whole = page_run(browser, page, "sortbench.entriesEnded.length === 13 && sortbench.looking",
                         WHOLE_RUN_S)
        for _ in range(rounds):
            native_rounds.append(native_samples(program, runs, work))
            page_run(browser, f"{page}?g&runs={runs}", "sortbench.json !== null", WHOLE_RUN_S)
            page_rounds.append(samples_of(json.loads(browser.evaluate("sortbench.json"))))
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    load_after = os.getloadavg()

    def shortest(all_rounds):
        return [(label, min(s for one in all_rounds for s in one[k][1]))
                for k, (label, _) in enumerate(all_rounds[0])]
    native_timed, page_timed = shortest(native_rounds), shortest(page_rounds)
    page_whole_s = (whole["looked"] - whole["started"]) / 1000
    native_phases_s = sum(t for _, t in elapsed_times(native_whole_lines))
    page_phases_s = sum(t for _, t in elapsed_times(whole["lines"].split("\n")))

    print(f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after; "
          f"the page's pauses: {whole['mode']}" +
          "".join(f"; Chromium with {arg}" for arg in chromium_args))
    print(f"\npace: the pauses add up to {pauses_ms / 1000:.2f} s")
    print("| run with plots | start to final wait | timed phases | over pauses + phases |")
    print("|---|---:|---:|---:|")
    for name, total, phases in (("native, no display", native_whole_s, native_phases_s),
                                ("page, Chromium", page_whole_s, page_phases_s)):
        least = pauses_ms / 1000 + phases
        print(f"| {name} | {total:.2f} s | {phases:.2f} s | {100 * (total / least - 1):+.2f} % |")
    print(f"page over native: {100 * (page_whole_s / native_whole_s - 1):+.2f} %")

    print(f"\nspeed: the shortest of {rounds} x {runs} timed phases, each 500 shuffles and sorts")
    print("| # | entry | native [ms] | page [ms] | page / native |")
    print("|---:|---|---:|---:|---:|")
    native_sum = page_sum = 0.0
    for k, ((label, native), (_, web)) in enumerate(zip(native_timed, page_timed), 1):
        native_sum += native
        page_sum += web
        ratio = web / native if native > 0 else float("nan")
        print(f"| {k} | {label} | {1000 * native:.1f} | {1000 * web:.1f} | {ratio:.2f} |")
    print(f"| | all 13 | {1000 * native_sum:.1f} | {1000 * page_sum:.1f} | "
          f"{page_sum / native_sum:.2f} |")

    print("\nsize")
    print("| file | bytes | gzipped |")
    print("|---|---:|---:|")
    for name in ("sortbench-jspi.wasm", "sortbench-asyncify.wasm", "sortbench.js", "index.html",
                 "sortbench.html"):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        print(f"| {name} | {len(data):,} | {len(gzip.compress(data, 9)):,} |")
    print(f"\nfirst picture {whole['first']:.0f} ms after the page began to load (from a file)")


if __name__ == "__main__":
    main()
