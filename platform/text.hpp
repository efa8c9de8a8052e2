#pragma once
// The text grid over the screen: 80 columns by 30 rows of 8x16 cells, text in
// colour 15 on colour 0. Rows and columns count from 1.
#include <functional>
#include <string_view>

namespace platform {

inline constexpr int TEXT_COLUMNS = 80;
inline constexpr int TEXT_ROWS = 30;
inline constexpr int CELL_WIDTH = 8;
inline constexpr int CELL_HEIGHT = 16;

struct TextCursor {
  int row;
  int column;
  friend bool operator==(const TextCursor&, const TextCursor&) = default;
};

// Row and column are clamped to the grid.
void LocateText(int row, int column);
TextCursor CursorPosition();

// Each character paints its whole cell; a text that reaches past column 80 goes
// on at column 1 of the next row. Bytes outside printable ASCII paint blanks.
void PrintText(std::string_view text);  // the cursor stays behind the text
void PrintLine(std::string_view text);  // then column 1 of the next row

// With no window, every line the program ends is also written to standard
// output, so that a run without a display still shows its results. When a
// line cannot be written, the first time, "PROGRAM: cannot write to standard
// output: REASON" goes to stderr at once, if a program name was given.
// Turning the echo on forgets an earlier failure.
void SetLineEcho(bool enabled, std::string_view program_name = {});

// Called just before and just after each echoed line is written, so that a
// line of the caller's own on the same terminal (a progress line on stderr)
// can step aside and come back. Empty functions: nothing is called.
void SetEchoNeighbour(std::function<void()> before, std::function<void()> after);

// With the echo on, the text printed since the cursor was last placed and not
// yet ended goes out as a line of its own: a wait for a key shows what it
// waits on.
void EchoUnendedLine();

// The errno value of the first echoed line that could not be written in
// full, 0 while every one went out. Nothing more is written after it: the
// results are lost, and the run has failed.
int EchoWriteError();

}  // namespace platform
