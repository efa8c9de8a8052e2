/*
 * Clears the screen and homes the cursor, then asks the registered opener for a window.
 */
#include "platform/open_screen.hpp"

#include <utility>

#include "platform/screen.hpp"
#include "platform/text.hpp"

namespace platform {
namespace {

std::function<bool()>& WindowOpener() {
  static std::function<bool()> opener;
  return opener;
}

}  // namespace

bool OpenScreen() {
  ClearScreen();
  LocateText(1, 1);
  const std::function<bool()>& opener = WindowOpener();
  // With no opener set, no window is ever reported.
  return opener ? opener() : false;
}

void SetWindowOpener(std::function<bool()> opener) { WindowOpener() = std::move(opener); }

}  // namespace platform
