// The native program's screens of a whole run, for the page's checks: the run
// on a virtual clock and without a keyboard, its screen as published written
// as palette indices (640x480 bytes) at the end of each entry (entry-K) and
// at the final wait (final). Prints the sum of the run's pauses ("slept N
// ms").
//
//   native_screens [OPTIONS...] FOLDER    OPTIONS as for sortbench (-g first)
#include <cstdio>
#include <string>
#include <vector>

#include "driver/benchmark.hpp"
#include "platform/frame_exchange.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"
#include "support/virtual_clock.hpp"

namespace {

class ScreenWriter final : public platform::RunListener {
 public:
  explicit ScreenWriter(std::string folder) : folder_(std::move(folder)) {}

  void ScreenPublished(const platform::ColourIndex* screen, const platform::DirtyRect&) override {
    latest_.assign(screen, screen + platform::SCREEN_PIXELS);
  }
  void EntryEnded(std::int32_t entry) override { Write("entry-" + std::to_string(entry)); }

  void Write(const std::string& name) {
    const std::string path = folder_ + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file != nullptr &&
                   std::fwrite(latest_.data(), 1, latest_.size(), file) == latest_.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) {
      std::fprintf(stderr, "native_screens: cannot write %s\n", path.c_str());
      ok_ = false;
    }
  }
  bool Ok() const { return ok_; }

 private:
  const std::string folder_;
  std::vector<platform::ColourIndex> latest_ =
      std::vector<platform::ColourIndex>(platform::SCREEN_PIXELS, platform::COLOUR_BLACK);
  bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs("usage: native_screens [OPTIONS...] FOLDER\n", stderr);
    return 2;
  }
  ScreenWriter writer(args.back());
  args.pop_back();
  const platform::testing::VirtualClock clock;
  platform::SetNoKeyboard(true);
  platform::AttachListener(&writer);
  const int status = sortbench::BenchmarkMain(args);
  writer.Write("final");
  platform::DetachListener(&writer);
  std::printf("slept %lld ms\n", static_cast<long long>(clock.TotalSleptMs()));
  return status == 0 && writer.Ok() ? 0 : 1;
}
