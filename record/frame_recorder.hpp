#pragma once
// Turns the states a run publishes into frames at a fixed rate: frame k shows
// the last state published at or before k / fps, counted from the moment the
// first recorded entry's label appears. Which entry runs it tells from the
// screen itself, as a viewer would: entry k's label appears at row 2k - 1 of
// the results column, and the closing word on the bottom row.
#include <cstdint>
#include <functional>

#include "platform/frame_exchange.hpp"
#include "platform/frame_sink.hpp"
#include "record/encoder.hpp"
#include "record/recording_clock.hpp"

namespace record {

struct RecordingPlan {
  int fps = 60;
  int first_entry = 1;
  int last_entry = 13;
  std::int64_t tail_ns = 0;  // after the last entry's end-state pause
};

class FrameRecorder final : public platform::FrameSink {
 public:
  // The clock stops counting pauses until the first recorded entry starts and
  // again once the video has ended.
  FrameRecorder(RecordingClock& clock, Encoder& encoder, const RecordingPlan& plan);

  // Throws RecordingFailed from the encoder.
  void Publish(const platform::ColourIndex* screen, const platform::DirtyRect& changed) override;

  bool Ended() const { return phase_ == Phase::ENDED; }
  // The entry being recorded (0 before the first).
  int Entry() const { return entry_; }
  std::int64_t WrittenNs() const;  // video written so far
  std::int64_t LengthNs() const { return length_ns_; }  // once ended

  // Called after each publish that wrote frames.
  std::function<void()> on_progress;

 private:
  enum class Phase { WAITING, RECORDING, ENDED };

  std::int64_t FramesBefore(std::int64_t ns) const;
  void WriteUntil(std::int64_t ns);

  RecordingClock& clock_;
  Encoder& encoder_;
  const RecordingPlan plan_;
  Phase phase_ = Phase::WAITING;
  int entry_ = 0;
  std::int64_t origin_ns_ = 0;
  std::int64_t frames_written_ = 0;
  std::int64_t length_ns_ = 0;
  platform::ScreenBuffer held_;  // the state the next frames show
};

// Whether the cell (row, column) of the text grid shows character c.
bool CellShows(const platform::ColourIndex* screen, int row, int column, char c);
// Whether the cell (row, column) has any pixel that is not colour 0.
bool CellLit(const platform::ColourIndex* screen, int row, int column);

}  // namespace record
