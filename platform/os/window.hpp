#pragma once
// The window on the main thread: the screen scaled into it with its shape
// kept, showing the latest state that the program's thread published.
#include <memory>
#include <string>

namespace platform {

class FrameExchange;

class Window {
 public:
  // SDL's video must be up. The window opens at 640x480 and may be resized.
  // nullptr, with the reason in error, when it cannot be opened.
  static std::unique_ptr<Window> Open(const std::string& title, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Shows the latest published state if it is new, and then says true; force
  // shows it in any case (after the window was exposed or resized).
  bool Present(FrameExchange& exchange, bool force);

  // Asks exchange to wake this thread at the next publish; false when there
  // is a new state to show already.
  bool WakeAtNextPublish(FrameExchange& exchange);

  void SetTitle(const std::string& title);

  // The renderer lost its textures: make them again and upload everything.
  void RenewTexture();

 private:
  struct Parts;
  explicit Window(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform
