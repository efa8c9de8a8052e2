#include "platform/os/application.hpp"

#include <SDL.h>

#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/controls.hpp"
#include "platform/frame_exchange.hpp"
#include "platform/keyboard.hpp"
#include "platform/open_screen.hpp"
#include "platform/os/audio_output.hpp"
#include "platform/os/renderer_choice.hpp"
#include "platform/os/standard_descriptors.hpp"
#include "platform/os/terminal_keys.hpp"
#include "platform/os/window.hpp"
#include "platform/os/window_events.hpp"
#include "platform/os/x_display.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"
#include "sound/live_player.hpp"
#include "sound/run_sounds.hpp"

namespace platform {
namespace {

// How often the window looks for a new state while the program draws: within
// a display refresh.
constexpr Uint64 PRESENT_INTERVAL_MS = 10;
// The longest sleep while the screen stands still; a publish or an event
// ends it sooner.
constexpr int IDLE_WAIT_MS = 1000;

bool IsModifierOrLock(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// Wayland's client library complains on stderr when it has nowhere to look
// for a display; without one it could not connect anyway.
bool WaylandReachable() {
  const char* socket = SDL_getenv("WAYLAND_SOCKET");
  const char* display = SDL_getenv("WAYLAND_DISPLAY");
  const char* runtime_dir = SDL_getenv("XDG_RUNTIME_DIR");
  return (socket != nullptr && *socket != '\0') || (display != nullptr && *display == '/') ||
         (runtime_dir != nullptr && *runtime_dir != '\0');
}

// SDL's video drivers that never show a window: however one of them came up
// (SDL's own fallback, or SDL_VIDEODRIVER), it counts as no display.
constexpr std::string_view DRIVERS_THAT_SHOW_NOTHING[] = {"offscreen", "dummy", "evdev"};

bool ShowsNothing(std::string_view driver) {
  return std::find(std::begin(DRIVERS_THAT_SHOW_NOTHING), std::end(DRIVERS_THAT_SHOW_NOTHING),
                   driver) != std::end(DRIVERS_THAT_SHOW_NOTHING);
}

bool IsWayland(std::string_view driver) {
  constexpr std::string_view WAYLAND = "wayland";
  return driver.size() == WAYLAND.size() &&
         SDL_strncasecmp(driver.data(), WAYLAND.data(), WAYLAND.size()) == 0;
}

// SDL's drivers in its own order of preference, less those that never show a
// window, which SDL would otherwise fall back to without a word.
std::string DriversThatCanShow() {
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (ShowsNothing(name)) continue;
    if (IsWayland(name) && !WaylandReachable()) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

// The drivers that SDL_VIDEODRIVER lists, less Wayland's where it could not
// connect (its library would complain on stderr).
std::string ChosenDriversThatCanConnect(std::string_view chosen) {
  std::string drivers;
  while (!chosen.empty()) {
    const std::size_t comma = chosen.find(',');
    const std::string_view name = chosen.substr(0, comma);
    chosen = comma == std::string_view::npos ? std::string_view() : chosen.substr(comma + 1);
    if (name.empty() || (IsWayland(name) && !WaylandReachable())) continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  return drivers;
}

// A hint that its environment variable sets wins over the program's, even
// when the variable is empty and so chooses nothing; only a real choice of
// the user's should.
void SetUnlessChosen(const char* hint, const char* value) {
  const char* chosen = SDL_getenv(hint);
  const bool empty = chosen != nullptr && *chosen == '\0';
  SDL_SetHintWithPriority(hint, value, empty ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
}

// Without a graphics card, GL is drawn by the processor, on threads and in an
// address space that a limited process may not have (see renderer_choice.hpp);
// then the window is drawn without GL. A renderer that the user chose
// (SDL_RENDER_DRIVER) still wins. The sound's device, when asked for, starts
// a thread of its own before the window opens.
void ChooseRendererForTheRoom(bool sound) {
  const int driver_threads =
      GlDriverThreads(SDL_getenv("LP_NUM_THREADS"), sysconf(_SC_NPROCESSORS_ONLN));
  const int sound_threads = sound ? 1 : 0;
  ProcessRoom room = LookAtRoom(driver_threads + 1 + sound_threads);
  room.threads_to_spare -= sound_threads;
  if (GlFits(room, driver_threads)) return;
  SetUnlessChosen(SDL_HINT_RENDER_DRIVER, "software");
  // Or SDL would back the window's surface with a GL texture after all.
  SetUnlessChosen(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// Why a display that is there cannot show the window, from SDL's reason. SDL
// draws on no display of fewer than 15 bits per pixel (8 bits: a palette of
// its own), and its reason does not say so.
std::string WhatTheDisplayLacks(const std::string& reason) {
  constexpr int FEWEST_BITS_DRAWN = 15;
  const std::string said = reason.empty() ? "the window could not be opened" : reason;
  const int depth = DisplayDepth();
  if (depth > 0 && depth < FEWEST_BITS_DRAWN) {
    return std::to_string(depth) + "-bit pixels, where SDL needs " +
           std::to_string(FEWEST_BITS_DRAWN) + " bits or more: " + said;
  }
  return said;
}

// SDL's video, up for as long as the object lives. When there is no real
// display SDL may still come up on a driver that shows nothing; that counts as
// no display too.
class Video {
 public:
  // Before the program starts threads of its own.
  Video(std::string_view program_name, bool sound) {
    // Ctrl-C and SIGTERM should end the program at once, not become a
    // request to close the window, which only counts as a key.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') {
      const std::string drivers = ChosenDriversThatCanConnect(chosen);
      if (drivers.empty()) {
        absent_reason_ = "no Wayland display";
        return;
      }
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    } else {
      const std::string drivers = DriversThatCanShow();
      if (drivers.empty()) {
        absent_reason_ = "no video driver";
        return;
      }
      SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    ChooseRendererForTheRoom(sound);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      absent_reason_ = SDL_GetError();
      return;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (ShowsNothing(driver)) {
      absent_reason_ = "only the " + driver + " video driver";
      SDL_Quit();
      return;
    }
    EndWithOneLineWhenTheDisplayIsLost(program_name);
    up_ = true;
  }
  ~Video() {
    if (up_) SDL_Quit();
  }
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  bool Up() const { return up_; }
  const std::string& AbsentReason() const { return absent_reason_; }

 private:
  bool up_ = false;
  std::string absent_reason_;
};

class Application {
 public:
  Application(std::string name, const ApplicationOptions& options)
      : name_(std::move(name)), options_(options), exchange_([this] { Wake(); }) {}

  // Main thread.
  int Run(const Program& program, const std::vector<std::string>& args);
  // Program's thread, after the screen is cleared.
  bool OpenWindow();

 private:
  // Main thread.
  void ServeUntilDone();
  void ServeWindow();
  void Handle(const SDL_Event& event, bool& redraw);
  void ShowControlsInTitle();
  // Program's thread.
  void WaitToBegin();
  void Wake();
  void EndProgram();
  bool AskForWindow(std::string& notice);
  void CarryOnWithoutScreen(const std::string& notice);
  // Main thread, while the program's waits to begin, and after it ended.
  void StartSound();
  void StopSound();
  void LetProgramBegin();

  const std::string name_;
  const ApplicationOptions options_;
  std::optional<Video> video_;
  Uint32 wake_event_ = 0;
  FrameExchange exchange_;
  std::unique_ptr<Window> window_;          // main thread
  std::optional<std::uint32_t> title_generation_;  // main thread: of the title shown
  std::unique_ptr<TerminalKeys> console_;  // made on the program's thread
  // The sound, when asked for: the run's listener hands the player commands
  // on the program's thread, the device renders them on its own.
  std::unique_ptr<sound::LivePlayer> player_;
  std::unique_ptr<sound::RunSounds> run_sounds_;
  std::unique_ptr<AudioOutput> audio_;

  // Between the threads.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool may_begin_ = false;
  bool window_requested_ = false;
  std::optional<std::string> window_answer_;  // why there is no window; empty: it is open
  std::atomic<bool> done_{false};

  // Program's thread.
  std::optional<bool> screen_shown_;
};

int Application::Run(const Program& program, const std::vector<std::string>& args) {
  video_.emplace(name_, options_.sound);
  if (video_->Up()) {
    const Uint32 registered = SDL_RegisterEvents(1);
    if (registered != static_cast<Uint32>(-1)) wake_event_ = registered;
  }
  int status = 0;
  std::exception_ptr failure;
  std::thread logic;
  try {
    logic = std::thread([&] {
#ifdef __linux__
      // The default slack of 50 us, on top of the scheduler's own delay, is a
      // large part of a 1 ms pause.
      prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
      WaitToBegin();
      try {
        status = program(args);
      } catch (...) {
        failure = std::current_exception();
      }
      EndProgram();
    });
  } catch (const std::system_error& error) {
    // Too little memory or too many threads: nothing has run yet.
    video_.reset();
    std::fprintf(stderr, "%s: cannot start the program's thread: %s\n", name_.c_str(),
                 error.what());
    return 1;
  }
  // The program's thread is there before the sound, which only takes what
  // room the run leaves; it begins once the sound is up or given up, so that
  // it writes nothing while the device's opening holds stderr back, and its
  // first picture already sounds.
  if (options_.sound) StartSound();
  LetProgramBegin();
  ServeUntilDone();
  logic.join();

  DetachListener(&exchange_);
  StopSound();
  window_.reset();
  console_.reset();
  video_.reset();
  if (screen_shown_ == false) {  // leave text and keys as they were before the run
    SetLineEcho(false);
    SetNoKeyboard(false);
  }
  if (failure) std::rethrow_exception(failure);
  // The lines that could not be written were the run's results.
  if (status == 0 && EchoWriteError() != 0) status = 1;
  return status;
}

namespace {

// Under an address-space limit (ulimit -v) the device and its thread may fit
// and leave the run too little, which would then fail for want of memory
// before its first time. So the sound gives way unless this much is still
// free beside it: more than a run's own threads and tables take after this
// point.
bool RoomLeftForTheRun() {
  constexpr std::size_t RUN_HEADROOM = std::size_t{32} << 20;
  void* room =
      mmap(nullptr, RUN_HEADROOM, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, RUN_HEADROOM);
  return true;
}

}  // namespace

void Application::StartSound() {
  std::string reason;
  try {
    player_ = std::make_unique<sound::LivePlayer>();
    audio_ = AudioOutput::Open(*player_, reason);
    if (audio_ && !RoomLeftForTheRun()) {
      reason = "too little memory left beside it for the run";
    } else if (audio_) {
      run_sounds_ = std::make_unique<sound::RunSounds>([player = player_.get()](
                                                           const sound::SoundCommand& command) {
        player->Submit(command);
      });
      AttachListener(run_sounds_.get());
      return;
    }
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  }
  StopSound();
  std::fprintf(stderr, "%s: no sound (%s); the run goes on silent\n", name_.c_str(),
               reason.empty() ? "no audio device" : reason.c_str());
  std::fflush(stderr);
}

void Application::LetProgramBegin() {
  {
    const std::lock_guard lock(mutex_);
    may_begin_ = true;
  }
  changed_.notify_all();
}

void Application::WaitToBegin() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return may_begin_; });
}

void Application::StopSound() {
  if (run_sounds_) DetachListener(run_sounds_.get());
  audio_.reset();  // the device's thread ends before the player goes
  run_sounds_.reset();
  player_.reset();
}

void Application::ServeUntilDone() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return done_.load() || window_requested_; });
    if (done_.load()) return;
    window_requested_ = false;
    lock.unlock();
    std::string notice;
    if (!video_->Up()) {
      notice = "no display available (" + video_->AbsentReason() + ")";
    } else {
      std::string reason;
      window_ = Window::Open(name_, reason);
      if (!window_) notice = "cannot open a window on the display (" + WhatTheDisplayLacks(reason) + ")";
    }
    lock.lock();
    window_answer_ = notice;
    changed_.notify_all();
    if (window_) {
      LetTerminalStopsThrough();  // Ctrl-Z in the console stops a window's run as usual
      break;
    }
  }
  lock.unlock();
  ServeWindow();
}

void Application::ServeWindow() {
  bool redraw = true;
  bool showing_changes = true;
  Uint64 next_present = SDL_GetTicks64();
  while (!done_.load()) {
    Uint64 now = SDL_GetTicks64();
    if (now >= next_present) {
      showing_changes = window_->Present(exchange_, redraw);
      redraw = false;
      now = SDL_GetTicks64();
      next_present = now + PRESENT_INTERVAL_MS;
    }
    // While the program draws, look again at the next interval; once the
    // screen stands still, sleep until an event or a publish wakes us.
    int wait = static_cast<int>(next_present > now ? next_present - now : 0);
    if (!showing_changes && !redraw && window_->WakeAtNextPublish(exchange_)) {
      wait = IDLE_WAIT_MS;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait) != 0) {
      do {
        Handle(event, redraw);
      } while (SDL_PollEvent(&event) != 0);
    }
    ShowControlsInTitle();
  }
}

