/*
 * Writes an animated GIF through giflib, with every byte passing through Output so that a failed
 * write is kept in write_errno_ and reported by Fail. WriteFrames only counts frames while the
 * screen stays the same; when a different screen arrives, the held one goes to WritePending with
 * its end rounded from the frame count. WritePending cuts its delay into parts, and WriteImage
 * writes each part's rectangle scaled up and keeps shown_ in step. Finish writes the last held
 * state up to the video's length, then closes giflib, flushes, syncs and closes the file.
 */
#include "record/gif_encoder.hpp"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace record {
namespace {

// Four bits give a colour map of 16 entries, filled from index 0 with the palette's colours.
constexpr int PALETTE_BITS = 4;
// Any state shorter than this still lasts 2 cs, the shortest delay written.
constexpr int SHORTEST_DELAY_CS = 2;
constexpr std::int64_t LONGEST_DELAY_CS = 0xffff;  // a frame's 16 bits

// Row-major index into a screen buffer of SCREEN_WIDTH columns.
std::size_t Offset(int x, int y) {
  return static_cast<std::size_t>(y) * platform::SCREEN_WIDTH + static_cast<std::size_t>(x);
}

// The smallest rectangle holding every pixel where a and b differ.
platform::DirtyRect Difference(const platform::ScreenBuffer& a, const platform::ScreenBuffer& b) {
  platform::DirtyRect rect;
  for (int y = 0; y < platform::SCREEN_HEIGHT; ++y) {
    const platform::ColourIndex* row_a = a.data() + Offset(0, y);
    const platform::ColourIndex* row_b = b.data() + Offset(0, y);
    if (std::memcmp(row_a, row_b, platform::SCREEN_WIDTH) == 0) continue;
    // The row is known to differ, so both scans stop inside it without a bounds check.
    int left = 0;
    while (row_a[left] == row_b[left]) ++left;
    int right = platform::SCREEN_WIDTH - 1;
    while (row_a[right] == row_b[right]) --right;
    rect.x1 = std::min(rect.x1, left);
    rect.x2 = std::max(rect.x2, right);
    rect.y1 = std::min(rect.y1, y);
    // Rows are visited top to bottom, so the last differing row is always the bottom edge.
    rect.y2 = y;
  }
  return rect;
}

// An unknown code can give a null text.
std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "unknown GIF error";
}

}  // namespace

GifEncoder::GifEncoder(const std::string& path, int fps, int scale)
    : path_(path), fps_(fps), scale_(scale) {
  try {
    Start();
  } catch (...) {
    Release();  // no destructor runs for a constructor that throws
    throw;
  }
}

void GifEncoder::Start() {
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) Fail("cannot open: " + std::string(std::strerror(errno)));
  int error = 0;
  // Passing this as the user data lets the static Output callback reach write_errno_ and file_.
  gif_ = EGifOpen(this, Output, &error);
  if (gif_ == nullptr) Fail(GifError(error));
  // The graphics control and application extensions written later need GIF89.
  EGifSetGifVersion(gif_, true);
  GifColorType colours[1 << PALETTE_BITS];
  for (std::size_t i = 0; i < platform::PALETTE.size(); ++i) {
    colours[i] = {platform::PALETTE[i].red, platform::PALETTE[i].green, platform::PALETTE[i].blue};
  }
  ColorMapObject* map = GifMakeMapObject(1 << PALETTE_BITS, colours);
  if (map == nullptr) Fail("out of memory");
  const int status = EGifPutScreenDesc(gif_, platform::SCREEN_WIDTH * scale_,
                                       platform::SCREEN_HEIGHT * scale_, PALETTE_BITS,
                                       platform::COLOUR_BLACK, map);
  GifFreeMapObject(map);
  if (status == GIF_ERROR) Fail(GifError(gif_->Error));
  // Played over and over, as animated pictures on a page are.
  unsigned char application[] = "NETSCAPE2.0";
  // Sub-block 1 followed by a 16-bit loop count of 0, which means loop forever.
  unsigned char loop_forever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 11, application) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, 3, loop_forever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    Fail(GifError(gif_->Error));
  }
  shown_.fill(platform::COLOUR_BLACK);
}

GifEncoder::~GifEncoder() { Release(); }

void GifEncoder::Release() {
  if (gif_ != nullptr) EGifCloseFile(std::exchange(gif_, nullptr), nullptr);
  if (file_ != nullptr) std::fclose(std::exchange(file_, nullptr));
}

int GifEncoder::Output(GifFileType* gif, const unsigned char* bytes, int length) {
  auto* self = static_cast<GifEncoder*>(gif->UserData);
  const std::size_t size = static_cast<std::size_t>(length);
  // After one failed write, every later write also fails, so giflib stops and Fail reports the
  // first errno.
  if (self->write_errno_ != 0) return 0;
  if (std::fwrite(bytes, 1, size, self->file_) != size) {
    // fwrite need not set errno, so EIO stands in for it.
    self->write_errno_ = errno != 0 ? errno : EIO;
    return 0;
  }
  return length;
}

