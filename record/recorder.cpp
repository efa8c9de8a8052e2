#include "record/recorder.hpp"

#include <charconv>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/benchmark.hpp"
#include "platform/clock.hpp"
#include "platform/pause.hpp"
#include "platform/run_events.hpp"
#include "platform/random.hpp"
#include "platform/text.hpp"
#include "record/encoder.hpp"
#include "record/ffmpeg_encoder.hpp"
#include "record/frame_recorder.hpp"
#include "record/gif_encoder.hpp"
#include "record/output_file.hpp"
#include "record/recording_clock.hpp"
#include "record/sound_track.hpp"

namespace record {
namespace {

// The results that stdout lost are part of what was asked for: a failure,
// like any other, that leaves no video behind, and told as soon as it
// happens rather than after the whole run.
void CheckResultsWritten() {
  if (platform::EchoWriteError() != 0) {
    throw RecordingFailed(std::string("cannot write the results to standard output: ") +
                          std::strerror(platform::EchoWriteError()));
  }
}

class ResultsWatch final : public platform::RunListener {
 public:
  void ScreenPublished(const platform::ColourIndex*, const platform::DirtyRect&) override {
    CheckResultsWritten();
  }
};

// Everything the run is attached to, for as long as it runs.
class AttachedRun {
 public:
  // The sound, if any, follows the frames' time, and so hears of each
  // event after them.
  AttachedRun(RecordingClock& clock, FrameRecorder& recorder, bool echo_lines, SoundTrack* sound)
      : recorder_(recorder), sound_(sound) {
    platform::SetTimeSource(&clock);
    platform::AttachListener(&recorder);
    if (sound != nullptr) platform::AttachListener(sound);
    if (echo_lines) platform::AttachListener(&watch_);
    platform::SetLineEcho(echo_lines);
    platform::SetNoKeyboard(true);  // and so the final wait ends at once
    platform::RestartRandom();       // every run sorts the same arrays
  }
  ~AttachedRun() {
    platform::DetachListener(&watch_);
    if (sound_ != nullptr) platform::DetachListener(sound_);
    platform::DetachListener(&recorder_);
    platform::SetTimeSource(nullptr);
    platform::SetLineEcho(false);
    platform::SetNoKeyboard(false);
  }
  AttachedRun(const AttachedRun&) = delete;
  AttachedRun& operator=(const AttachedRun&) = delete;

 private:
  FrameRecorder& recorder_;
  SoundTrack* const sound_;
  ResultsWatch watch_;
};

// The run's own command line: the pace that the recording was asked for,
// written back as the shortest text that reads as the same factor.
// The run's own options, read by the same code as sortbench's.
std::vector<std::string> RunArguments(const Options& options) {
  std::vector<std::string> args;
  if (options.speed != 1.0) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, options.speed);
    args.insert(args.end(), {"--speed", std::string(text, written.ptr)});
  }
  if (options.input != sortbench::Input::RANDOM) {
    args.insert(args.end(), {"--input", std::string(sortbench::InputName(options.input))});
  }
  return args;
}

RecordingPlan PlanOf(const Options& options) {
  return {options.fps, options.first_entry, options.last_entry, options.tail_ns};
}

// Returns the video's length.
std::int64_t Run(const Options& options, const RecordingHooks& hooks, Encoder& encoder,
                 bool echo_lines, const std::function<void(const FrameRecorder&)>& progress) {
  RecordingClock clock(hooks.work_ns);
  FrameRecorder recorder(clock, encoder, PlanOf(options));
  if (progress) recorder.on_progress = [&] { progress(recorder); };
  std::optional<SoundTrack> sound;
  if (encoder.Sound() != nullptr) sound.emplace(recorder, clock, *encoder.Sound());
  {
    const AttachedRun attached(clock, recorder, echo_lines, sound ? &*sound : nullptr);
    sortbench::BenchmarkMain(RunArguments(options));
  }
  recorder.Finish();
  if (!recorder.Ended()) throw RecordingFailed("the run ended before its recording did");
  if (sound) sound->Finish();
  return recorder.LengthNs();
}

std::unique_ptr<Encoder> MakeEncoder(const Options& options, const std::string& path) {
  if (options.format == Format::GIF) {
    return std::make_unique<GifEncoder>(path, options.fps, options.scale);
  }
  return std::make_unique<FfmpegEncoder>(
      path, FfmpegOutput{options.format, options.fps, options.scale, options.sound});
}

}  // namespace

void RecordRun(const Options& options, const RecordingHooks& hooks) {
  TemporaryOutput output(options.output);
  std::unique_ptr<Encoder> encoder = MakeEncoder(options, output.Path());

  std::function<void(const FrameRecorder&)> progress;
  if (hooks.progress) {
    // The same run without frames: its pauses are the same, its work nearly.
    NullEncoder nothing;
    const std::int64_t expected_ns = Run(options, hooks, nothing, false, {});
    progress = [&hooks, expected_ns](const FrameRecorder& recorder) {
      hooks.progress(recorder.Entry(), recorder.WrittenNs(), expected_ns);
    };
  }
  const std::int64_t length_ns = Run(options, hooks, *encoder, hooks.echo_lines, progress);
  if (hooks.echo_lines) CheckResultsWritten();  // the last lines, after the last publish
  encoder->Finish(length_ns);
  output.Commit();
}

}  // namespace record
