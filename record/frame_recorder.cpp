#include "record/frame_recorder.hpp"

#include "platform/font.hpp"
#include "platform/text.hpp"
#include "record/options.hpp"

namespace record {
namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;
constexpr int RESULTS_COLUMN = 59;
constexpr int STATUS_ROW = 30;
constexpr int STATUS_COLUMN = 60;
constexpr char CLOSING_WORD_START = 'v';

const platform::ColourIndex* CellStart(const platform::ColourIndex* screen, int row,
                                       int column) {
  return screen + static_cast<std::size_t>((row - 1) * platform::CELL_HEIGHT) *
                      platform::SCREEN_WIDTH +
         static_cast<std::size_t>((column - 1) * platform::CELL_WIDTH);
}

bool LabelShown(const platform::ColourIndex* screen, int entry) {
  return CellLit(screen, 2 * entry - 1, RESULTS_COLUMN);
}

}  // namespace

bool CellLit(const platform::ColourIndex* screen, int row, int column) {
  const platform::ColourIndex* cell = CellStart(screen, row, column);
  for (int y = 0; y < platform::CELL_HEIGHT; ++y) {
    for (int x = 0; x < platform::CELL_WIDTH; ++x) {
      if (cell[y * platform::SCREEN_WIDTH + x] != platform::COLOUR_BLACK) return true;
    }
  }
  return false;
}

bool CellShows(const platform::ColourIndex* screen, int row, int column, char c) {
  const platform::ColourIndex* cell = CellStart(screen, row, column);
  const auto& glyph = platform::FONT_GLYPHS[static_cast<unsigned char>(c)];
  for (int y = 0; y < platform::CELL_HEIGHT; ++y) {
    for (int x = 0; x < platform::CELL_WIDTH; ++x) {
      const bool ink = (glyph[y] & (0x80u >> x)) != 0;
      const bool lit = cell[y * platform::SCREEN_WIDTH + x] == platform::COLOUR_WHITE;
      if (ink != lit) return false;
    }
  }
  return true;
}

FrameRecorder::FrameRecorder(RecordingClock& clock, Encoder& encoder, const RecordingPlan& plan)
    : clock_(clock), encoder_(encoder), plan_(plan) {
  clock_.CountPauses(false);
  held_.fill(platform::COLOUR_BLACK);
}

std::int64_t FrameRecorder::FramesBefore(std::int64_t ns) const {
  // The frames k with k / fps < ns, in whole numbers so that a state
  // published exactly at a frame's moment is in that frame.
  if (ns <= 0) return 0;
  return (ns * plan_.fps + NS_PER_S - 1) / NS_PER_S;
}

std::int64_t FrameRecorder::WrittenNs() const {
  return frames_written_ * NS_PER_S / plan_.fps;
}

void FrameRecorder::WriteUntil(std::int64_t ns) {
  const std::int64_t due = FramesBefore(ns);
  if (due <= frames_written_) return;
  encoder_.WriteFrames(held_.data(), due - frames_written_);
  frames_written_ = due;
  if (on_progress) on_progress();
}

void FrameRecorder::Publish(const platform::ColourIndex* screen,
                            const platform::DirtyRect& changed) {
  if (phase_ == Phase::ENDED) return;
  const std::int64_t now_ns = clock_.NowNs();
  const RecordingClock::Excluded writing(clock_);
  if (phase_ == Phase::WAITING) {
    if (!LabelShown(screen, plan_.first_entry)) return;
    phase_ = Phase::RECORDING;
    entry_ = plan_.first_entry;
    origin_ns_ = now_ns;
    platform::CopyRect(screen, held_.data(),
                       {0, 0, platform::SCREEN_WIDTH - 1, platform::SCREEN_HEIGHT - 1});
    clock_.CountPauses(true);
    if (on_progress) on_progress();
    return;
  }
  const std::int64_t at_ns = now_ns - origin_ns_;
  WriteUntil(at_ns);
  const bool next_label = entry_ < LAST_ENTRY && LabelShown(screen, entry_ + 1);
  const bool closing_word =
      entry_ == LAST_ENTRY && CellShows(screen, STATUS_ROW, STATUS_COLUMN, CLOSING_WORD_START);
  if (next_label && entry_ < plan_.last_entry) {
    ++entry_;
  } else if (next_label || closing_word) {
    // The last entry's end-state pause is over. The next entry's label stays
    // out of the picture; the closing word belongs to the last entry's end.
    if (closing_word) platform::CopyRect(screen, held_.data(), changed);
    length_ns_ = at_ns + plan_.tail_ns;
    WriteUntil(length_ns_);
    phase_ = Phase::ENDED;
    clock_.CountPauses(false);
    return;
  }
  platform::CopyRect(screen, held_.data(), changed);
}

}  // namespace record
