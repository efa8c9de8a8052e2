#pragma once
// The frames that go to ffmpeg: whole 640x480 screens of palette indices in
// an AVI stream, the palette once in its header. A frame that shows the same
// screen as the one before is an empty chunk of 8 bytes, which ffmpeg reads
// as the frame before lasting one frame longer; so a still costs next to
// nothing to send, however long it stands.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/screen.hpp"

namespace record {

// The stream's start, up to the first frame's chunk: the stream's header for
// fps frames a second, and the start of its list of frames. The sizes of
// the whole file and of that list are not known when it starts, and a pipe
// cannot go back to write them, so they are the largest there is, as ffmpeg
// writes them itself to a pipe.
std::vector<unsigned char> AviStart(int fps);

// A frame's chunk header, followed by SCREEN_WIDTH * SCREEN_HEIGHT indices,
// row by row from the top.
std::vector<unsigned char> AviFrameHeader();

// count chunks that each repeat the frame before.
std::vector<unsigned char> AviRepeats(std::size_t count);

}  // namespace record
