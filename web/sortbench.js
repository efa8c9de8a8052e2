// The page's side of sortbench: it loads the module, gives it the clock, the
// pauses, the canvas and the few system calls that its C library makes, and
// shows what the run prints. The pauses suspend the module: with JSPI where
// the browser has WebAssembly.Suspending, else through the Asyncify build of
// the same program. The page's controls (pause, step, speed) and, with the
// address's controls, its keys reach the module's controls.
"use strict";

(() => {
  const WIDTH = 640;
  const HEIGHT = 480;
  // A timer wakes this long before a pause ends, and the rest is waited out
  // in message turns: a timer alone ends a 1 ms pause after 4 ms or more.
  const TIMER_LEAD_MS = 4;
  // A hidden page draws no frames; the timed phase then starts after this.
  const LONGEST_FRAME_WAIT_MS = 100;
  const ASYNCIFY_STACK_BYTES = 1 << 20;
  const KEY_NAMES_BYTES = 64; // the module's block for a key's names
  const MODIFIER_KEYS = new Set(["Shift", "Control", "Alt", "AltGraph", "Meta", "CapsLock",
    "NumLock", "ScrollLock", "Fn", "OS"]);
  const WASI_ESUCCESS = 0;
  const WASI_EBADF = 8;
  const WASI_EINVAL = 28;
  const WASI_ESPIPE = 70;
  const WASI_CHARACTER_DEVICE = 2;
  // The controls' keys that the page's buttons press, numbered as
  // platform::ControlKey (the module checks the numbers).
  const CONTROL = { PAUSE: 0, STEP: 1, FASTER: 2, SLOWER: 3 };
  const MIN_SPEED = 0.1;
  const MAX_SPEED = 10;
  // The digits that the option --speed takes ("2", "0.5", ".25"), so that
  // a speed typed here makes an address that the run takes.
  const PLAIN_SPEED = /^(\d{1,3}(\.\d{1,4})?|\.\d{1,4})$/;

  const page = {
    canvas: document.getElementById("screen"),
    results: document.getElementById("results"),
    errors: document.getElementById("errors"),
    status: document.getElementById("status"),
    times: document.getElementById("times"),
    clock: document.getElementById("clock"),
    download: document.getElementById("download"),
    timesOnly: document.getElementById("times-only"),
    runs: document.getElementById("runs"),
    input: document.getElementById("input"),
    restart: document.getElementById("restart"),
    sound: document.getElementById("sound"),
    entries: document.getElementById("entries"),
    keysControl: document.getElementById("keys-control"),
    pause: document.getElementById("pause"),
    step: document.getElementById("step"),
    speed: document.getElementById("speed"),
    slower: document.getElementById("slower"),
    faster: document.getElementById("faster"),
  };
  const context = page.canvas.getContext("2d");

  // What a script reading the page (its tests, a user's) can follow.
  const state = {
    mode: "", // "jspi" or "asyncify"
    phase: "loading", // then "running", "ended" or "failed"
    endedByQuit: false, // Escape or q ended the run before its closing word
    paused: false,
    speed: 1,
    pictures: 0, // screens put on the canvas
    looking: false, // a wait looks for a key
    entriesEnded: [],
    exitStatus: null,
    clockStepMs: null,
    captures: {}, // entry number: the canvas's RGBA at its end, where asked for
    json: null,
    // performance.now() of the run's start, its first picture and the last
    // time a wait began to look for a key.
    startedMs: null,
    firstPictureMs: null,
    lookingSinceMs: null,
    timedPhaseEndedMs: [],
    timedMs: 0, // the timed phases' time in all
    frameWaitMs: 0, // and the waits before them for their status word's frame
    pausedMs: 0, // the pauses' time in all
    // The sound's blocks handed to the audio context, those with a tone in
    // them, and when the first such was made.
    sound: { context: "none", blocks: 0, loudBlocks: 0, firstLoudMs: null },
  };
  window.sortbench = state;

  // --- Pauses: a timer for all but the last few milliseconds, then message
  // turns until the deadline.
  const channel = new MessageChannel();
  const turns = [];
  channel.port1.onmessage = () => turns.shift()();
  const nextTurn = (then) => {
    turns.push(then);
    channel.port2.postMessage(0);
  };
  // A pause that ended late is made up by the next ones, each shortened by
  // at most half, so that the run keeps its pace on a busy machine, where
  // every turn of the page may come late; a stall longer than the debt's
  // limit (a page in the background) is not made up.
  const LONGEST_DEBT_MS = 100;
  let lateMs = 0;
  const pause = (ms) => new Promise((resolve) => {
    // A test of a whole run may shorten the pauses (0: one message turn).
    const scale = typeof window.sortbenchPauseScale === "number" ? window.sortbenchPauseScale : 1;
    const asked = ms * scale;
    const madeUp = Math.min(lateMs, asked / 2);
    lateMs -= madeUp;
    const deadline = performance.now() + asked - madeUp;
    const ended = () => {
      lateMs = Math.min(LONGEST_DEBT_MS, lateMs + (performance.now() - deadline));
      resolve();
    };
    const untilDeadline = () => (performance.now() >= deadline ? ended() : nextTurn(untilDeadline));
    const lead = deadline - performance.now() - TIMER_LEAD_MS;
    if (lead > 0) setTimeout(untilDeadline, lead);
    else nextTurn(untilDeadline);
  });
  const frameShown = () => new Promise((resolve) => {
    const done = () => nextTurn(resolve);
    const fallback = setTimeout(done, LONGEST_FRAME_WAIT_MS);
    requestAnimationFrame(() => requestAnimationFrame(() => {
      clearTimeout(fallback);
      done();
    }));
  });
  window.sortbenchPause = pause; // for the page's own accuracy check

  // The smallest step of performance.now(), which the browser coarsens.
  const clockStep = () => {
    let smallest = Infinity;
    for (let i = 0; i < 20; i++) {
      const start = performance.now();
      let now = start;
      while (now === start) now = performance.now();
      smallest = Math.min(smallest, now - start);
    }
    return smallest;
  };

  // --- The lines the run prints, and the table of times made from them.
  const decoder = new TextDecoder("latin1");
  let currentEntry = 0;
  const rows = [];
  const tableRow = (entry) => {
    if (!rows[entry]) {
      const row = page.times.tBodies[0].insertRow();
      row.insertCell().textContent = String(entry);
      row.insertCell();
      row.insertCell();
      rows[entry] = row;
    }
    return rows[entry];
  };
  let pendingOut = "";
  const printed = (fd, text) => {
    if (fd === 2) {
      page.errors.textContent += text;
      return;
    }
    page.results.textContent += text;
    pendingOut += text;
    let end;
    while ((end = pendingOut.indexOf("\n")) >= 0) {
      const line = pendingOut.slice(0, end);
      pendingOut = pendingOut.slice(end + 1);
      const elapsed = /^\s*Elaps:\s*(\S+)\s+s\s*$/.exec(line);
      if (currentEntry === 0) continue;
      const row = tableRow(currentEntry);
      if (elapsed) row.cells[2].textContent = elapsed[1];
      else if (!row.cells[1].textContent) row.cells[1].textContent = line.trim();
    }
  };

  // --- One instance of the module, for one run.
  class Run {
    constructor(module, mode, args) {
      this.mode = mode;
      this.args = args;
      this.live = true;
      this.instance = new WebAssembly.Instance(module, this.imports());
      this.exports = this.instance.exports;
      this.exports._initialize();
      this.image = null;
    }

    memory() {
      return this.exports.memory.buffer;
    }

    // Suspending imports: under JSPI the module waits on the promise; under
    // Asyncify the stack is unwound and wound again around it.
    suspending(start) {
      const dead = () => new Promise(() => {}); // a run replaced never goes on
      const promiseOf = (...args) => (this.live ? start(...args) : dead());
      if (this.mode === "jspi") return new WebAssembly.Suspending(promiseOf);
      return (...args) => {
        const asyncify = this.exports;
        if (asyncify.asyncify_get_state() === 2) { // winding back in: the wait is over
          asyncify.asyncify_stop_rewind();
          return;
        }
        this.waiting = promiseOf(...args);
        asyncify.asyncify_start_unwind(this.stack);
      };
    }

    imports() {
      const view = () => new DataView(this.memory());
      return {
        sortbench: {
          now_ms: () => performance.now(),
          sleep_ms: this.suspending((ms) => {
            const since = performance.now();
            return pause(ms).then(() => { state.pausedMs += performance.now() - since; });
          }),
          show_frame: this.suspending(() => {
            const since = performance.now();
            return frameShown().then(() => { state.frameWaitMs += performance.now() - since; });
          }),
          present: (x, y, width, height) => this.present(x, y, width, height),
          entry_started: (entry) => {
            if (this.live) currentEntry = entry;
          },
          entry_ended: (entry) => this.live && this.entryEnded(entry),
          timed_phase: (started) => {
            if (!this.live) return;
            page.status.textContent = started ? "timing entry " + currentEntry : "";
            if (started) {
              this.timedSinceMs = performance.now();
            } else {
              state.timedPhaseEndedMs.push(performance.now());
              state.timedMs += performance.now() - this.timedSinceMs;
            }
          },
          looking_for_keys: (looking) => {
            if (!this.live) return;
            state.looking = looking !== 0;
            if (state.looking) state.lookingSinceMs = performance.now();
          },
          json_export: (at, length) => this.live && this.offerJson(at, length),
          browser_name: (at, capacity) => {
            const name = new TextEncoder().encode(navigator.userAgent).subarray(0, capacity);
            new Uint8Array(this.memory(), at, name.length).set(name);
            return name.length;
          },
        },
        wasi_snapshot_preview1: {
          fd_write: (fd, iovs, count, written) => {
            if (fd !== 1 && fd !== 2) return WASI_EBADF;
            const memory = view();
            let total = 0;
            for (let i = 0; i < count; i++) {
              const base = memory.getUint32(iovs + 8 * i, true);
              const length = memory.getUint32(iovs + 8 * i + 4, true);
              if (this.live) printed(fd, decoder.decode(new Uint8Array(this.memory(), base, length)));
              total += length;
            }
            memory.setUint32(written, total, true);
            return WASI_ESUCCESS;
          },
          fd_close: () => WASI_ESUCCESS,
          fd_seek: () => WASI_ESPIPE,
          fd_fdstat_get: (fd, at) => {
            if (fd > 2) return WASI_EBADF;
            const memory = view();
            for (let i = 0; i < 24; i++) memory.setUint8(at + i, 0);
            memory.setUint8(at, WASI_CHARACTER_DEVICE);
            return WASI_ESUCCESS;
          },
          clock_time_get: (id, precision, at) => {
            const REALTIME = 0;
            const MONOTONIC = 1;
            let ns;
            if (id === REALTIME) ns = BigInt(Date.now()) * 1000000n;
            else if (id === MONOTONIC) ns = BigInt(Math.round(performance.now() * 1e6));
            else return WASI_EINVAL; // no processor-time clocks in a browser
            view().setBigUint64(at, ns, true);
            return WASI_ESUCCESS;
          },
        },
      };
    }

    present(x, y, width, height) {
      if (!this.live) return;
      const buffer = this.memory();
      if (!this.image || this.image.data.buffer !== buffer) {
        const pixels = new Uint8ClampedArray(buffer, this.exports.sortbench_pixels(), WIDTH * HEIGHT * 4);
        this.image = new ImageData(pixels, WIDTH, HEIGHT);
      }
      context.putImageData(this.image, 0, 0, x, y, width, height);
      state.pictures++;
      if (state.firstPictureMs === null) state.firstPictureMs = performance.now();
    }

    entryEnded(entry) {
      state.entriesEnded.push(entry);
      const wanted = window.sortbenchCaptureAt;
      if (Array.isArray(wanted) && wanted.includes(entry)) {
        state.captures[entry] = context.getImageData(0, 0, WIDTH, HEIGHT).data;
      }
    }

    offerJson(at, length) {
      state.json = decoder.decode(new Uint8Array(this.memory(), at, length).slice());
      if (page.download.href) URL.revokeObjectURL(page.download.href);
      page.download.href = URL.createObjectURL(new Blob([state.json], { type: "application/json" }));
      page.download.hidden = false;
    }

    // A click on the screen: the program's key.
    pressKey() {
      if (this.live) this.exports.sortbench_press_key();
    }

    // A key on the page, by its names; true when the controls took it.
    pageKey(event) {
      if (!this.live) return false;
      const encoder = new TextEncoder();
      const key = encoder.encode(event.key);
      const code = encoder.encode(event.code);
      const names = new Uint8Array(this.memory(), this.exports.sortbench_key_names(), KEY_NAMES_BYTES);
      const fits = key.length + code.length <= names.length;
      if (fits) {
        names.set(key);
        names.set(code, key.length);
      }
      // Names too long for the block are sent as none, which is no control's.
      return this.exports.sortbench_page_key(fits ? key.length : 0, fits ? code.length : 0,
        event.repeat ? 1 : 0) === 1;
    }

    control(which) {
      if (this.live) this.exports.sortbench_control(which);
    }

    setSpeed(speed) {
      return this.live && this.exports.sortbench_set_speed(speed) === 1;
    }

    controlsState() {
      return { paused: this.exports.sortbench_paused() === 1, speed: this.exports.sortbench_speed(),
        quit: this.exports.sortbench_quit_requested() === 1 };
    }

    async start() {
      const text = new TextEncoder().encode(this.args.join("\n"));
      const at = this.exports.sortbench_alloc(Math.max(text.length, 1));
      new Uint8Array(this.memory(), at, text.length).set(text);
      if (this.mode === "jspi") return WebAssembly.promising(this.exports.sortbench_run)(at, text.length);
      // Asyncify: the block that holds the unwound stack starts with where
      // its free part begins and ends.
      this.stack = this.exports.sortbench_alloc(ASYNCIFY_STACK_BYTES);
      const memory = new DataView(this.memory());
      memory.setUint32(this.stack, this.stack + 8, true);
      memory.setUint32(this.stack + 4, this.stack + ASYNCIFY_STACK_BYTES, true);
      let status = this.exports.sortbench_run(at, text.length);
      while (this.exports.asyncify_get_state() === 1) { // unwound at a pause
        this.exports.asyncify_stop_unwind();
        await this.waiting;
        this.exports.asyncify_start_rewind(this.stack);
        status = this.exports.sortbench_run(at, text.length);
      }
      return status;
    }
  }

  // --- The options: the page's address takes those of the command line,
  // "?g" for -g (first) and "?runs=20" for --runs=20.
  const argumentsFrom = (search) => {
    const params = new URLSearchParams(search);
    const args = [];
    if (params.has("g")) args.push("-g");
    for (const [name, value] of params) {
      if (name === "g") continue;
      args.push(value === "" ? "--" + name : "--" + name + "=" + value);
    }
    return args;
  };
  const addressFromControls = () => {
    const params = new URLSearchParams(location.search);
    for (const name of ["g", "runs", "sound", "controls", "speed", "entries", "input"]) {
      params.delete(name);
    }
    const query = [];
    if (page.timesOnly.checked) query.push("g");
    if (page.keysControl.checked) query.push("controls");
    if (page.sound.checked) query.push("sound");
    const speed = page.speed.value.trim();
    if (speed !== "" && Number(speed) !== 1) query.push("speed=" + encodeURIComponent(speed));
    const entries = page.entries.value.trim();
    if (entries !== "" && entries !== "1-13") query.push("entries=" + encodeURIComponent(entries));
    const runs = page.runs.value.trim();
    if (runs !== "" && runs !== "1") query.push("runs=" + encodeURIComponent(runs));
    const input = page.input.value;
    if (input !== "" && input !== "random") query.push("input=" + encodeURIComponent(input));
    for (const [name, value] of params) query.push(value === "" ? name : name + "=" + encodeURIComponent(value));
    return query.length ? "?" + query.join("&") : "";
  };

  let module = null;
  let run = null;

  // --- The controls: the page's buttons show the module's state after each
  // change, whether a button or a key made it.
  // As the option --speed reads it: at most four places.
  const speedText = (speed) => String(Number(speed.toFixed(4)));
  // The speed shown is the module's after a change; until then the
  // address's, which the run may have refused.
  const showControls = (speedChanged = false) => {
    const running = run !== null && state.phase === "running";
    if (running) Object.assign(state, run.controlsState());
    const paused = running && state.paused;
    page.pause.disabled = !running;
    page.pause.textContent = paused ? "Go on" : "Pause";
    page.pause.setAttribute("aria-pressed", String(paused));
    page.step.disabled = !paused;
    page.slower.disabled = page.faster.disabled = !running;
    if (running && speedChanged) page.speed.value = speedText(state.speed);
  };
  const pressControl = (which) => {
    if (run && state.phase === "running") run.control(which);
    showControls(true);
  };
  const speedTyped = () => {
    const text = page.speed.value.trim();
    const speed = Number(text);
    const taken = PLAIN_SPEED.test(text) && speed >= MIN_SPEED && speed <= MAX_SPEED;
    page.speed.setCustomValidity(taken ? "" : "the speed is a factor from 0.1 to 10");
    if (!taken) {
      page.speed.reportValidity();
      return;
    }
    if (run && state.phase === "running") run.setSpeed(speed);
    showControls(true);
  };

  // --- The sound: blocks of the module's samples, rendered a little ahead of
  // the audio context's clock by a timer that runs while the module pauses.
  // The context starts at the switch or, switched on from the address, at the
  // first key or click (a browser plays nothing before a gesture).
  const SAMPLE_RATE = 48000;
  const SOUND_BLOCK = 1024; // 21 ms
  const SOUND_AHEAD_S = 0.06;
  const SOUND_FEED_MS = 15;
  let audio = null;
  let nextBlockAt = 0;
  let feeder = null;
  const feedSound = () => {
    if (!run || !audio || audio.state !== "running") return;
    // After a timed phase, which holds the page, the blocks go on from now.
    nextBlockAt = Math.max(nextBlockAt, audio.currentTime + 0.01);
    while (nextBlockAt < audio.currentTime + SOUND_AHEAD_S) {
      const at = run.exports.sortbench_sound_render(SOUND_BLOCK);
      const samples = new Float32Array(run.memory(), at, SOUND_BLOCK);
      let peak = 0;
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      state.sound.blocks++;
      if (peak > 0) {
        state.sound.loudBlocks++;
        if (state.sound.firstLoudMs === null) state.sound.firstLoudMs = performance.now();
        const buffer = audio.createBuffer(1, SOUND_BLOCK, SAMPLE_RATE);
        buffer.copyToChannel(samples, 0);
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        source.start(nextBlockAt);
      }
      nextBlockAt += SOUND_BLOCK / SAMPLE_RATE;
    }
  };
  const soundSwitched = (gesture) => {
    if (!page.sound.checked) {
      if (feeder !== null) clearInterval(feeder);
      feeder = null;
      if (audio) audio.suspend();
      state.sound.context = audio ? "suspended" : "none";
      return;
    }
    if (!audio) audio = new AudioContext({ sampleRate: SAMPLE_RATE, latencyHint: "interactive" });
    if (gesture) audio.resume();
    audio.onstatechange = () => { state.sound.context = audio.state; };
    state.sound.context = audio.state;
    if (run) run.exports.sortbench_sound_restart();
    if (feeder === null) feeder = setInterval(feedSound, SOUND_FEED_MS);
  };

  const startRun = async () => {
    if (run) run.live = false;
    const args = argumentsFrom(location.search);
    page.timesOnly.checked = args[0] === "-g";
    page.sound.checked = args.includes("--sound");
    // The controls show what the address set (a value the run refuses too).
    const valueOf = (name, otherwise) => {
      const arg = args.find((a) => a.startsWith("--" + name + "="));
      return arg ? arg.slice(name.length + 3) : otherwise;
    };
    page.runs.value = valueOf("runs", "1");
    page.entries.value = valueOf("entries", "");
    // One the run refuses shows none.
    page.input.value = valueOf("input", "random");
    page.speed.value = valueOf("speed", "1");
    page.speed.setCustomValidity("");
    page.keysControl.checked = args.includes("--controls");
    page.results.textContent = "";
    page.errors.textContent = "";
    page.times.tBodies[0].replaceChildren();
    rows.length = 0;
    pendingOut = "";
    currentEntry = 0;
    page.download.hidden = true;
    Object.assign(state, { phase: "running", endedByQuit: false, paused: false, pictures: 0,
      looking: false, entriesEnded: [], exitStatus: null,
      captures: {}, json: null, startedMs: performance.now(), firstPictureMs: null, lookingSinceMs: null,
      timedPhaseEndedMs: [], timedMs: 0, frameWaitMs: 0, pausedMs: 0 });
    Object.assign(state.sound, { blocks: 0, loudBlocks: 0, firstLoudMs: null });
    context.fillStyle = "#000";
    context.fillRect(0, 0, WIDTH, HEIGHT);
    // The arguments reach the module one a line: a line break inside one
    // would make two of it.
    if (args.some((arg) => arg.includes("\n"))) {
      page.errors.textContent = "sortbench: an option in the address holds a line break\n";
      Object.assign(state, { phase: "ended", exitStatus: 2 });
      run = null;
      showControls();
      return;
    }
    const current = new Run(module, state.mode, args);
    run = current;
    if (page.sound.checked) soundSwitched(false);
    try {
      // The module has read its options when start returns its promise.
      const running = current.start();
      showControls();
      const status = await running;
      if (current !== run) return;
      state.exitStatus = status;
      // Escape or q end the run as they end the program: the entry shown
      // ends at once, no entry after it runs, and no table or export is made.
      state.endedByQuit = current.controlsState().quit && state.json === null;
      state.phase = "ended";
      page.status.textContent = state.endedByQuit
        ? "ended by Escape or q during entry " + currentEntry + "; Restart runs it again"
        : status === 0 ? "ended" : "ended with status " + status;
    } catch (failure) {
      if (current !== run) return;
      state.phase = "failed";
      page.status.textContent = "failed: " + failure;
    }
    showControls();
  };

  const moduleBytes = async (name) => {
    const inline = document.getElementById("module-" + name);
    if (!inline) return (await fetch("sortbench-" + name + ".wasm")).arrayBuffer();
    // Inlined as base64 of the gzipped module, so that the page works from a file.
    const packed = Uint8Array.from(atob(inline.textContent.trim()), (c) => c.charCodeAt(0));
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
    return new Response(stream).arrayBuffer();
  };

  const load = async () => {
    state.mode = typeof WebAssembly.Suspending === "function" && typeof WebAssembly.promising === "function"
      ? "jspi" : "asyncify";
    try {
      module = await WebAssembly.compile(await moduleBytes(state.mode));
    } catch (failure) {
      state.phase = "failed";
      page.status.textContent = "cannot load the program: " + failure;
      return;
    }
    state.clockStepMs = clockStep();
    page.clock.textContent = (state.clockStepMs * 1000).toFixed(0) + " µs (" + state.mode + " pauses)";
    startRun();
  };

  const gestured = () => {
    if (audio && page.sound.checked && audio.state === "suspended") audio.resume();
  };
  // A field's keys are its own, and so are Space and Enter on a button or a
  // box, which press them.
  const keyOfAControl = (event) => {
    const target = event.target;
    const pressable = target instanceof HTMLButtonElement ||
      (target instanceof HTMLInputElement && (target.type === "checkbox" || target.type === "radio"));
    if (pressable) return event.key === " " || event.key === "Enter";
    return target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
      target instanceof HTMLTextAreaElement;
  };
  document.addEventListener("keydown", (event) => {
    gestured();
    if (MODIFIER_KEYS.has(event.key) || keyOfAControl(event) || !run) return;
    // With Ctrl, Alt or Meta the key is the browser's too (Ctrl and - zooms
    // out): the program's key, never a control's.
    if (event.ctrlKey || event.altKey || event.metaKey) {
      run.pressKey();
      return;
    }
    if (run.pageKey(event)) event.preventDefault();
    showControls(true);
  });
  document.addEventListener("pointerdown", gestured);
  page.canvas.addEventListener("pointerdown", () => run && run.pressKey());
  page.sound.addEventListener("change", () => soundSwitched(true));
  page.pause.addEventListener("click", () => pressControl(CONTROL.PAUSE));
  page.step.addEventListener("click", () => pressControl(CONTROL.STEP));
  page.slower.addEventListener("click", () => pressControl(CONTROL.SLOWER));
  page.faster.addEventListener("click", () => pressControl(CONTROL.FASTER));
  page.speed.addEventListener("change", speedTyped);
  page.restart.addEventListener("click", () => {
    history.replaceState(null, "", location.pathname + addressFromControls());
    startRun();
  });
  load();
})();
