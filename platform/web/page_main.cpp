// The module's entry points, which the page calls: the run itself, with the
// options from the page's address, and the keys pressed on the page.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/benchmark.hpp"
#include "platform/keyboard.hpp"
#include "platform/open_screen.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"
#include "platform/web/browser.hpp"
#include "platform/web/canvas_presenter.hpp"

#define SORTBENCH_PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

platform::CanvasPresenter& Presenter() {
  static platform::CanvasPresenter presenter;
  return presenter;
}

// The arguments, one a line, as the page wrote them at sortbench_alloc's
// block.
std::vector<std::string> Arguments(std::string_view text) {
  std::vector<std::string> args;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    args.emplace_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return args;
}

}  // namespace

// A block of size bytes for the page to write into (the arguments, the
// Asyncify build's saved stack); null when there is no room.
SORTBENCH_PAGE_EXPORT(sortbench_alloc) void* sortbench_alloc(std::size_t size) {
  return std::malloc(size);
}

SORTBENCH_PAGE_EXPORT(sortbench_pixels) const std::uint8_t* sortbench_pixels() {
  return Presenter().Pixels();
}

SORTBENCH_PAGE_EXPORT(sortbench_press_key) void sortbench_press_key() { platform::PressKey(); }

// One run, as the command line's: returns the exit status after the final
// key. The lines that the console run prints go to standard output, which
// the page shows beside the canvas. A module runs once: the page makes a new
// instance to run again.
SORTBENCH_PAGE_EXPORT(sortbench_run) int sortbench_run(const char* args, std::size_t length) {
  const std::vector<std::string> arguments = Arguments(std::string_view(args, length));
  platform::SetLineEcho(true, "sortbench");
  platform::SetLookingListener(
      [] { platform::browser::looking_for_keys(platform::LookingForKeys() ? 1 : 0); });
  platform::SetWindowOpener([] {
    platform::AttachListener(&Presenter());
    platform::PublishFrame();
    return true;
  });
  return sortbench::BenchmarkMain(arguments);
}
