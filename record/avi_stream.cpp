#include "record/avi_stream.hpp"

#include <string_view>
#include <utility>

#include "sound/sound_command.hpp"

namespace record {
namespace {

constexpr std::uint32_t UNKNOWN_SIZE = 0xffffffffu;
constexpr std::uint32_t FRAME_BYTES =
    static_cast<std::uint32_t>(platform::SCREEN_WIDTH) * platform::SCREEN_HEIGHT;
constexpr std::uint32_t PALETTE_ENTRIES = 256;
constexpr std::uint32_t AVIF_ISINTERLEAVED = 0x100;
constexpr std::uint32_t AVIF_TRUSTCKTYPE = 0x800;
constexpr auto SAMPLE_RATE = static_cast<std::uint32_t>(sound::SAMPLE_RATE);
constexpr std::uint32_t SAMPLE_BYTES = 2;  // one channel of 16 bits
constexpr std::uint32_t WAVE_FORMAT_PCM = 1;

class Bytes {
 public:
  void Tag(std::string_view four) { bytes_.insert(bytes_.end(), four.begin(), four.end()); }
  void U16(std::uint32_t value) {
    for (int shift = 0; shift < 16; shift += 8) bytes_.push_back(Byte(value >> shift));
  }
  void U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(Byte(value >> shift));
  }
  // A chunk or list whose size is filled in by End.
  std::size_t Begin(std::string_view tag) {
    Tag(tag);
    const std::size_t at = bytes_.size();
    U32(0);
    return at;
  }
  void End(std::size_t at) {
    const auto size = static_cast<std::uint32_t>(bytes_.size() - at - 4);
    for (int i = 0; i < 4; ++i) bytes_[at + static_cast<std::size_t>(i)] = Byte(size >> (8 * i));
  }
  std::vector<unsigned char> Take() { return std::move(bytes_); }

 private:
  static unsigned char Byte(std::uint32_t value) {
    return static_cast<unsigned char>(value & 0xff);
  }
  std::vector<unsigned char> bytes_;
};

void FramesStream(Bytes& out, std::uint32_t rate) {
  const auto width = static_cast<std::uint32_t>(platform::SCREEN_WIDTH);
  const auto height = static_cast<std::uint32_t>(platform::SCREEN_HEIGHT);
  const std::size_t stream_list = out.Begin("LIST");
  out.Tag("strl");
  const std::size_t stream_header = out.Begin("strh");
  out.Tag("vids");
  out.U32(0);  // handler: uncompressed
  out.U32(0);  // flags
  out.U32(0);  // priority and language
  out.U32(0);  // initial frames
  out.U32(1);  // the rate's scale: rate / 1 frames a second, exactly
  out.U32(rate);
  out.U32(0);  // start
  out.U32(0);  // length: not known
  out.U32(FRAME_BYTES);
  out.U32(UNKNOWN_SIZE);  // quality: the default
  out.U32(0);             // sample size: frames vary (a repeat is empty)
  out.U16(0);
  out.U16(0);
  out.U16(width);
  out.U16(height);
  out.End(stream_header);
  const std::size_t format = out.Begin("strf");
  out.U32(40);  // the size of this bitmap header, without the palette
  out.U32(width);
  // A negative height: the top row first.
  out.U32(static_cast<std::uint32_t>(-static_cast<std::int32_t>(height)));
  out.U16(1);  // planes
  out.U16(8);  // bits a pixel: an index into the palette
  out.U32(0);  // uncompressed
  out.U32(FRAME_BYTES);
  out.U32(0);
  out.U32(0);
  out.U32(PALETTE_ENTRIES);
  out.U32(0);
  for (std::uint32_t i = 0; i < PALETTE_ENTRIES; ++i) {
    const platform::Rgb colour =
        i < platform::PALETTE.size() ? platform::PALETTE[i] : platform::Rgb{0, 0, 0};
    out.U32(static_cast<std::uint32_t>(colour.blue) |
            static_cast<std::uint32_t>(colour.green) << 8 |
            static_cast<std::uint32_t>(colour.red) << 16);
  }
  out.End(format);
  out.End(stream_list);
}

void SoundStream(Bytes& out) {
  const std::size_t stream_list = out.Begin("LIST");
  out.Tag("strl");
  const std::size_t stream_header = out.Begin("strh");
  out.Tag("auds");
  out.U32(0);  // handler
  out.U32(0);  // flags
  out.U32(0);  // priority and language
  out.U32(0);  // initial frames
  // A sample at a time: rate / scale = 48000 samples a second.
  out.U32(SAMPLE_BYTES);
  out.U32(SAMPLE_RATE * SAMPLE_BYTES);
  out.U32(0);  // start: with the first frame
  out.U32(0);  // length: not known
  out.U32(SAMPLE_RATE * SAMPLE_BYTES / 10);
  out.U32(UNKNOWN_SIZE);  // quality: the default
  out.U32(SAMPLE_BYTES);
  for (int i = 0; i < 4; ++i) out.U16(0);
  out.End(stream_header);
  const std::size_t format = out.Begin("strf");
  out.U16(WAVE_FORMAT_PCM);
  out.U16(1);  // channels
  out.U32(SAMPLE_RATE);
  out.U32(SAMPLE_RATE * SAMPLE_BYTES);
  out.U16(SAMPLE_BYTES);
  out.U16(16);  // bits a sample
  out.U16(0);   // no more format
  out.End(format);
  out.End(stream_list);
}

std::string_view SoundChunkTag(AviStreams streams) { return streams.frames ? "01wb" : "00wb"; }

}  // namespace

