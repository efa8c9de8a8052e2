// A stand-in for ffmpeg that cannot stop for a while, as a wrapper script
// cannot while it starts the real program: its main thread starts a helper
// the way a shell starts a command, with vfork, and the helper takes three
// seconds before it ends. A process stops only once each of its threads has,
// and a thread waiting in vfork cannot, so a stop of the process group in
// those seconds never completes. Its other thread reads all it is sent, as
// ffmpeg would. At the end it writes a file that begins as an MP4 does, and
// ends well.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

// In a function of its own, so that none of main's variables lives across
// the vfork, which GCC warns may clobber them (-Wclobbered).
[[gnu::noinline]] bool HelperRanItsCourse() {
  const pid_t helper = vfork();
  if (helper == 0) {
    const timespec start_up{3, 0};
    nanosleep(&start_up, nullptr);
    _exit(0);
  }
  int status = 0;
  return helper > 0 && waitpid(helper, &status, 0) == helper && status == 0;
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const char* output = argv[argc - 1];
  if (std::strncmp(output, "file:", 5) == 0) output += 5;
  std::thread reader([] {
    static char buffer[1 << 16];
    while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
  });
  const bool helped = HelperRanItsCourse();
  reader.join();
  if (!helped) return 3;
  std::FILE* file = std::fopen(output, "wb");
  if (file == nullptr) return 4;
  static const unsigned char MP4_START[] = {0, 0, 0, 16, 'f', 't', 'y', 'p',
                                            'i', 's', 'o', 'm', 0, 0, 2, 0};
  const bool written = std::fwrite(MP4_START, sizeof MP4_START, 1, file) == 1;
  return std::fclose(file) == 0 && written ? 0 : 5;
}