void Application::ShowControlsInTitle() {
  const std::uint32_t generation = ControlsGeneration();
  if (title_generation_ == generation) return;
  title_generation_ = generation;
  window_->SetTitle(ControlsTitle(name_));
}

void Application::Handle(const SDL_Event& event, bool& redraw) {
  // Without controls every key presses the marker, as it always did.
  if (PressesKey(event)) {
    const ControlKey key = ControlKeyOf(event);
    // Space held down pauses once, not on and off at each repeat.
    const bool repeat = event.type == SDL_KEYDOWN && event.key.repeat != 0;
    if (!(ControlsEnabled() && key == ControlKey::PAUSE && repeat)) PressControlKey(key);
  }
  switch (event.type) {
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      window_->RenewTexture();
      redraw = true;
      break;
    default:
      break;
  }
}

void Application::Wake() {
  if (wake_event_ == 0) return;
  SDL_Event wake{};
  wake.type = wake_event_;
  SDL_PushEvent(&wake);
}

void Application::EndProgram() {
  {
    const std::lock_guard lock(mutex_);
    done_.store(true);
  }
  changed_.notify_all();
  Wake();
}

bool Application::OpenWindow() {
  if (!screen_shown_) {
    std::string notice;
    screen_shown_ = AskForWindow(notice);
    if (*screen_shown_) {
      AttachListener(&exchange_);
    } else {
      CarryOnWithoutScreen(notice);
    }
  }
  PublishFrame();
  return *screen_shown_;
}

