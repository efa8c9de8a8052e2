// The module's entry points, which the page calls: the run itself, with the
// options from the page's address, the keys pressed on the page and its
// buttons of the controls.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "build_info.hpp"
#include "driver/benchmark.hpp"
#include "driver/options.hpp"
#include "platform/controls.hpp"
#include "platform/keyboard.hpp"
#include "platform/open_screen.hpp"
#include "platform/run_events.hpp"
#include "platform/text.hpp"
#include "platform/web/browser.hpp"
#include "platform/web/canvas_presenter.hpp"
#include "platform/web/page_keys.hpp"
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

// Whether the page's keys are the controls' (the address's controls, as
// --controls), set when the run opens its screen. The page's buttons and its
// speed are the controls' in every run: they are no keys, and without
// --controls the controls' state stays as at start until a button changes it.
bool g_keys_are_controls = false;

// The names of a key pressed on the page, KeyboardEvent.key then .code, as
// the page writes them for sortbench_page_key.
std::array<char, 64> g_key_names{};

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

SORTBENCH_PAGE_EXPORT(sortbench_key_names) char* sortbench_key_names() { return g_key_names.data(); }

// A key pressed on the page, its names at sortbench_key_names: the controls'
// key with the address's controls, else the program's key. repeat: the key
// is held down, and Space then pauses once, as in the window. Returns 1 when
// the key was taken as one of the controls', for the page to keep it from
// the browser (Space would scroll the page).
SORTBENCH_PAGE_EXPORT(sortbench_page_key)
int sortbench_page_key(std::size_t key_length, std::size_t code_length, int repeat) {
  if (!g_keys_are_controls) {
    platform::PressKey();
    return 0;
  }
  // Names too long for the block are no control's.
  const bool fits = key_length <= g_key_names.size() &&
                    code_length <= g_key_names.size() - key_length;
  const std::string_view names(g_key_names.data(), fits ? key_length + code_length : 0);
  const platform::ControlKey key =
      fits ? platform::PageControlKey(names.substr(0, key_length), names.substr(key_length))
           : platform::ControlKey::OTHER;
  if (key == platform::ControlKey::PAUSE && repeat != 0) return 1;
  platform::PressControlKey(key);
  return key == platform::ControlKey::OTHER ? 0 : 1;
}

// The page's buttons: the controls' key of this number, as web/sortbench.js
// numbers them (CONTROL there), which only the keys without a key's other
// meaning may be: pause, step, faster, slower.
static_assert(static_cast<int>(platform::ControlKey::PAUSE) == 0 &&
              static_cast<int>(platform::ControlKey::STEP) == 1 &&
              static_cast<int>(platform::ControlKey::FASTER) == 2 &&
              static_cast<int>(platform::ControlKey::SLOWER) == 3);
SORTBENCH_PAGE_EXPORT(sortbench_control) void sortbench_control(int control) {
  if (control < 0 || control > static_cast<int>(platform::ControlKey::SLOWER)) return;
  const auto key = static_cast<platform::ControlKey>(control);
  // Step only while paused: else the controls would take it as the
  // program's key, which no button is.
  if (key == platform::ControlKey::STEP && !platform::Paused()) return;
  platform::PressControlKey(key);
}

// The page's speed control: returns 0, changing nothing, for a speed out of
// MIN_SPEED..MAX_SPEED (NaN included).
SORTBENCH_PAGE_EXPORT(sortbench_set_speed) int sortbench_set_speed(double speed) {
  if (!(speed >= platform::MIN_SPEED && speed <= platform::MAX_SPEED)) return 0;
  platform::SetSpeed(speed);
  return 1;
}

// The controls' state, for the page's controls to show.
SORTBENCH_PAGE_EXPORT(sortbench_speed) double sortbench_speed() { return platform::Speed(); }
SORTBENCH_PAGE_EXPORT(sortbench_paused) int sortbench_paused() { return platform::Paused() ? 1 : 0; }
SORTBENCH_PAGE_EXPORT(sortbench_quit_requested) int sortbench_quit_requested() {
  return platform::QuitRequested() ? 1 : 0;
}

// What the command line answers without a run, the page answers beside the
// canvas; what runs no benchmark it refuses, in one line. Returns the exit
// status, or nothing when the options ask for a run (or are wrong, which
// the run says).
std::optional<int> AnsweredWithoutRun(const std::vector<std::string>& arguments) {
  const sortbench::ParsedOptions parsed = sortbench::ParseOptions(arguments);
  if (!parsed.error.empty()) return std::nullopt;
  const sortbench::Options& options = parsed.options;
  const std::string answer = sortbench::AnswerWithoutRun(options, SORTBENCH_VERSION);
  if (!answer.empty()) {
    std::fputs(answer.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (options.growth || !options.against.empty() || !options.compare_second.empty()) {
    std::fputs("sortbench: the page runs the benchmark only: no --growth, --against or "
               "comparison of two exports\n", stderr);
    return 1;
  }
  return std::nullopt;
}

// One run, as the command line's: returns the exit status after the final
// key. The lines that the console run prints go to standard output, which
// the page shows beside the canvas. A module runs once: the page makes a new
// instance to run again.
SORTBENCH_PAGE_EXPORT(sortbench_run) int sortbench_run(const char* args, std::size_t length) {
  const std::vector<std::string> arguments = Arguments(std::string_view(args, length));
  if (const std::optional<int> status = AnsweredWithoutRun(arguments)) return *status;
  platform::SetLineEcho(true, "sortbench");
  platform::SetLookingListener(
      [] { platform::browser::looking_for_keys(platform::LookingForKeys() ? 1 : 0); });
  // The sound plays the pictures, so without pictures there is none; the
  // page's switch decides whether it is heard.
  if (sortbench::ShowPlotsFor(arguments) == 1) platform::AttachListener(&Sounds());
  // The screen opens once the run has applied its options: the keys follow
  // the address's controls, the page's buttons work in every run.
  platform::SetWindowOpener([] {
    g_keys_are_controls = platform::ControlsEnabled();
    platform::EnableControls(true);
    platform::AttachListener(&Presenter());
    platform::PublishFrame();
    return true;
  });
  return sortbench::BenchmarkMain(arguments);
}
