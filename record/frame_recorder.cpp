#include "record/frame_recorder.hpp"

namespace record {
namespace {

constexpr std::int64_t NS_PER_S = 1'000'000'000;
constexpr platform::DirtyRect WHOLE_SCREEN{0, 0, platform::SCREEN_WIDTH - 1,
                                           platform::SCREEN_HEIGHT - 1};

}  // namespace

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

void FrameRecorder::EntryStarted(std::int32_t entry) {
  if (phase_ == Phase::WAITING && entry == plan_.first_entry) {
    phase_ = Phase::STARTING;
    entry_ = entry;
  } else if (phase_ == Phase::RECORDING) {
    entry_ = entry;
  } else if (phase_ == Phase::TAIL) {
    End();  // the next entry's label stays out of the picture
  }
}

void FrameRecorder::EntryEnded(std::int32_t entry) {
  if (phase_ != Phase::RECORDING || entry != plan_.last_entry) return;
  const std::int64_t at_ns = clock_.NowNs() - origin_ns_;
  const RecordingClock::Excluded writing(clock_);
  WriteUntil(at_ns);
  length_ns_ = at_ns + plan_.tail_ns;
  phase_ = Phase::TAIL;
  clock_.CountPauses(false);
}

void FrameRecorder::TimedPhaseStarted() {
  const RecordingClock::Excluded stopping(clock_);
  encoder_.Suspend();
}

void FrameRecorder::TimedPhaseEnded() {
  const RecordingClock::Excluded continuing(clock_);
  encoder_.Resume();
}

void FrameRecorder::ScreenPublished(const platform::ColourIndex* screen,
                                    const platform::DirtyRect& changed) {
  if (phase_ == Phase::WAITING || phase_ == Phase::ENDED) return;
  const std::int64_t now_ns = clock_.NowNs();
  const RecordingClock::Excluded writing(clock_);
  if (phase_ == Phase::STARTING) {
    phase_ = Phase::RECORDING;
    origin_ns_ = now_ns;
    platform::CopyRect(screen, held_.data(), WHOLE_SCREEN);
    clock_.CountPauses(true);
    if (on_progress) on_progress();
    return;
  }
  // In the tail, what follows the entry's end (the closing word) is shown
  // from the moment the entry ended.
  if (phase_ == Phase::RECORDING) {
    published_ns_ = now_ns - origin_ns_;
    WriteUntil(published_ns_);
  }
  platform::CopyRect(screen, held_.data(), changed);
}

void FrameRecorder::Finish() {
  if (phase_ == Phase::TAIL) End();
}

void FrameRecorder::End() {
  const RecordingClock::Excluded writing(clock_);
  WriteUntil(length_ns_);
  phase_ = Phase::ENDED;
}

}  // namespace record
