#include "platform/text.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/font.hpp"
#include "platform/run_events.hpp"
#include "platform/screen.hpp"

namespace platform {
namespace {

// A column of TEXT_COLUMNS + 1 means the last cell of the row was just
// printed: the wrap happens only when another character follows, so a text
// that fills the row exactly does not leave an empty row behind it.
TextCursor g_cursor{1, 1};
bool g_echo = false;
std::string g_pending_line;  // what was printed since the cursor was last placed
int g_echo_error = 0;        // the first failed write; nothing is written after it
std::string g_program_name;  // for the word on stderr about it
std::function<void()> g_before_echo;
std::function<void()> g_after_echo;

void PaintCell(int row, int column, unsigned char byte) {
  const bool printable = byte >= 0x20 && byte <= 0x7e;
  const int left = (column - 1) * CELL_WIDTH;
  const int top = (row - 1) * CELL_HEIGHT;
  ColourIndex* pixels = MutableScreenPixels();
  for (int y = 0; y < CELL_HEIGHT; ++y) {
    const unsigned bits = printable ? FONT_GLYPHS[byte][y] : 0u;
    ColourIndex* line = pixels + (top + y) * SCREEN_WIDTH + left;
    for (int x = 0; x < CELL_WIDTH; ++x) {
      line[x] = (bits & (0x80u >> x)) != 0 ? COLOUR_WHITE : COLOUR_BLACK;
    }
  }
  MarkDirty(left, top, left + CELL_WIDTH - 1, top + CELL_HEIGHT - 1);
}

void NextRow() {
  // Nothing scrolls: past the bottom row the cursor stays on it.
  g_cursor.row = std::min(g_cursor.row + 1, TEXT_ROWS);
  g_cursor.column = 1;
}

void PaintText(std::string_view text) {
  for (const char c : text) {
    if (g_cursor.column > TEXT_COLUMNS) NextRow();
    PaintCell(g_cursor.row, g_cursor.column, static_cast<unsigned char>(c));
    ++g_cursor.column;
  }
  if (g_echo) g_pending_line.append(text);
}

// A line that cannot be written is lost with all that follows it: the first
// failure is kept for the program's exit status, and nothing more is tried.
void WriteEchoed(std::string& text) {
  text.push_back('\n');
  if (g_echo_error == 0) {
    if (g_before_echo) g_before_echo();
    errno = 0;
    // On a terminal the stream writes the line itself, at its line end, and a
    // failed write then shows only in the stream's error flag.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      g_echo_error = errno != 0 ? errno : EIO;
      // Said at once: with a keyboard, the final wait still follows.
      if (!g_program_name.empty()) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", g_program_name.c_str(),
                     std::strerror(g_echo_error));
        std::fflush(stderr);
      }
    }
    if (g_after_echo) g_after_echo();
  }
  text.clear();
}

}  // namespace

void LocateText(int row, int column) {
  g_cursor = {std::clamp(row, 1, TEXT_ROWS), std::clamp(column, 1, TEXT_COLUMNS)};
  g_pending_line.clear();
}

TextCursor CursorPosition() { return g_cursor; }

void PrintText(std::string_view text) {
  PaintText(text);
  PublishFrame();
}

void PrintLine(std::string_view text) {
  PaintText(text);
  NextRow();
  if (g_echo) WriteEchoed(g_pending_line);
  PublishFrame();
}

void EchoUnendedLine() {
  if (g_echo && !g_pending_line.empty()) WriteEchoed(g_pending_line);
}

void SetLineEcho(bool enabled, std::string_view program_name) {
  g_echo = enabled;
  g_program_name = program_name;
  if (enabled) g_echo_error = 0;
  g_pending_line.clear();
}

int EchoWriteError() { return g_echo_error; }

void SetEchoNeighbour(std::function<void()> before, std::function<void()> after) {
  g_before_echo = std::move(before);
  g_after_echo = std::move(after);
}

}  // namespace platform
