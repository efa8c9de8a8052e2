#!/usr/bin/env python3
"""The recorder's MP4 colours as a browser shows them.

    check_browser_colours.py PALETTE_VIDEO WORK_DIR

PALETTE_VIDEO (palette_video.cpp) writes an MP4 through the recorder's own
encoder whose frames show the 16 palette colours as bars. Headless Chromium
plays it in a <video>, seeks to one frame, and takes a screenshot, through
its DevTools protocol on a pipe; every bar's colour in the screenshot must be
within a few levels of the palette's, and the bars must be those of the frame
sought.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import sys
import time

PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
FPS = 60
SCALE = 2
FRAMES = 48
SOUGHT = 37  # shows rotations 5 (top) and 2 (bottom)
WIDTH, HEIGHT = 640 * SCALE, 480 * SCALE
MOST_LEVELS_OFF = 4
DEADLINE_S = 60
SHOWN_WITHIN_S = 15

PAGE = """<!doctype html>
<html><body style="margin:0;background:#808080;overflow:hidden">
<video id="video" src="palette.mp4" muted preload="auto" style="display:block"></video>
<script>
const video = document.getElementById("video");
window.shown = new Promise((resolve) => {
  video.addEventListener("error", () => resolve("error: " + (video.error && video.error.message)));
  video.addEventListener("loadeddata", () => { video.currentTime = %TIME%; });
  // Two animation frames after the seek: the frame sought is on the screen.
  video.addEventListener("seeked", () =>
    requestAnimationFrame(() => requestAnimationFrame(() => resolve("seeked"))));
});
</script></body></html>
"""


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class DevTools:
    """Chromium's DevTools protocol over --remote-debugging-pipe (fds 3 and 4)."""

    def __init__(self, profile):
        to_read, self.to_chromium = os.pipe()
        self.from_chromium, to_write = os.pipe()
        args = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--user-data-dir=" + profile, "--remote-debugging-pipe",
                "--hide-scrollbars", "--force-device-scale-factor=1",
                f"--window-size={WIDTH},{HEIGHT}"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to start as root without it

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
        self.deadline = time.monotonic() + DEADLINE_S

    def _next_message(self):
        while b"\0" not in self.buffer:
            left = self.deadline - time.monotonic()
            ready, _, _ = select.select([self.from_chromium], [], [], max(0.0, left))
            if not ready:
                fail(f"Chromium did not answer within {DEADLINE_S} s")
            chunk = os.read(self.from_chromium, 1 << 20)
            if not chunk:
                fail("Chromium closed its pipe")
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=None):
        self.last_id += 1
        message = {"id": self.last_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self.to_chromium, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._next_message()
            if answer.get("id") == self.last_id:
                if "error" in answer:
                    fail(f"{method}: {answer['error']}")
                return answer["result"]

    def wait_for(self, event):
        while self._next_message().get("method") != event:
            pass

    def close(self):
        try:
            self.call("Browser.close")
            self.process.wait(timeout=30)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()


def shown_frame(png):
    at = rgb_of(png)
    top = nearest(at(WIDTH // 32, HEIGHT // 4))
    bottom = nearest(at(WIDTH // 32, 3 * HEIGHT // 4))
    return bottom * 16 + top


def screenshot(work):
    page = os.path.join(work, "page.html")
    with open(page, "w") as file:
        file.write(PAGE.replace("%TIME%", repr((SOUGHT + 0.5) / FPS)))
    profile = os.path.join(work, "chromium-profile")
    shutil.rmtree(profile, ignore_errors=True)
    browser = DevTools(profile)
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget",
                               {"targetId": target, "flatten": True})["sessionId"]
        # The page's own size, whatever the window's frame takes.
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": WIDTH, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": False},
                     session)
        browser.call("Page.enable", {}, session)
        browser.call("Page.navigate", {"url": "file://" + page}, session)
        browser.wait_for("Page.loadEventFired")
        shown = browser.call("Runtime.evaluate", {"expression": "window.shown",
                                                  "awaitPromise": True,
                                                  "returnByValue": True}, session)
        if shown["result"].get("value") != "seeked":
            fail(f"Chromium did not show the video: {shown['result'].get('value')}")
        # The seek is done, but on a loaded machine the compositor may show
        # the frame sought a little later: look again until it does.
        png = os.path.join(work, "chromium.png")
        deadline = time.monotonic() + SHOWN_WITHIN_S
        while True:
            shot = browser.call("Page.captureScreenshot", {"format": "png"}, session)
            with open(png, "wb") as file:
                file.write(base64.b64decode(shot["data"]))
            if shown_frame(png) == SOUGHT or time.monotonic() > deadline:
                break
            time.sleep(0.25)
    finally:
        browser.close()
    return png


def rgb_of(png):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", png, "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"], capture_output=True, timeout=60,
                         check=True).stdout
    if len(raw) != WIDTH * HEIGHT * 3:
        fail(f"the screenshot is {len(raw)} bytes, not {WIDTH}x{HEIGHT} rgb24")
    return lambda x, y: tuple(raw[3 * (y * WIDTH + x):3 * (y * WIDTH + x) + 3])


def nearest(rgb):
    return min(range(16), key=lambda c: sum((a - b) ** 2 for a, b in zip(rgb, PALETTE[c])))


def main():
    if len(sys.argv) != 3:
        fail("usage: check_browser_colours.py PALETTE_VIDEO WORK_DIR")
    tool, work = sys.argv[1], os.path.abspath(sys.argv[2])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([tool, os.path.join(work, "palette.mp4"), str(FRAMES), str(FPS), str(SCALE)],
                   timeout=120, check=True)
    at = rgb_of(screenshot(work))
    halves = {"top": (HEIGHT // 4, SOUGHT % 16), "bottom": (3 * HEIGHT // 4, SOUGHT // 16)}
    # Which frame is on the screen, read from its bars' nearest colours.
    shift = {half: nearest(at(WIDTH // 32, y)) for half, (y, _) in halves.items()}
    if (shift["top"], shift["bottom"]) != (SOUGHT % 16, SOUGHT // 16):
        fail(f"Chromium shows frame {shift['bottom'] * 16 + shift['top']}, not {SOUGHT}")
    worst = 0
    problems = []
    for half, (y, rotation) in halves.items():
        for bar in range(16):
            x = bar * WIDTH // 16 + WIDTH // 32
            want = PALETTE[(bar + rotation) % 16]
            got = at(x, y)
            off = max(abs(a - b) for a, b in zip(got, want))
            worst = max(worst, off)
            if off > MOST_LEVELS_OFF:
                problems.append(f"colour {(bar + rotation) % 16} {want} shows as {got}")
    if problems:
        fail("; ".join(problems))
    print(f"browser colours: the 16 colours of frame {SOUGHT} within {worst} levels in Chromium")


if __name__ == "__main__":
    main()
