// Recordings made in-process: the clock the recorder runs on, and a clip of
// entries 5 and 6 written to a GIF and read back, frame by frame, against the
// screen of the same run on the virtual clock.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/sort_data.hpp"
#include "driver/benchmark.hpp"
#include "driver/sort_table.hpp"
#include "platform/random.hpp"
#include "platform/screen.hpp"
#include "platform/text.hpp"
#include "record/encoder.hpp"
#include "record/recorder.hpp"
#include "record/recording_clock.hpp"
#include "support/screen_probe.hpp"
#include "support/virtual_clock.hpp"

namespace record {
namespace {

using platform::testing::LitPixels;
using platform::testing::Pixel;
using platform::testing::ReadTextRow;

constexpr int RESULTS_COLUMN = 59;
constexpr std::int64_t MS = 1'000'000;

TEST(RecordingClock, WorkCountsAtItsLengthPausesExactlyAndWritingNotAtAll) {
  std::int64_t real_ns = 5'000;  // any origin
  RecordingClock clock([&] { return real_ns; });
  EXPECT_EQ(clock.NowNs(), 0);
  real_ns += 7 * MS;  // work
  EXPECT_EQ(clock.NowNs(), 7 * MS);
  clock.SleepMs(300);  // a pause: no time passes for real
  EXPECT_EQ(clock.NowNs(), 307 * MS);
  {
    const RecordingClock::Excluded writing(clock);
    real_ns += 90 * MS;
  }
  EXPECT_EQ(clock.NowNs(), 307 * MS);
  clock.CountPauses(false);
  clock.SleepMs(500);
  real_ns += 2 * MS;
  EXPECT_EQ(clock.NowNs(), 309 * MS);
  clock.CountPauses(true);
  clock.SleepMs(1);
  EXPECT_DOUBLE_EQ(clock.Now(), 0.310);
}

// A whole screen's pixels, hashed: equal hashes are equal screens for the
// purposes of a test.
std::uint64_t Hash(const platform::ColourIndex* pixels) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < static_cast<std::size_t>(platform::SCREEN_WIDTH) *
                                  platform::SCREEN_HEIGHT;
       ++i) {
    hash = (hash ^ pixels[i]) * 1099511628211ull;
  }
  return hash;
}

// The GIF read back: the picture after each of its frames, hashed, with the
// moment (in 1/100 s) from which it shows; and the picture after the last.
struct DecodedGif {
  int width = 0, height = 0;
  std::vector<std::int64_t> starts_cs;
  std::vector<std::uint64_t> hashes;
  std::int64_t length_cs = 0;
  std::vector<platform::ColourIndex> last;
  std::vector<int> colours_used;  // colour map size
};

DecodedGif Decode(const std::string& path) {
  DecodedGif decoded;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return decoded;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << "cannot read " << path << ": " << GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return decoded;
  }
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  decoded.colours_used.push_back(gif->SColorMap != nullptr ? gif->SColorMap->ColorCount : 0);
  if (gif->SColorMap != nullptr) {
    for (std::size_t i = 0; i < platform::PALETTE.size(); ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      EXPECT_EQ((platform::Rgb{c.Red, c.Green, c.Blue}), platform::PALETTE[i]) << "colour " << i;
    }
  }
  std::vector<platform::ColourIndex> canvas(
      static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas[static_cast<std::size_t>((d.Top + y) * decoded.width + d.Left + x)] =
            image.RasterBits[y * d.Width + x];
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    decoded.starts_cs.push_back(decoded.length_cs);
    decoded.length_cs += control.DelayTime;
    decoded.hashes.push_back(Hash(canvas.data()));
  }
  decoded.last = canvas;
  DGifCloseFile(gif, &error);
  return decoded;
}

// The same run on the virtual clock, where work takes no time: the screen's
// hash at the moment of each frame of the recording, counted from entry
// first's label, up to the end of entry last's end-state pause.
struct VirtualFrames {
  std::vector<std::uint64_t> hashes;
  std::int64_t end_ms = -1;  // of the last entry's end-state pause
  std::uint64_t end_state = 0;
};

int CurrentEntry() {
  for (int k = sortbench::ENTRY_COUNT; k >= 1; --k) {
    const int top = (2 * k - 2) * platform::CELL_HEIGHT;
    const int left = (RESULTS_COLUMN - 1) * platform::CELL_WIDTH;
    if (!LitPixels(left, top, left + 7, top + 15).empty()) return k;
  }
  return 0;
}

