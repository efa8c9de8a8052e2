#pragma once
// The sound device: SDL's default output at 48 kHz, mono, filled from a
// LivePlayer on SDL's audio thread. It plays from the moment it is opened
// until it is destroyed.
#include <memory>
#include <string>

namespace sound {
class LivePlayer;
}

namespace platform {

class AudioOutput {
 public:
  // nullptr, with the reason in reason, when there is no device to play on.
  // The player must outlive the output.
  static std::unique_ptr<AudioOutput> Open(sound::LivePlayer& player, std::string& reason);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

 private:
  explicit AudioOutput(unsigned device) : device_(device) {}
  const unsigned device_;
};

}  // namespace platform
