#!/usr/bin/env python3
"""The page in headless Chromium, driven over its DevTools pipe.

    check_page.py CHECK SITE_DIR NATIVE_SCREENS WORK_DIR

CHECK is one of:
  times-only-file    sortbench.html?g from a file: the 26 lines in #results,
                     the labels and times in the canvas's column; then
                     ?runs=0, refused as on the command line, and an option
                     holding a line break, refused
  times-only-server  index.html?g&runs=2 from a server on 127.0.0.1 (separate
                     modules): the same, then the table of statistics, and
                     two samples an entry in the JSON export
  whole-run          a whole run with its pauses cut to a message turn: the
                     canvas at the end of entries 1, 7 and 13 against the
                     native program's screens, the closing word, the final
                     wait for a key, which a key press ends
  asyncify           the same whole run without WebAssembly.Suspending
  pauses             the page's pauses of 1 ms and 10 ms within 10 %
  sound              the sound switch, clicked, starts an audio context, and
                     tones follow entry 1's pictures, none before its timing
  pause-step         the page's Pause holds the canvas and Step shows one
                     picture, in a run without the address's controls, where
                     Space stays the program's key; with ?controls the same
                     by Space and Right, + doubles the speed, and q ends the
                     run, which the page says
  speed              ?entries=5-6, then with speed=4: the controls show it,
                     the run lasts well under its time at speed 1, and its
                     pauses take about a quarter of their sum at speed 1
  entries            ?entries=7-9: the controls show it; entries 1 to 6 timed
                     unshown, 10 to 13 not run: the canvas at the end of entry
                     7 and at the final wait as the native program's, and
                     the HTML table's rows
  input              ?entries=13&input=few-unique: the input selector shows it,
                     the canvas at the end of entry 13 is the native
                     program's, the export's context names it; the selector
                     holds the inputs that ?input=help lists; another input
                     chosen there, Restart writes it into the address and runs it
  counts             ?g&counts&input=descending: the table of counts after the
                     26 lines, a row an entry, Bubble Sort's figures those of
                     a descending input

NATIVE_SCREENS (native_screens.cpp) writes the native program's screens of a
run, on a virtual clock, as palette indices. Every wait has a deadline and
fails with what it waited for.
"""
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import sys
import threading
import time

PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
WIDTH, HEIGHT = 640, 480
CELL_W, CELL_H = 8, 16
RESULTS_COLUMN = 59
ENTRIES = 13
CAPTURED = [1, 7, 13]
ANSWER_S = 60  # the longest Chromium may take to answer one call
RUN_DEADLINE_S = 240  # a whole run, its pauses cut short, on a loaded machine
CLOSING_WORD = "verdisch...."


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe (fds 3 and 4)."""

    def __init__(self, profile, extra_args=()):
        to_read, self.to_chromium = os.pipe()
        self.from_chromium, to_write = os.pipe()
        args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                # A page in the background would have its timers slowed.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root without it
        args += list(extra_args)

        def pipes():
            os.dup2(to_read, 3)
            os.dup2(to_write, 4)

        self.process = subprocess.Popen(args + ["about:blank"], pass_fds=(3, 4),
                                        preexec_fn=pipes, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(to_read)
        os.close(to_write)
        self.buffer = b""
        self.last_id = 0
        self.session = None

    def _next_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.from_chromium], [], [], max(0.0, left))
            if not ready:
                fail(f"Chromium did not answer within {ANSWER_S} s")
            chunk = os.read(self.from_chromium, 1 << 20)
            if not chunk:
                fail("Chromium closed its pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=True):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + ANSWER_S
        while True:
            answer = self._next_message(deadline)
            if answer.get("id") == self.last_id:
                if "error" in answer:
                    fail(f"{method}: {answer['error']}")
                return answer["result"]

    def open_page(self, before_load=""):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)
        self.session = self.call("Target.attachToTarget",
                                 {"targetId": target["targetId"], "flatten": True},
                                 session=False)["sessionId"]
        self.call("Page.enable")
        if before_load:
            self.call("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True})
        if "exceptionDetails" in result:
            fail(f"the page threw on {expression[:60]!r}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_until(self, expression, what, deadline_s):
        deadline = time.monotonic() + deadline_s
        while True:
            if self.evaluate(expression):
                return
            if self.evaluate("window.sortbench && window.sortbench.phase") == "failed":
                fail(f"the page failed while waiting for {what}: " +
                     str(self.evaluate("document.getElementById('status').textContent")))
            if time.monotonic() > deadline:
                fail(f"no {what} within {deadline_s} s; the page says: " + str(self.evaluate(
                    "JSON.stringify({status: document.getElementById('status').textContent,"
                    " errors: document.getElementById('errors').textContent,"
                    " state: window.sortbench && {phase: sortbench.phase, mode: sortbench.mode,"
                    " ended: sortbench.entriesEnded}})")))
            time.sleep(0.1)

    def press_key(self, key=" ", code="Space", key_code=32):
        text = key if len(key) == 1 else ""
        for kind in ("keyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                 "text": text if kind == "keyDown" else "",
                                                 "windowsVirtualKeyCode": key_code})

    def click(self, element_id):
        """A click of the mouse on the element, as a user's."""
        box = self.evaluate(f"(() => {{ const box = document.getElementById('{element_id}');"
                            " box.scrollIntoView({block: 'center'});"
                            " const r = box.getBoundingClientRect();"
                            " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                   "button": "left", "clickCount": 1})

    def close(self):
        try:
            self.call("Browser.close", session=False)
            self.process.wait(timeout=30)
        except SystemExit:
            pass
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()


# The canvas as palette indices, one hex digit a pixel; "x" where a colour is
# none of the palette's.
CANVAS_INDICES = """(() => {
  const palette = %s;
  const data = %s;
  let text = "";
  for (let i = 0; i < data.length; i += 4) {
    const at = palette.findIndex(([r, g, b]) => data[i] === r && data[i + 1] === g && data[i + 2] === b);
    text += at < 0 ? "x" : at.toString(16);
  }
  return text;
})()"""


def canvas_indices(browser, source):
    return browser.evaluate(CANVAS_INDICES % (json.dumps(PALETTE), source))


def native_run(tool, work, options):
    """The native program's screens of a run with these options, and the sum
    of its pauses in milliseconds."""
    folder = os.path.join(work, "native" + "".join(options))
    os.makedirs(folder, exist_ok=True)
    said = subprocess.run([tool] + options + [folder], timeout=600, check=True,
                          stdout=subprocess.PIPE, text=True).stdout.split()
    if len(said) != 3 or said[0] != "slept":
        fail(f"native_screens said {' '.join(said)!r}, not the sum of its pauses")
    screens = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            raw = f.read()
        if len(raw) != WIDTH * HEIGHT:
            fail(f"the native screen {name} is {len(raw)} bytes")
        screens[name] = "".join("%x" % b if b < 16 else "x" for b in raw)
    return screens, int(said[1])


def native_screens(tool, work, times_only):
    return native_run(tool, work, ["-g"] if times_only else [])[0]


def cells(indices, row, first_column, last_column):
    """The pixels of a row of text cells, 1-based, as one string."""
    x1, x2 = (first_column - 1) * CELL_W, last_column * CELL_W
    return "".join(indices[y * WIDTH + x1:y * WIDTH + x2]
                   for y in range((row - 1) * CELL_H, row * CELL_H))


def compare_screens(got, want, what, entries_done=ENTRIES):
    """Pixel for pixel, less the times' digits, which differ by nature: the
    Elaps rows from the column after "  Elaps: " on. Those of the entries
    done are drawn, those after them blank."""
    elapsed_digits_from = RESULTS_COLUMN + len("  Elaps: ")
    masked_rows = {2 * k for k in range(1, ENTRIES + 1)}
    wrong = []
    for y in range(HEIGHT):
        row = y // CELL_H + 1
        for x in range(WIDTH):
            if row in masked_rows and x // CELL_W + 1 >= elapsed_digits_from:
                continue
            if got[y * WIDTH + x] != want[y * WIDTH + x]:
                wrong.append((x, y, got[y * WIDTH + x], want[y * WIDTH + x]))
    if wrong:
        fail(f"{what}: {len(wrong)} pixels differ from the native screen, the first at "
             f"x={wrong[0][0]} y={wrong[0][1]} (canvas {wrong[0][2]}, native {wrong[0][3]})")
    # The masked digits are there, white on black, in every Elaps row so far.
    for k in range(1, ENTRIES + 1):
        digits = cells(got, 2 * k, elapsed_digits_from, elapsed_digits_from + 4)
        if k <= entries_done and "f" not in digits:
            fail(f"{what}: entry {k}'s time is not drawn in the canvas's column")
        if k > entries_done and digits.strip("0"):
            fail(f"{what}: entry {k}'s time is drawn in the canvas's column, but it did not run")


def results_lines(browser):
    return browser.evaluate("document.getElementById('results').textContent").split("\n")


def check_lines(lines, entries=ENTRIES):
    """The labels and their Elaps lines, in pairs, as the console prints them."""
    if len(lines) < 2 * entries:
        fail(f"#results holds {len(lines)} lines, not {2 * entries} or more: {lines!r}")
    for k in range(1, entries + 1):
        label, elapsed = lines[2 * k - 2], lines[2 * k - 1]
        if not label or label.startswith(" "):
            fail(f"line {2 * k - 1} of #results is no label: {label!r}")
        words = elapsed.split()
        if len(words) != 3 or words[0] != "Elaps:" or words[2] != "s" or float(words[1]) < 0:
            fail(f"line {2 * k} of #results is no Elaps line: {elapsed!r}")


def check_times_table(browser, lines, entries=ENTRIES):
    rows = browser.evaluate("[...document.querySelectorAll('#times tbody tr')]"
                            ".map((r) => [...r.cells].map((c) => c.textContent))")
    want = [[str(k), lines[2 * k - 2].strip(), lines[2 * k - 1].split()[1]]
            for k in range(1, entries + 1)]
    if rows != want:
        fail(f"the HTML table of times is {rows!r}, not {want!r}")


def times_only(browser, url, tool, work):
    browser.call("Page.navigate", {"url": url})
    browser.wait_until("window.sortbench && sortbench.looking && "
                       f"document.getElementById('results').textContent.includes('{CLOSING_WORD}')",
                       "wait for a key after a -g run", RUN_DEADLINE_S)
    lines = results_lines(browser)
    check_lines(lines)
    check_times_table(browser, lines)
    want = native_screens(tool, work, True)["final"]
    compare_screens(canvas_indices(browser, "document.getElementById('screen').getContext('2d')"
                                            ".getImageData(0, 0, 640, 480).data"),
                    want, "the -g run's last screen")
    return lines


def serve(site):
    handler = functools.partial(QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def whole_run(browser, site, tool, work, hide_jspi):
    hooks = f"window.sortbenchPauseScale = 0; window.sortbenchCaptureAt = {CAPTURED};"
    if hide_jspi:
        hooks += " delete WebAssembly.Suspending;"
    browser.open_page(hooks)
    browser.call("Page.navigate", {"url": "file://" + os.path.join(site, "sortbench.html")})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    mode = browser.evaluate("sortbench.mode")
    if mode != ("asyncify" if hide_jspi else "jspi"):
        fail(f"the page chose {mode} pauses")
    browser.wait_until("sortbench.entriesEnded.length === 13 && sortbench.looking",
                       "final wait for a key", RUN_DEADLINE_S)
    lines = results_lines(browser)
    check_lines(lines)
    if CLOSING_WORD not in lines:
        fail(f"#results does not end with the closing word: {lines[-3:]!r}")
    screens = native_screens(tool, work, False)
    for k in CAPTURED:
        compare_screens(canvas_indices(browser, f"sortbench.captures[{k}]"), screens[f"entry-{k}"],
                        f"the canvas at the end of entry {k}", k)
    time.sleep(0.3)
    if browser.evaluate("sortbench.phase") != "running":
        fail("the run did not wait for a key")
    browser.press_key()
    browser.wait_until("sortbench.phase === 'ended'", "end after the key", 10)
    if browser.evaluate("sortbench.exitStatus") != 0:
        fail(f"the run ended with status {browser.evaluate('sortbench.exitStatus')}")
    export = json.loads(browser.evaluate("sortbench.json"))
    context = export["context"]
    if context.get("platform") != "browser" or "absent" not in context.get("cpu_times", "") \
            or "Chrome" not in context.get("browser", ""):
        fail(f"the export's context does not say the browser and the absent CPU times: {context}")
    if any(cpu is not None for entry in export["entries"] for cpu in entry["cpu_s"]):
        fail("the export holds CPU times that a browser cannot measure")
    import jsonschema
    schema_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                               "export-schema.json")
    with open(schema_path) as f:
        schema = json.load(f)
    try:
        jsonschema.validate(export, schema, cls=jsonschema.Draft202012Validator)
    except jsonschema.ValidationError as error:
        fail(f"the page's export does not follow docs/export-schema.json: {error.message}")


# Pauses of 1 ms and 10 ms, 50 of each in a row: none ends before half its
# time (a late pause is made up by the next ones, by at most half of each),
# and the shortest is within 10 % of it. The shortest, not the mean: on a
# shared, loaded machine the others show the load (bench/web.py measures the
# pace), while a pause left to a bare timer never comes within 3 ms of 1 ms.
PAUSES = """(async () => {
  const taken = {};
  for (const ms of [1, 10]) {
    taken[ms] = [];
    for (let i = 0; i < 50; i++) {
      const start = performance.now();
      await sortbenchPause(ms);
      taken[ms].push(performance.now() - start);
    }
  }
  return taken;
})()"""


def pauses(browser, site):
    browser.open_page()
    browser.call("Page.navigate", {"url": "file://" + os.path.join(site, "sortbench.html") + "?g"})
    browser.wait_until("window.sortbench && sortbench.phase !== 'loading'", "page loaded", 30)
    # The -g run's timing holds the page, and its final wait pauses too: the
    # pauses are measured once a key has ended it.
    browser.wait_until("sortbench.looking", "the run's final wait", RUN_DEADLINE_S)
    browser.press_key()
    browser.wait_until("sortbench.phase === 'ended'", "end after the key", 10)
    for ms, taken in browser.evaluate(PAUSES).items():
        asked = float(ms)
        if min(taken) < asked / 2:
            fail(f"a pause of {ms} ms ended after {min(taken):.3f} ms, before half its time")
        if min(taken) > 1.1 * asked:
            fail(f"a pause of {ms} ms took {min(taken):.3f} ms at best, more than 10 % over")
        print(f"pauses of {ms} ms: {sum(taken) / len(taken):.3f} ms each, "
              f"from {min(taken):.3f} to {max(taken):.3f} ms")


def sound(browser, site):
    browser.open_page("window.sortbenchPauseScale = 0.25;")
    browser.call("Page.navigate", {"url": "file://" + os.path.join(site, "sortbench.html")})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    if browser.evaluate("sortbench.sound.context") != "none":
        fail("an audio context was made before the sound was switched on")
    box = browser.evaluate("(() => { const box = document.getElementById('sound');"
                           " box.scrollIntoView({block: 'center'});"
                           " const r = box.getBoundingClientRect();"
                           " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
    for kind in ("mousePressed", "mouseReleased"):
        browser.call("Input.dispatchMouseEvent", {"type": kind, "x": box[0], "y": box[1],
                                                  "button": "left", "clickCount": 1})
    browser.wait_until("sortbench.sound.context === 'running'", "a running audio context", 10)
    browser.wait_until("sortbench.entriesEnded.includes(1)", "the end of entry 1", RUN_DEADLINE_S)
    heard = browser.evaluate("({...sortbench.sound, timed: sortbench.timedPhaseEndedMs[0]})")
    if heard["loudBlocks"] == 0:
        fail(f"no tone in the {heard['blocks']} blocks of sound of entry 1's pictures")
    if heard["firstLoudMs"] < heard["timed"]:
        fail("a tone sounded before entry 1's timing had ended, before any picture")
    print(f"sound: {heard['loudBlocks']} of {heard['blocks']} blocks with tones")


def control_value(browser, element_id):
    return browser.evaluate(f"(() => {{ const e = document.getElementById('{element_id}');"
                            " return e.type === 'checkbox' ? e.checked : e.value; })()")


def check_shown(browser, want):
    """The page's controls show what the address set."""
    got = {name: control_value(browser, name) for name in want}
    if got != want:
        fail(f"the page's controls show {got}, not what the address set: {want}")


# The pictures put on the canvas so far, and a digest of the canvas (FNV-1a).
PICTURE = """(() => {
  const data = document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480).data;
  let hash = 0x811c9dc5;
  for (let i = 0; i < data.length; i++) hash = Math.imul(hash ^ data[i], 0x01000193) >>> 0;
  return {pictures: sortbench.pictures, digest: hash};
})()"""
HOLD_S = 1.5  # how long a paused canvas is watched


def held_picture(browser, what):
    """Once the picture under way at the pause is shown, the canvas stands
    still while paused: the same pictures and pixels HOLD_S apart."""
    deadline = time.monotonic() + 20
    before = browser.evaluate(PICTURE)
    while True:  # the pause under way ends, and its picture stands
        time.sleep(0.3)
        now = browser.evaluate(PICTURE)
        if now == before:
            break
        if time.monotonic() > deadline:
            fail(f"{what}: the canvas did not stand still within 20 s of the pause")
        before = now
    time.sleep(HOLD_S)
    after = browser.evaluate(PICTURE)
    if after != before:
        fail(f"{what}: the canvas changed while paused, from picture {before['pictures']} to "
             f"{after['pictures']}")
    return after


def stepped(browser, before, step, what):
    """A step while paused shows one new picture, which then stands."""
    step()
    browser.wait_until(f"sortbench.pictures > {before['pictures']}",
                       f"new picture after {what}", 20)
    time.sleep(0.5)
    after = browser.evaluate(PICTURE)
    if after["pictures"] != before["pictures"] + 1:
        fail(f"{what} showed {after['pictures'] - before['pictures']} new pictures, not one")
    if after["digest"] == before["digest"]:
        fail(f"{what}: the new picture is the one before")
    return after


def going_on(browser, since, what):
    browser.wait_until(f"sortbench.pictures > {since['pictures'] + 2}",
                       f"pictures after {what}", 20)


def pictures_flowing(browser, page):
    browser.call("Page.navigate", {"url": page})
    browser.wait_until("window.sortbench && sortbench.phase === 'running' && "
                       "sortbench.timedPhaseEndedMs.length === 1 && sortbench.pictures > 3",
                       "entry 1's pictures", RUN_DEADLINE_S)


def pause_step(browser, site):
    browser.open_page()
    page = "file://" + os.path.join(site, "sortbench.html")
    # Without the address's controls, Space is the program's key, and the
    # page's buttons pause and step.
    pictures_flowing(browser, page + "?entries=1")
    check_shown(browser, {"keys-control": False, "entries": "1"})
    browser.press_key()
    if browser.evaluate("sortbench.paused"):
        fail("Space paused the run without the address's controls")
    browser.click("pause")
    browser.wait_until("sortbench.paused", "a pause from the Pause button", 10)
    picture = held_picture(browser, "paused by the button")
    picture = stepped(browser, picture, lambda: browser.click("step"), "the Step button")
    browser.click("pause")
    going_on(browser, picture, "the Pause button again")
    # With them, the keys do it.
    pictures_flowing(browser, page + "?controls&entries=1")
    check_shown(browser, {"keys-control": True, "entries": "1", "speed": "1"})
    browser.press_key()
    browser.wait_until("sortbench.paused", "a pause from Space", 10)
    picture = held_picture(browser, "paused by Space")
    picture = stepped(browser, picture, lambda: browser.press_key("ArrowRight", "ArrowRight", 39),
                      "the Right arrow")
    browser.press_key("+", "NumpadAdd", 107)
    if browser.evaluate("[sortbench.speed, document.getElementById('speed').value]") != [2, "2"]:
        fail("+ did not double the speed, or the speed control does not show it: " +
             str(browser.evaluate("[sortbench.speed, document.getElementById('speed').value]")))
    browser.press_key()
    going_on(browser, picture, "Space again")
    browser.press_key("q", "KeyQ", 81)
    browser.wait_until("sortbench.phase === 'ended'", "the end of the run after q", 20)
    said = browser.evaluate("document.getElementById('status').textContent")
    if not browser.evaluate("sortbench.endedByQuit") or "ended by Escape or q" not in said or \
            browser.evaluate("sortbench.exitStatus") != 0:
        fail(f"q did not end the run as the page says it does: {said!r}, status "
             f"{browser.evaluate('sortbench.exitStatus')}")


def timed_run(browser, url):
    """A run to its final wait: its time besides the timed phases, and its
    pauses' time, in milliseconds."""
    browser.call("Page.navigate", {"url": url})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    browser.wait_until("sortbench.looking && document.getElementById('results').textContent"
                       f".includes('{CLOSING_WORD}')", "the final wait", RUN_DEADLINE_S)
    return browser.evaluate("[sortbench.lookingSinceMs - sortbench.startedMs - sortbench.timedMs,"
                            " sortbench.pausedMs]")


def speed(browser, site, tool, work):
    _, pauses_ms = native_run(tool, work, ["--entries=5-6"])
    browser.open_page()
    page = "file://" + os.path.join(site, "sortbench.html") + "?entries=5-6"
    took_1, _ = timed_run(browser, page)
    took_4, paused_4 = timed_run(browser, page + "&speed=4")
    check_shown(browser, {"speed": "4", "entries": "5-6", "keys-control": False})
    took, paused = took_4 / took_1, paused_4 / pauses_ms
    print(f"speed 4: the run {took_4:.0f} ms besides its timed phases ({took_1:.0f} ms at speed 1), "
          f"its pauses {paused_4:.0f} ms, {paused:.2f} of their {pauses_ms} ms at speed 1")
    # A quarter, loosely: the machine is shared, and the pictures take their
    # time at any speed (2327 of them, 0.3 ms each here, 1.2 ms when three
    # pages run at once), so that the run lasts 0.35 to 0.55 of its time at
    # speed 1 while its pauses take a quarter of theirs.
    if not 0.2 < paused < 0.4:
        fail(f"the pauses at speed 4 took {paused:.2f} of their time at speed 1, "
             "not about a quarter")
    if not took < 0.6:
        fail(f"a run at speed 4 took {took:.2f} of its time at speed 1, not well under it")


def entries(browser, site, tool, work):
    screens, _ = native_run(tool, work, ["--entries=7-9"])
    browser.open_page("window.sortbenchPauseScale = 0; window.sortbenchCaptureAt = [7];")
    browser.call("Page.navigate",
                 {"url": "file://" + os.path.join(site, "sortbench.html") + "?entries=7-9"})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    check_shown(browser, {"entries": "7-9", "speed": "1"})
    browser.wait_until("sortbench.entriesEnded.length === 9 && sortbench.looking && "
                       f"document.getElementById('results').textContent.includes('{CLOSING_WORD}')",
                       "the final wait after entry 9", RUN_DEADLINE_S)
    ended = browser.evaluate("sortbench.entriesEnded")
    if ended != list(range(1, 10)):
        fail(f"the entries that ran are {ended}, not 1 to 9")
    lines = results_lines(browser)
    check_lines(lines, 9)
    if lines[18] != CLOSING_WORD:
        fail(f"#results holds more than entries 1 to 9 before the closing word: {lines[18:]!r}")
    check_times_table(browser, lines, 9)
    compare_screens(canvas_indices(browser, "sortbench.captures[7]"), screens["entry-7"],
                    "the canvas at the end of entry 7", 7)
    compare_screens(canvas_indices(browser, "document.getElementById('screen').getContext('2d')"
                                            ".getImageData(0, 0, 640, 480).data"),
                    screens["final"], "the canvas at the final wait", 9)


def run_to_final_wait(browser, url, what):
    browser.call("Page.navigate", {"url": url})
    browser.wait_until("window.sortbench && sortbench.phase === 'running'", "run started", 30)
    browser.wait_until("sortbench.looking && sortbench.json !== null", f"the final wait of {what}",
                       RUN_DEADLINE_S)


def export_input(browser):
    return json.loads(browser.evaluate("sortbench.json"))["context"]["input"]


def input_choice(browser, site, tool, work):
    screens, _ = native_run(tool, work, ["--entries=13", "--input=few-unique"])
    browser.open_page("window.sortbenchPauseScale = 0; window.sortbenchCaptureAt = [13];")
    page = "file://" + os.path.join(site, "sortbench.html")
    run_to_final_wait(browser, page + "?entries=13&input=few-unique", "?input=few-unique")
    check_shown(browser, {"input": "few-unique", "entries": "13"})
    compare_screens(canvas_indices(browser, "sortbench.captures[13]"), screens["entry-13"],
                    "the canvas at the end of entry 13 on the input few-unique")
    if export_input(browser) != "few-unique":
        fail(f"the export's context names the input {export_input(browser)!r}, not few-unique")

    # The selector offers what the program takes.
    offered = browser.evaluate("[...document.getElementById('input').options].map((o) => o.value)")
    browser.call("Page.navigate", {"url": page + "?input=help"})
    browser.wait_until("window.sortbench && sortbench.phase === 'ended'", "the list of inputs", 30)
    listed = [line.split()[0] for line in results_lines(browser)[1:] if line.strip()]
    if offered != listed or sorted(listed) == ["random"]:
        fail(f"the input selector offers {offered}, but ?input=help lists {listed}")

    run_to_final_wait(browser, page + "?g&input=few-unique", "?g&input=few-unique")
    browser.evaluate("(() => { const e = document.getElementById('input');"
                     " e.value = 'descending'; e.dispatchEvent(new Event('change')); })()")
    browser.click("restart")
    browser.wait_until("location.search === '?g&input=descending'",
                       "Restart writing the input into the address", 30)
    browser.wait_until("sortbench.looking && sortbench.json !== null",
                       "the final wait of the restarted run", RUN_DEADLINE_S)
    if export_input(browser) != "descending":
        fail(f"Restart ran the input {export_input(browser)!r}, not the one chosen, descending")


def counts(browser, site):
    """The table of counts after the Elaps lines, as the console prints it:
    on a descending input every pair is out of order once, so that Bubble
    Sort compares and exchanges n (n - 1) / 2 times, writing twice each."""
    browser.open_page()
    run_to_final_wait(browser, "file://" + os.path.join(site, "sortbench.html") +
                      "?g&counts&input=descending", "?g&counts&input=descending")
    lines = results_lines(browser)
    check_lines(lines)
    heads = [k for k, line in enumerate(lines) if line.startswith("What each method did")]
    if not heads or "on the input descending" not in lines[heads[0]]:
        fail(f"no table of counts on the input descending after the Elaps lines: {lines[26:]!r}")
    rows = lines[heads[0] + 4:heads[0] + 4 + ENTRIES]
    labels = [lines[2 * k].strip() for k in range(ENTRIES)]
    for k, (row, label) in enumerate(zip(rows, labels), 1):
        if not row.split() or row.split()[0] != str(k) or label not in row:
            fail(f"row {k} of the table of counts is {row!r}, not entry {k}, {label}")
    pairs = 460 * 459 // 2
    bubble = rows[0].split()[3:6]
    if bubble != [f"{pairs}.0", f"{pairs}.0", f"{2 * pairs}.0"]:
        fail(f"Bubble Sort's counts on a descending input are {bubble}, not {pairs} comparisons "
             f"and exchanges and {2 * pairs} writes: {rows[0]!r}")


def main():
    if len(sys.argv) != 5:
        fail("usage: check_page.py CHECK SITE_DIR NATIVE_SCREENS WORK_DIR")
    check, site, tool, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3], \
        os.path.abspath(sys.argv[4])
    if not os.path.exists(os.path.join(site, "sortbench.html")):
        fail(f"no page in {site}: build it with scripts/web")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    browser = DevTools(os.path.join(work, "chromium-profile"))
    server = None
    try:
        if check == "times-only-file":
            browser.open_page()
            page = "file://" + os.path.join(site, "sortbench.html")
            times_only(browser, page + "?g", tool, work)
            browser.call("Page.navigate", {"url": page + "?runs=0"})
            browser.wait_until("window.sortbench && sortbench.phase === 'ended'",
                               "end of a run refused", 30)
            said = browser.evaluate("document.getElementById('errors').textContent")
            if browser.evaluate("sortbench.exitStatus") != 2 or \
                    not said.startswith('sortbench: --runs takes a whole number from 1 to 1000, not "0"'):
                fail(f"?runs=0 ended with status {browser.evaluate('sortbench.exitStatus')}, "
                     f"saying {said!r}")
            # A line break would split an option in two: --runs=2 and a file option.
            browser.call("Page.navigate", {"url": page + "?runs=2%0A--chart=x.svg"})
            browser.wait_until("window.sortbench && sortbench.phase === 'ended'",
                               "end of a run refused", 30)
            said = browser.evaluate("document.getElementById('errors').textContent")
            if browser.evaluate("sortbench.exitStatus") != 2 or "line break" not in said:
                fail(f"an option with a line break was not refused: {said!r}")
        elif check == "times-only-server":
            server = serve(site)
            browser.open_page()
            lines = times_only(browser, f"http://127.0.0.1:{server.server_address[1]}"
                                        "/index.html?g&runs=2", tool, work)
            if "Times of 2 runs of each entry" not in "\n".join(lines[2 * ENTRIES:]):
                fail(f"no table of two runs after the Elaps lines: {lines[2 * ENTRIES:]!r}")
            export = json.loads(browser.evaluate("sortbench.json"))
            if export["context"]["runs"] != 2 or \
                    any(len(entry["wall_s"]) != 2 for entry in export["entries"]):
                fail("the JSON export does not hold two samples an entry")
        elif check in ("whole-run", "asyncify"):
            whole_run(browser, site, tool, work, check == "asyncify")
        elif check == "pauses":
            pauses(browser, site)
        elif check == "sound":
            sound(browser, site)
        elif check == "pause-step":
            pause_step(browser, site)
        elif check == "speed":
            speed(browser, site, tool, work)
        elif check == "entries":
            entries(browser, site, tool, work)
        elif check == "input":
            input_choice(browser, site, tool, work)
        elif check == "counts":
            counts(browser, site)
        else:
            fail(f"unknown check {check!r}")
    finally:
        browser.close()
        if server:
            server.shutdown()
    print(f"{check}: ok")


if __name__ == "__main__":
    main()
