#pragma once
// The frames that go to ffmpeg: whole 640x480 screens of palette indices in
// an AVI stream, the palette once in its header. A frame that shows the same
// screen as the one before is an empty chunk of 8 bytes, which ffmpeg reads
// as the frame before lasting one frame longer; so a still costs next to
// nothing to send, however long it stands. The sound, when there is one, is
// a second stream of 48 kHz mono 16-bit samples in chunks of their own
// between the frames' (or the only stream, for a file of sound alone); its
// time is its count of samples, as the frames' is their count, so the two
// start together and stay together.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.hpp"

namespace record {

struct AviStreams {
  bool frames = true;
  bool sound = false;
};

// The stream's start, up to the first chunk: the headers of its streams,
// the frames' at fps a second, and the start of its list of chunks. The
// sizes of the whole file and of that list are not known when it starts, and
// a pipe cannot go back to write them, so they are the largest there is, as
// ffmpeg writes them itself to a pipe.
std::vector<unsigned char> AviStart(int fps, AviStreams streams = {});

// A frame's chunk header, followed by SCREEN_WIDTH * SCREEN_HEIGHT indices,
// row by row from the top.
std::vector<unsigned char> AviFrameHeader();

// count chunks that each repeat the frame before.
std::vector<unsigned char> AviRepeats(std::size_t count);

// A chunk of samples, little-endian, in the stream's sound stream.
std::vector<unsigned char> AviSamples(AviStreams streams, const std::int16_t* samples,
                                      std::size_t count);

}  // namespace record
