#pragma once
// Turns the states a run publishes into frames at a fixed rate: frame k shows
// the last state published at or before k / fps, counted from the moment the
// first recorded entry's label appears, the first publish after that entry
// starts. The video ends a tail after the last recorded entry ends: the
// states published until the next entry starts (after the last entry of all,
// the closing word) are still shown in the tail, the next entry's are not.
#include <cstdint>
#include <functional>

#include "platform/frame_exchange.hpp"
#include "platform/run_listener.hpp"
#include "record/encoder.hpp"
#include "record/recording_clock.hpp"

namespace record {

struct RecordingPlan {
  int fps = 60;
  int first_entry = 1;
  int last_entry = 13;
  std::int64_t tail_ns = 0;  // after the last entry's end-state pause
};

class FrameRecorder final : public platform::RunListener {
 public:
  // The clock stops counting pauses until the first recorded entry starts and
  // again once the last recorded entry has ended.
  FrameRecorder(RecordingClock& clock, Encoder& encoder, const RecordingPlan& plan);

  // These throw RecordingFailed from the encoder.
  void ScreenPublished(const platform::ColourIndex* screen,
                       const platform::DirtyRect& changed) override;
  void EntryStarted(std::int32_t entry) override;
  void EntryEnded(std::int32_t entry) override;
  // The encoder takes no processor time while the run times its work, so
  // that the times printed and shown are the program's own.
  void TimedPhaseStarted() override;
  void TimedPhaseEnded() override;
  // Once the run is over: writes the tail's frames, if the video has one.
  void Finish();

  bool Ended() const { return phase_ == Phase::ENDED; }
  // The entry being recorded (0 before the first).
  int Entry() const { return entry_; }
  std::int64_t WrittenNs() const;  // video written so far
  std::int64_t LengthNs() const { return length_ns_; }  // once ended
  // Whether the run is in the video: from the first recorded entry's label
  // to the end of the last one, its tail included.
  bool Recording() const { return phase_ == Phase::RECORDING || phase_ == Phase::TAIL; }
  // Video time, while recording: now, and the moment the latest published
  // state shows from.
  std::int64_t VideoNs() const { return clock_.NowNs() - origin_ns_; }
  std::int64_t PublishedNs() const { return published_ns_; }

  // Called after each publish that wrote frames.
  std::function<void()> on_progress;

 private:
  // WAITING for the first recorded entry; STARTING: it has started, and its
  // label is in the next publish; RECORDING; TAIL: the last recorded entry
  // has ended and the video's length is known.
  enum class Phase { WAITING, STARTING, RECORDING, TAIL, ENDED };

  std::int64_t FramesBefore(std::int64_t ns) const;
  void WriteUntil(std::int64_t ns);
  void End();

  RecordingClock& clock_;
  Encoder& encoder_;
  const RecordingPlan plan_;
  Phase phase_ = Phase::WAITING;
  int entry_ = 0;
  std::int64_t origin_ns_ = 0;
  std::int64_t frames_written_ = 0;
  std::int64_t length_ns_ = 0;
  std::int64_t published_ns_ = 0;
  platform::ScreenBuffer held_;  // the state the next frames show
};

}  // namespace record