std::vector<unsigned char> AviStart(int fps, AviStreams streams) {
  const auto rate = static_cast<std::uint32_t>(fps);
  Bytes out;
  out.Tag("RIFF");
  out.U32(UNKNOWN_SIZE);
  out.Tag("AVI ");
  const std::size_t header_list = out.Begin("LIST");
  out.Tag("hdrl");
  const std::size_t main_header = out.Begin("avih");
  out.U32(1'000'000 / rate);   // microseconds a frame, rounded
  out.U32(FRAME_BYTES * rate + (streams.sound ? SAMPLE_RATE * SAMPLE_BYTES : 0));  // at most
  out.U32(0);                   // padding granularity
  out.U32(AVIF_ISINTERLEAVED | AVIF_TRUSTCKTYPE);
  out.U32(0);  // frames: not known
  out.U32(0);  // initial frames
  out.U32((streams.frames ? 1U : 0U) + (streams.sound ? 1U : 0U));
  out.U32(FRAME_BYTES);
  out.U32(streams.frames ? static_cast<std::uint32_t>(platform::SCREEN_WIDTH) : 0);
  out.U32(streams.frames ? static_cast<std::uint32_t>(platform::SCREEN_HEIGHT) : 0);
  for (int i = 0; i < 4; ++i) out.U32(0);
  out.End(main_header);
  if (streams.frames) FramesStream(out, rate);
  if (streams.sound) SoundStream(out);
  out.End(header_list);
  out.Tag("LIST");
  out.U32(UNKNOWN_SIZE);
  out.Tag("movi");
  return out.Take();
}

std::vector<unsigned char> AviFrameHeader() {
  Bytes out;
  out.Tag("00db");
  out.U32(FRAME_BYTES);
  return out.Take();
}

std::vector<unsigned char> AviRepeats(std::size_t count) {
  Bytes out;
  for (std::size_t i = 0; i < count; ++i) {
    out.Tag("00db");
    out.U32(0);
  }
  return out.Take();
}

std::vector<unsigned char> AviSamples(AviStreams streams, const std::int16_t* samples,
                                      std::size_t count) {
  Bytes out;
  out.Tag(SoundChunkTag(streams));
  out.U32(static_cast<std::uint32_t>(count * SAMPLE_BYTES));
  for (std::size_t i = 0; i < count; ++i) {
    out.U16(static_cast<std::uint16_t>(samples[i]));
  }
  return out.Take();
}

}  // namespace record