bool Application::AskForWindow(std::string& notice) {
  std::unique_lock lock(mutex_);
  window_requested_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return window_answer_.has_value(); });
  notice = *window_answer_;
  return notice.empty();
}

void Application::CarryOnWithoutScreen(const std::string& notice) {
  // A run that plots is no quicker without a display: it says how to time only.
  std::fprintf(stderr, "%s: %s; showing text on standard output%s\n", name_.c_str(),
               notice.c_str(),
               options_.plots ? "; the plots' pauses still run (-g as the first argument times only)"
                              : "");
  std::fflush(stderr);
  SetLineEcho(true, name_);
  console_ = TerminalKeys::Start();
  if (!console_) {
    SetNoKeyboard(true);
    LetTerminalStopsThrough();  // nothing to put back: Ctrl-Z stops the run as usual
  }
}

}  // namespace

bool PressesKey(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return !IsModifierOrLock(event.key.keysym.sym);
    case SDL_WINDOWEVENT:
      return event.window.event == SDL_WINDOWEVENT_CLOSE;
    default:
      return false;  // SDL_QUIT included
  }
}

ControlKey ControlKeyOf(const SDL_Event& event) {
  if (event.type == SDL_WINDOWEVENT) {
    return event.window.event == SDL_WINDOWEVENT_CLOSE ? ControlKey::QUIT : ControlKey::OTHER;
  }
  if (event.type != SDL_KEYDOWN) return ControlKey::OTHER;
  switch (event.key.keysym.sym) {
    case SDLK_SPACE:
      return ControlKey::PAUSE;
    case SDLK_RIGHT:
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return ControlKey::STEP;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
    case SDLK_EQUALS:  // '+' without Shift on most keyboards
      return ControlKey::FASTER;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return ControlKey::SLOWER;
    case SDLK_n:
      return ControlKey::SKIP_ENTRY;
    case SDLK_ESCAPE:
    case SDLK_q:
      return ControlKey::QUIT;
    default:
      return ControlKey::OTHER;
  }
}

int RunApplication(int argc, char** argv, const Program& program,
                   const ApplicationOptions& options) {
  HoldClosedStandardDescriptors();
  // Before any thread starts: they all inherit it (see TerminalStopsHeld).
  const TerminalStopsHeld terminal_stops;
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  Application application(ProgramName(argc > 0 ? argv[0] : ""), options);
  SetWindowOpener([&application] { return application.OpenWindow(); });
  struct Forget {
    ~Forget() { SetWindowOpener(nullptr); }
  } forget;
  return application.Run(program, args);
}

std::string ProgramName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name.empty() ? std::string("sortbench") : std::string(name);
}

}  // namespace platform