struct StopRun {};

VirtualFrames RunOnVirtualClock(int first, int last, int fps) {
  VirtualFrames frames;
  platform::RestartRandom();
  platform::testing::VirtualClock clock;
  std::int64_t origin_ms = -1;
  clock.before_sleep = [&](std::int64_t now_ms, std::int32_t ms) {
    const int entry = CurrentEntry();
    if (entry < first) return;
    // With no time for work, every publish falls at the start of a sleep,
    // and the screen stands as published for the whole sleep.
    if (origin_ms < 0) origin_ms = now_ms;
    const std::int64_t from = now_ms - origin_ms;
    if (entry > last) {
      frames.end_ms = from;
      throw StopRun{};
    }
    const std::uint64_t hash = Hash(platform::ScreenPixels());
    while (static_cast<std::int64_t>(frames.hashes.size()) * 1000 < (from + ms) * fps) {
      frames.hashes.push_back(hash);
    }
    frames.end_state = hash;
  };
  try {
    sortbench::BenchmarkMain({});
  } catch (const StopRun&) {
  }
  return frames;
}

class GifClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("recording_test." + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    sortbench::ShowPlots = 0;
    sortbench::PlotWhileSorting = 0;
  }

  // A recording with no time for work, as the virtual clock has it.
  std::string Record(const std::string& name, int fps, int first, int last,
                     std::int64_t tail_ms, int scale = 1, double speed = 1.0) {
    Options options;
    options.speed = speed;
    options.output = (folder_ / name).string();
    options.format = Format::GIF;
    options.fps = fps;
    options.scale = scale;
    options.first_entry = first;
    options.last_entry = last;
    options.tail_ns = tail_ms * MS;
    RecordingHooks hooks;
    hooks.work_ns = [] { return std::int64_t{0}; };
    hooks.echo_lines = false;
    RecordRun(options, hooks);
    return options.output;
  }

  std::filesystem::path folder_;
};

