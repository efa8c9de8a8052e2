// The module's entry points, which the page calls: the run itself, with the
// options from the page's address, and the keys pressed on the page.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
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
#include "sound/live_player.hpp"
#include "sound/run_sounds.hpp"

#define SORTBENCH_PAGE_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

platform::CanvasPresenter& Presenter() {
  static platform::CanvasPresenter presenter;
  return presenter;
}

// The page takes the sound in blocks of at most this many samples, ahead of
// the audio context's clock, as a device takes them ahead of its output.
constexpr std::size_t LONGEST_SOUND_BLOCK = 4096;

// The run's sound: the run's listener hands the player commands as the
// pictures are drawn; the page's timer renders them while the run pauses.
sound::LivePlayer& Player() {
  static sound::LivePlayer player;
  return player;
}

sound::RunSounds& Sounds() {
  static sound::RunSounds sounds(
      [](const sound::SoundCommand& command) { Player().Submit(command); });
  return sounds;
}

std::array<float, LONGEST_SOUND_BLOCK> g_sound_block{};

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

// The next count samples of the run's sound, mono at sound::SAMPLE_RATE
// (count at most LONGEST_SOUND_BLOCK).
SORTBENCH_PAGE_EXPORT(sortbench_sound_render) const float* sortbench_sound_render(std::size_t count) {
  const std::span<float> block(g_sound_block.data(), std::min(count, g_sound_block.size()));
  Player().Render(block);
  return g_sound_block.data();
}

// The commands of the pictures drawn while the sound was off are dropped, and
// what sounded is stopped: the sound resumes with the next picture.
SORTBENCH_PAGE_EXPORT(sortbench_sound_restart) void sortbench_sound_restart() {
  Player().Render(g_sound_block);
  Player().Submit({.kind = sound::SoundCommand::Kind::SILENCE});
  Player().Render(g_sound_block);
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
  // The sound plays the pictures, so without pictures there is none; the
  // page's switch decides whether it is heard.
  if (sortbench::ShowPlotsFor(arguments) == 1) platform::AttachListener(&Sounds());
  platform::SetWindowOpener([] {
    platform::AttachListener(&Presenter());
    platform::PublishFrame();
    return true;
  });
  return sortbench::BenchmarkMain(arguments);
}
