#pragma once
// What the page gives the module (web/sortbench.js): its clock, its pauses,
// the canvas and the page's own elements. The pauses suspend the module until
// the page's timer ends them: with JSPI where the browser has it, through the
// Asyncify build of the same module where it does not.
#include <cstddef>
#include <cstdint>

#define SORTBENCH_BROWSER_IMPORT(name) \
  __attribute__((import_module("sortbench"), import_name(#name)))

namespace platform::browser {
extern "C" {

// performance.now(): milliseconds from the page's start.
SORTBENCH_BROWSER_IMPORT(now_ms) double now_ms();
// Suspends for ms milliseconds; the page's other work goes on meanwhile.
SORTBENCH_BROWSER_IMPORT(sleep_ms) void sleep_ms(std::int32_t ms);
// Suspends until the canvas as drawn so far is on the screen.
SORTBENCH_BROWSER_IMPORT(show_frame) void show_frame();
// The rectangle of the screen's RGBA pixels (see CanvasPresenter::Pixels)
// into the canvas.
SORTBENCH_BROWSER_IMPORT(present) void present(std::int32_t x, std::int32_t y, std::int32_t width,
                                               std::int32_t height);
// The run's moments that the page follows: an entry begins or ends, a timed
// phase begins or ends.
SORTBENCH_BROWSER_IMPORT(entry_started) void entry_started(std::int32_t entry);
SORTBENCH_BROWSER_IMPORT(entry_ended) void entry_ended(std::int32_t entry);
SORTBENCH_BROWSER_IMPORT(timed_phase) void timed_phase(std::int32_t started);
// Whether a wait looks for a key (platform/keyboard.hpp).
SORTBENCH_BROWSER_IMPORT(looking_for_keys) void looking_for_keys(std::int32_t looking);
// The run's JSON export, for the page to offer as a download.
SORTBENCH_BROWSER_IMPORT(json_export) void json_export(const char* text, std::size_t length);
// The browser's name (navigator.userAgent) into text, at most capacity bytes;
// returns the length written.
SORTBENCH_BROWSER_IMPORT(browser_name) std::size_t browser_name(char* text, std::size_t capacity);

}  // extern "C"
}  // namespace platform::browser