TEST_F(GifClipTest, EveryFrameIsTheScreenOfTheSameRunAtTheSameMoment) {
  constexpr int FPS = 25;
  constexpr std::int64_t TAIL_MS = 3000;
  const DecodedGif gif = Decode(Record("clip.gif", FPS, 5, 6, TAIL_MS));
  const VirtualFrames run = RunOnVirtualClock(5, 6, FPS);

  ASSERT_EQ(gif.width, platform::SCREEN_WIDTH);
  ASSERT_EQ(gif.height, platform::SCREEN_HEIGHT);
  EXPECT_EQ(gif.colours_used, std::vector<int>{16});
  // The clip lasts the two entries' pauses (8 x 300 ms and the 500 ms end
  // state of Shell Sort, 2285 x 1 ms and 500 ms of Shell Sort 2) and the tail.
  EXPECT_EQ(run.end_ms, 8 * 300 + 500 + 2285 + 500);
  EXPECT_NEAR(static_cast<double>(gif.length_cs) * 10.0,
              static_cast<double>(run.end_ms + TAIL_MS), 5.0);

  // Frame k of the video is the GIF frame showing at k / fps.
  std::vector<std::uint64_t> expected = run.hashes;
  expected.resize(static_cast<std::size_t>((run.end_ms + TAIL_MS) * FPS / 1000), run.end_state);
  std::size_t image = 0;
  std::size_t mismatches = 0;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const std::int64_t at_cs = static_cast<std::int64_t>(k) * 100 / FPS;
    while (image + 1 < gif.starts_cs.size() && gif.starts_cs[image + 1] <= at_cs) ++image;
    if (gif.hashes[image] != expected[k] && mismatches++ < 5) {
      ADD_FAILURE() << "frame " << k << " (at " << at_cs << "/100 s) differs";
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // A state lasting several frames is one GIF frame: far fewer than frames.
  EXPECT_LT(gif.hashes.size(), expected.size());

  // The last picture: Shell Sort 2's sorted array marked green, its label
  // and time, and nothing of the entry after it.
  std::copy(gif.last.begin(), gif.last.end(), platform::MutableScreenPixels());
  std::vector<Pixel> diagonal;
  for (int i = 1; i <= sortbench::ELEMENT_COUNT; ++i) diagonal.push_back({i, i});
  EXPECT_EQ(LitPixels(0, 0, sortbench::ELEMENT_COUNT, sortbench::ELEMENT_COUNT), diagonal);
  EXPECT_EQ(platform::PixelAt(230, 230), platform::COLOUR_LIGHT_GREEN);
  EXPECT_EQ(ReadTextRow(11, RESULTS_COLUMN, 70), "Shell Sort 2");
  EXPECT_EQ(ReadTextRow(12, RESULTS_COLUMN, 80), "  Elaps:  0.0000000 s ");
  EXPECT_EQ(ReadTextRow(13, RESULTS_COLUMN, 80), std::string(22, ' '));
  EXPECT_EQ(ReadTextRow(30, 60, 75), "show Sorting....");
}

TEST_F(GifClipTest, ScaledFramesShowEachScreenPixelAsABlock) {
  constexpr int SCALE = 3;
  const DecodedGif gif = Decode(Record("scaled.gif", 25, 6, 6, 100, SCALE));
  ASSERT_EQ(gif.width, platform::SCREEN_WIDTH * SCALE);
  ASSERT_EQ(gif.height, platform::SCREEN_HEIGHT * SCALE);
  std::vector<platform::ColourIndex> screen(gif.last.size() / (SCALE * SCALE));
  std::size_t uneven_blocks = 0;
  for (int y = 0; y < gif.height; ++y) {
    for (int x = 0; x < gif.width; ++x) {
      const platform::ColourIndex shown =
          gif.last[static_cast<std::size_t>(y * gif.width + x)];
      platform::ColourIndex& pixel =
          screen[static_cast<std::size_t>(y / SCALE * platform::SCREEN_WIDTH + x / SCALE)];
      if (x % SCALE == 0 && y % SCALE == 0) {
        pixel = shown;
      } else if (shown != pixel) {
        ++uneven_blocks;
      }
    }
  }
  EXPECT_EQ(uneven_blocks, 0u);
  EXPECT_EQ(Hash(screen.data()), RunOnVirtualClock(6, 6, 25).end_state);
}

TEST_F(GifClipTest, DelaysAddUpToTheVideoWithinTenMilliseconds) {
  // Rates whose frames are no whole number of 1/100 s, over Shell Sort 2's
  // many short states, and a tail that ends between frames: the GIF still
  // lasts what the run does, to 10 ms.
  for (const int fps : {30, 7}) {
    const DecodedGif gif = Decode(Record("rate.gif", fps, 6, 6, 1234));
    EXPECT_GT(gif.hashes.size(), 10u) << fps << " fps";
    // Each frame starts at the nearest 1/100 s to the moment of its first
    // video frame: the rounding does not add up from frame to frame.
    for (const std::int64_t start_cs : gif.starts_cs) {
      const std::int64_t off = start_cs * fps % 100;  // from the last frame's moment, x fps
      EXPECT_TRUE(off * 2 <= fps || (100 - off) * 2 <= fps)
          << fps << " fps: a frame starts at " << start_cs << "/100 s";
    }
    EXPECT_NEAR(static_cast<double>(gif.length_cs) * 10.0, 2285 + 500 + 1234, 10.0)
        << fps << " fps";
  }
}

TEST_F(GifClipTest, AtASpeedTheClipLastsItsPausesDividedByIt) {
  // Shell Sort: 8 x 300 ms and the 500 ms end state, at twice and half the pace.
  const std::pair<double, double> speeds[] = {{2.0, 1450.0}, {0.5, 5800.0}};
  for (const auto& [speed, length_ms] : speeds) {
    const DecodedGif gif = Decode(Record("speed.gif", 25, 5, 5, 0, 1, speed));
    EXPECT_NEAR(static_cast<double>(gif.length_cs) * 10.0, length_ms, 10.0) << "speed " << speed;
  }
}

TEST_F(GifClipTest, AStillLongerThanAFramesDelayLastsItsWholeLength) {
  // A frame's delay holds at most 655.35 s: a tail of 700 s goes on in
  // frames of their own, and the GIF still lasts the run and the tail.
  constexpr std::int64_t TAIL_MS = 700'000;
  const DecodedGif gif = Decode(Record("long.gif", 25, 6, 6, TAIL_MS));
  EXPECT_NEAR(static_cast<double>(gif.length_cs) * 10.0, 2285 + 500 + TAIL_MS, 10.0);
  EXPECT_EQ(gif.hashes.back(), RunOnVirtualClock(6, 6, 25).end_state);
}

}  // namespace
}  // namespace record
