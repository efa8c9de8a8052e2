#include "platform/os/window.hpp"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/frame_exchange.hpp"
#include "platform/icon.hpp"
#include "platform/screen.hpp"

namespace platform {
namespace {

struct WindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDeleter>;

constexpr DirtyRect WHOLE_SCREEN{0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1};

extern "C" int LetXErrorPass(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// While the window is made, an X error is no reason to end the process, as
// Xlib's own handler would: when the GL context cannot be made (no memory for
// the GL driver, no GL driver) the server refuses the context, SDL then finds
// that the GL renderer failed and takes the next one.
class XErrorsPass {
 public:
  XErrorsPass() : x11_(OnX11()) {
    if (x11_) previous_ = XSetErrorHandler(LetXErrorPass);
  }
  ~XErrorsPass() {
    if (x11_) XSetErrorHandler(previous_);
  }
  XErrorsPass(const XErrorsPass&) = delete;
  XErrorsPass& operator=(const XErrorsPass&) = delete;

 private:
  static bool OnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
  }

  bool x11_;
  XErrorHandler previous_ = nullptr;
};

TextureHandle MakeTexture(SDL_Renderer* renderer) {
  // ARGB8888 is the packed colours' layout.
  TextureHandle texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, SCREEN_WIDTH,
                                          SCREEN_HEIGHT));
  // Scaled by whole source pixels, never blurred.
  if (texture) SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
  return texture;
}

// The menu's icon, drawn at the one size that the window manager scales. A
// window without it is still the window, so a failure is no error.
void SetIcon(SDL_Window* window) {
  std::vector<std::uint8_t> pixels = DrawIcon(WINDOW_ICON_SIZE);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);  // takes a copy
  SDL_FreeSurface(icon);
}

}  // namespace

struct Window::Parts {
  // Declared in this order so that they are destroyed texture first.
  WindowHandle window;
  RendererHandle renderer;
  TextureHandle texture;
  ScreenBuffer frame{};  // the state last taken from the exchange
  std::uint64_t seen = 0;
  bool upload_everything = true;  // a new texture holds nothing yet
};

std::unique_ptr<Window> Window::Open(const std::string& title, std::string& error) {
  XErrorsPass x_errors_pass;
  auto parts = std::make_unique<Parts>();
  // Hidden until the renderer exists: making one may replace the X window, and
  // whoever looks for the window should find the one that stays.
  parts->window.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                       SDL_WINDOWPOS_UNDEFINED, SCREEN_WIDTH, SCREEN_HEIGHT,
                                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE));
  if (!parts->window) {
    error = SDL_GetError();
    return nullptr;
  }
  parts->renderer.reset(SDL_CreateRenderer(parts->window.get(), -1, 0));
  if (!parts->renderer) {
    parts->renderer.reset(SDL_CreateRenderer(parts->window.get(), -1, SDL_RENDERER_SOFTWARE));
  }
  if (!parts->renderer) {
    error = SDL_GetError();
    return nullptr;
  }
  // The picture keeps its 4:3 shape, with black bars as needed.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_RenderSetLogicalSize(parts->renderer.get(), SCREEN_WIDTH, SCREEN_HEIGHT) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  parts->texture = MakeTexture(parts->renderer.get());
  if (!parts->texture) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawColor(parts->renderer.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
  SetIcon(parts->window.get());
  SDL_ShowWindow(parts->window.get());
  return std::unique_ptr<Window>(new Window(std::move(parts)));
}

Window::Window(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Window::~Window() = default;

bool Window::Present(FrameExchange& exchange, bool force) {
  Parts& p = *parts_;
  const DirtyRect changed = exchange.TakeLatest(p.seen, p.frame);
  const DirtyRect upload = p.upload_everything ? WHOLE_SCREEN : changed;
  if ((upload.Empty() && !force) || !p.texture) return !changed.Empty();

  if (!upload.Empty()) {
    const SDL_Rect area{upload.x1, upload.y1, upload.x2 - upload.x1 + 1, upload.y2 - upload.y1 + 1};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(p.texture.get(), &area, &pixels, &pitch) != 0) return !changed.Empty();
    PackRect(p.frame, upload, static_cast<std::uint32_t*>(pixels),
             static_cast<std::size_t>(pitch) / sizeof(std::uint32_t));
    SDL_UnlockTexture(p.texture.get());
    p.upload_everything = false;
  }
  SDL_RenderClear(p.renderer.get());
  SDL_RenderCopy(p.renderer.get(), p.texture.get(), nullptr, nullptr);
  SDL_RenderPresent(p.renderer.get());
  return !changed.Empty();
}

bool Window::WakeAtNextPublish(FrameExchange& exchange) {
  return exchange.WakeAtNextPublish(parts_->seen);
}

void Window::SetTitle(const std::string& title) {
  SDL_SetWindowTitle(parts_->window.get(), title.c_str());
}

void Window::RenewTexture() {
  parts_->texture.reset();
  parts_->texture = MakeTexture(parts_->renderer.get());
  parts_->upload_everything = true;
}

}  // namespace platform