void GifEncoder::Fail(const std::string& what) {
  // The errno of a failed write explains more than the error giflib reports after it.
  if (write_errno_ != 0) {
    throw RecordingFailed("cannot write " + path_ + ": " + std::strerror(write_errno_));
  }
  throw RecordingFailed("cannot write the GIF " + path_ + ": " + what);
}

void GifEncoder::WriteFrames(const platform::ColourIndex* screen, std::int64_t count) {
  if (count <= 0) return;
  if (pending_ && std::memcmp(pending_state_.data(), screen, pending_state_.size()) == 0) {
    frames_ += count;
    return;
  }
  // The pending state ends where the frames received so far end, rounded to the nearest cs: with
  // fps 60 and frames_ 1, (200 + 60) / 120 = 2 cs.
  if (pending_) WritePending((frames_ * 200 + fps_) / (2 * fps_));  // to the nearest 1/100 s
  std::memcpy(pending_state_.data(), screen, pending_state_.size());
  pending_ = true;
  frames_ += count;
}

void GifEncoder::WritePending(std::int64_t end_cs) {
  // The first frame covers the whole picture; the others only what changed.
  platform::DirtyRect rect = Difference(shown_, pending_state_);
  // The first frame is always drawn in full, whatever Difference found.
  if (first_frame_) rect = {0, 0, platform::SCREEN_WIDTH - 1, platform::SCREEN_HEIGHT - 1};
  // Even an image that changes nothing needs at least one pixel.
  if (rect.Empty()) rect = {0, 0, 0, 0};
  first_frame_ = false;
  // The delay runs from the total written so far, so earlier rounding is taken back here instead
  // of adding up.
  std::int64_t delay = std::max<std::int64_t>(end_cs - written_cs_, SHORTEST_DELAY_CS);
  // A delay longer than a frame can hold goes on in frames that change
  // nothing: one pixel drawn as it stands.
  for (;;) {
    // For example, 70000 cs is written as 65535 and then 4465 on a one-pixel image.
    const std::int64_t part = std::min(delay, LONGEST_DELAY_CS);
    WriteImage(rect, part);
    delay -= part;
    if (delay == 0) break;
    rect = {0, 0, 0, 0};
  }
}

void GifEncoder::WriteImage(const platform::DirtyRect& rect, std::int64_t delay_cs) {
  GraphicsControlBlock control{};
  // Each image stays under the next one, so a partial rectangle draws over the picture already
  // there.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(delay_cs);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  written_cs_ += delay_cs;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  // Screen coordinates become picture coordinates by multiplying by scale_.
  const int left = rect.x1 * scale_;
  const int top = rect.y1 * scale_;
  const int width = (rect.x2 - rect.x1 + 1) * scale_;
  const int height = (rect.y2 - rect.y1 + 1) * scale_;
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif_, left, top, width, height, false, nullptr) == GIF_ERROR) {
    Fail(GifError(gif_->Error));
  }
  std::vector<GifPixelType> line(static_cast<std::size_t>(width));
  for (int y = rect.y1; y <= rect.y2; ++y) {
    const platform::ColourIndex* source = pending_state_.data() + Offset(rect.x1, y);
    for (std::size_t x = 0; x < line.size(); ++x) {
      // Each source pixel fills scale_ neighbouring pixels: with scale 2, line[0] and line[1] both
      // come from source[0].
      line[x] = source[x / static_cast<std::size_t>(scale_)];
    }
    // Each source row is also written scale_ times, so it appears as scale_ rows of the picture.
    for (int copy = 0; copy < scale_; ++copy) {
      if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) Fail(GifError(gif_->Error));
    }
  }
  // shown_ now holds what a viewer sees, which the next Difference compares against.
  platform::CopyRect(pending_state_.data(), shown_.data(), rect);
}

void GifEncoder::Finish(std::int64_t length_ns) {
  // The last state lasts to the video's exact end, not to its last frame's.
  if (pending_) WritePending((length_ns + 5'000'000) / 10'000'000);
  pending_ = false;
  int error = 0;
  // Taking the pointers out first keeps Release from closing them a second time if a later step
  // throws.
  GifFileType* gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) Fail(GifError(error));
  std::FILE* file = std::exchange(file_, nullptr);
  // The first of the flush, sync and close errors is the one kept.
  if (write_errno_ == 0 && std::fflush(file) != 0) write_errno_ = errno;
  if (write_errno_ == 0 && fsync(fileno(file)) != 0) write_errno_ = errno;
  if (std::fclose(file) != 0 && write_errno_ == 0) write_errno_ = errno;
  // write_errno_ is set here, so Fail always reports it and never this empty text.
  if (write_errno_ != 0) Fail("");
}

}  // namespace record
