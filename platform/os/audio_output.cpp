#include "platform/os/audio_output.hpp"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <span>

#include "platform/os/disk_audio_file.hpp"
#include "sound/live_player.hpp"
#include "sound/sound_command.hpp"

namespace platform {
namespace {

// About 10 ms a buffer: a picture's tones start within a buffer or two of it.
constexpr Uint16 BUFFER_SAMPLES = 512;

extern "C" void FillBuffer(void* player, Uint8* stream, int bytes) {
  auto* samples = reinterpret_cast<float*>(stream);
  static_cast<sound::LivePlayer*>(player)->Render(
      std::span<float>(samples, static_cast<std::size_t>(bytes) / sizeof(float)));
}

// alsa-lib writes its complaints straight to stderr (a machine without a
// sound card gets a dozen lines of them); SDL's reason, which the caller
// reports in one line, says the same. Held only on the main thread while the
// program's thread waits to begin, and no other thread writes.
class StderrHeldBack {
 public:
  StderrHeldBack() : saved_(dup(STDERR_FILENO)) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~StderrHeldBack() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  StderrHeldBack(const StderrHeldBack&) = delete;
  StderrHeldBack& operator=(const StderrHeldBack&) = delete;

 private:
  const int saved_;
};

}  // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(sound::LivePlayer& player, std::string& reason) {
  const DiskAudioFileCheck disk_file;  // held until SDL has opened it
  if (!disk_file.Problem().empty()) {
    reason = disk_file.Problem();
    return nullptr;
  }
  const StderrHeldBack quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    reason = SDL_GetError();
    return nullptr;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = sound::SAMPLE_RATE;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = BUFFER_SAMPLES;
  wanted.callback = FillBuffer;
  wanted.userdata = &player;
  // No changes allowed: SDL converts to what the device takes, and the
  // callback always renders 48 kHz mono floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(device, 0);
  return std::unique_ptr<AudioOutput>(new AudioOutput(device));
}

AudioOutput::~AudioOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace platform
