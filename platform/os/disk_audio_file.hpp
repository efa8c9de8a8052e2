#pragma once
// SDL's disk audio driver (SDL_AUDIODRIVER=disk) writes the sound to the file
// that SDL_DISKAUDIOFILE names, and opens it with a plain open: a named pipe
// that no program reads would hold the program there, before its first
// picture, for ever. The pipe is looked at first, without waiting.
#include <string>

namespace platform {

class DiskAudioFileCheck {
 public:
  // When the disk driver is asked for and its file is a named pipe: opens
  // the pipe without waiting, and holds it open until this goes, so that a
  // reader there sees no end of the stream before SDL's own open.
  DiskAudioFileCheck();
  ~DiskAudioFileCheck();
  DiskAudioFileCheck(const DiskAudioFileCheck&) = delete;
  DiskAudioFileCheck& operator=(const DiskAudioFileCheck&) = delete;

  // Why the sound cannot be played (a pipe that no program reads), or empty.
  const std::string& Problem() const { return problem_; }

 private:
  int held_ = -1;
  std::string problem_;
};

}  // namespace platform
