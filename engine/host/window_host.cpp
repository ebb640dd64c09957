#include "engine/host/window_host.h"

#include <SDL.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/host/letterbox.h"
#include "engine/host/sdl_subsystems.h"
#include "engine/render/cairo_renderer.h"

namespace engine {

namespace {

// Loads the font configuration and a first face, so that the first frame's
// texts find them ready; thread-safe, through a font map of its own.
void WarmFonts() {
  PangoFontMap* fontMap = pango_cairo_font_map_new();
  PangoContext* context = pango_font_map_create_context(fontMap);
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans,sans-serif 12");
  if (PangoFont* loaded = pango_font_map_load_font(fontMap, context, font)) g_object_unref(loaded);
  pango_font_description_free(font);
  g_object_unref(context);
  g_object_unref(fontMap);
}

}  // namespace

struct WindowHost::State {
  std::unique_ptr<Renderer> renderer;
  SDL_Window* window = nullptr;
  SDL_Renderer* sdlRenderer = nullptr;
  SDL_Texture* texture = nullptr;
  // Without a renderer: the window surface last drawn into, and the parts sent this frame.
  SDL_Surface* shownSurface = nullptr;
  std::vector<SDL_Rect> parts;
  int textureWidth = 0;
  int textureHeight = 0;
  bool minimised = false;
  bool pointerDown = false;
  long framesShown = 0;
  // The window must be shown again though the frame did not change (uncovered, resized).
  bool exposed = true;
  // Kept hidden until its first frame is drawn, so it never appears empty.
  bool hidden = true;
  std::function<void()> previousOnRender;
  // The display's opening, begun ahead (OpenAhead) on threads of their own: SDL's video and the
  // window, still hidden, on one; the text libraries, the fonts and the renderer (when it is ours to
  // make) on the other.
  std::thread opening;
  std::thread texts;
  std::atomic<bool> videoOpened{false};
  std::atomic<bool> textsReady{false};
  int initialised = -1;
  std::string initError;
  bool videoUp = false;
  std::string title;
  // Made by the opening, taken by Open.
  SDL_Window* madeWindow = nullptr;
  std::string windowError;
  SDL_Rect usable{0, 0, LogicalWidth, LogicalHeight};
  // The frame drawn before the window existed, and the frame count then: Open shows it as the window
  // maps, as it is when no frame has run since.
  const Bitmap* drawnAhead = nullptr;
  long drawnAheadAt = -1;

  void PrepareTexts() {
    if (!renderer) renderer = std::make_unique<CairoRenderer>();
    WarmFonts();
    textsReady = true;
  }

  void OpenVideo() {
    const std::lock_guard<std::mutex> subsystems(SdlSubsystemsLock());
    initialised = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (initialised != 0)
      initError = SDL_GetError();
    else
      madeWindow = MakeWindow();
    videoOpened = true;
  }

  // The window, hidden, at the size that fits the display, with its surface (or a renderer where it
  // has none); null, with the reason in windowError, when it cannot be had.
  SDL_Window* MakeWindow() {
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    // Made at the size that fits, centred; sized again only where the window manager tells how big
    // its title bar and frame are, which count against the usable area too.
    int width = 0, height = 0;
    const auto fit = [&](int top, int left, int bottom, int right) {
      const double scale = std::min(
          {1.0, double(usable.w - left - right) / LogicalWidth, double(usable.h - top - bottom) / LogicalHeight});
      width = std::max(1, int(std::floor(LogicalWidth * scale)));
      height = std::max(1, int(std::floor(LogicalHeight * scale)));
    };
    fit(0, 0, 0, 0);
    SDL_Window* made =
        SDL_CreateWindow(title.c_str(), usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2, width,
                         height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    if (!made) {
      windowError = std::string("cannot open a window: ") + SDL_GetError();
      return nullptr;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(made, &top, &left, &bottom, &right) == 0 && (top || left || bottom || right)) {
      fit(top, left, bottom, right);
      SDL_SetWindowSize(made, width, height);
      SDL_SetWindowPosition(made, usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2);
    }
    // Smaller than this the texts could no longer be read.
    SDL_SetWindowMinimumSize(made, std::min(width, LogicalWidth / 3), std::min(height, LogicalHeight / 3));

    // The frames are drawn on the CPU already: the window's own surface takes
    // them without a GPU context (which on a display without acceleration would
    // redraw the whole window in software on every frame). A renderer only
    // where the window has no surface of its own.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(made)) return made;
    sdlRenderer = SDL_CreateRenderer(made, -1, 0);
    if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(made, -1, SDL_RENDERER_SOFTWARE);
    if (sdlRenderer) return made;
    windowError = std::string("cannot draw into the window: ") + SDL_GetError();
    SDL_DestroyWindow(made);
    return nullptr;
  }

  // The renderer, made here if no thread made it.
  Renderer& Texts() {
    if (texts.joinable()) texts.join();
    if (!renderer) PrepareTexts();
    return *renderer;
  }

  void FinishOpening() {
    if (texts.joinable()) texts.join();
    if (!opening.joinable()) return;
    opening.join();
    videoUp = initialised == 0;
  }

  // Where the screen lies in the window; refreshed whenever the window's size may have changed.
  Letterbox box;

  // The window's drawable size in pixels.
  void PixelsOf(int& pw, int& ph) const {
    pw = ph = 1;
    if (sdlRenderer) {
      SDL_GetRendererOutputSize(sdlRenderer, &pw, &ph);
      return;
    }
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window, &pw, &ph);
#else
    SDL_GetWindowSize(window, &pw, &ph);
#endif
  }

  Letterbox Fit() const {
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    PixelsOf(pw, ph);
    return Letterbox::Fit({float(LogicalWidth), float(LogicalHeight)}, {float(ww), float(wh)}, {float(pw), float(ph)});
  }

  // Window coordinates (the mouse's) to screen pixels.
  Vec2 ToScreen(int x, int y) const { return box.ToScreen({float(x), float(y)}); }

  void MatchScreenToWindow() {
    box = Fit();
    float ddpi = 0;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || ddpi <= 0) ddpi = 96;
    Screen::Set(box.width, box.height, ddpi * box.pixelsPerPoint.x);
  }

  // Shows the frame when the renderer changed it or the window lost what it showed.
  void Present() {
    if (minimised) return;
    MatchScreenToWindow();
    const bool asDrawn = drawnAhead && Time::frameCount() == drawnAheadAt && drawnAhead->width == Screen::width() &&
                         drawnAhead->height == Screen::height();
    const Bitmap& frame = asDrawn ? *drawnAhead : renderer->Render();
    drawnAhead = nullptr;
    const std::vector<Rect>& damage = renderer->Damage();
    if (!sdlRenderer) {
      PresentOnSurface(frame, damage);
      return;
    }
    if (damage.empty() && !exposed && texture) return;
    if (!texture || textureWidth != frame.width || textureHeight != frame.height) {
      if (texture) SDL_DestroyTexture(texture);
      texture = SDL_CreateTexture(sdlRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                  frame.height);
      if (!texture) {
        Log::Error(std::string("Cannot create the window texture: ") + SDL_GetError());
        return;
      }
      // The frame's alpha is not shown: what lies beneath a transparent pixel is black, as in a screenshot.
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
      textureWidth = frame.width;
      textureHeight = frame.height;
      SDL_UpdateTexture(texture, nullptr, frame.pixels.data(), frame.width * 4);
    } else {
      // Only the changed parts travel to the texture.
      for (const Rect& r : damage) {
        const SDL_Rect part{int(r.x), int(r.y), int(r.width), int(r.height)};
        const std::uint32_t* first = frame.pixels.data() + std::size_t(part.y) * frame.width + part.x;
        SDL_UpdateTexture(texture, &part, first, frame.width * 4);
      }
    }
    exposed = false;
    SDL_SetRenderDrawColor(sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer);
    // Pixel for pixel: the frame was drawn at the size it is shown.
    const SDL_Rect target{box.x, box.y, frame.width, frame.height};
    SDL_RenderCopy(sdlRenderer, texture, nullptr, &target);
    ShowOnce();
    SDL_RenderPresent(sdlRenderer);
    ++framesShown;
  }

  // Maps the window with its first frame. Mapping reports it shown and
  // exposed, which the whole frame being sent answers already; anything else
  // the window manager did on mapping (a size of its own) is handled as usual.
  void ShowOnce() {
    if (!hidden) return;
    hidden = false;
    SDL_ShowWindow(window);
    SDL_PumpEvents();
    const Letterbox before = box;
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) Handle(e);
    if (box.x == before.x && box.y == before.y && box.width == before.width && box.height == before.height)
      exposed = false;
  }

  // The frame's pixels in rectangle r copied into the window's surface at the screen's place.
  void CopyToSurface(SDL_Surface* surface, const Bitmap& frame, const SDL_Rect& r) {
    const int x = box.x + r.x, y = box.y + r.y;
    if (x < 0 || y < 0 || x + r.w > surface->w || y + r.h > surface->h || r.w <= 0 || r.h <= 0) return;
    const std::uint32_t* from = frame.pixels.data() + std::size_t(r.y) * frame.width + r.x;
    auto* to = static_cast<std::uint8_t*>(surface->pixels) + std::size_t(y) * surface->pitch +
               std::size_t(x) * surface->format->BytesPerPixel;
    // Read as opaque: the colours are premultiplied, so they already are the frame over black.
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, frame.width * 4, surface->format->format, to,
                      surface->pitch);
  }

  // The window's own pixels, without a GPU context: only the changed parts are
  // copied and sent to the display, so a small moving region costs only its rectangle.
  void PresentOnSurface(const Bitmap& frame, const std::vector<Rect>& damage) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) {
      Log::Error(std::string("Cannot draw into the window: ") + SDL_GetError());
      return;
    }
    const bool whole =
        exposed || surface != shownSurface || frame.width != textureWidth || frame.height != textureHeight;
    if (!whole && damage.empty()) return;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    parts.clear();
    if (whole) {
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      CopyToSurface(surface, frame, {0, 0, frame.width, frame.height});
    } else {
      for (const Rect& r : damage) {
        const SDL_Rect part{int(r.x), int(r.y), int(r.width), int(r.height)};
        CopyToSurface(surface, frame, part);
        parts.push_back({box.x + part.x, box.y + part.y, part.w, part.h});
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    exposed = false;
    ShowOnce();
    if (whole)
      SDL_UpdateWindowSurface(window);
    else
      SDL_UpdateWindowSurfaceRects(window, parts.data(), int(parts.size()));
    shownSurface = surface;
    textureWidth = frame.width;
    textureHeight = frame.height;
    ++framesShown;
  }

  // A wheel notch, or a touchpad's two-finger movement in fractions of one,
  // at the pointer; positive y scrolls towards the top, positive x to the right.
  void Wheel(const SDL_MouseWheelEvent& w) {
#if SDL_VERSION_ATLEAST(2, 0, 18)
    const Vec2 delta{w.preciseX, w.preciseY};
#else
    const Vec2 delta{float(w.x), float(w.y)};
#endif
#if SDL_VERSION_ATLEAST(2, 26, 0)
    const Vec2 at = ToScreen(w.mouseX, w.mouseY);
#else
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    const Vec2 at = ToScreen(mx, my);
#endif
    if (delta == Vec2{} || !box.OnScreen(at)) return;
    Input::Scroll(at, delta);
  }

  void Handle(const SDL_Event& e) {
    auto& engine = Engine::Instance();
    switch (e.type) {
      case SDL_QUIT: engine.Quit(0); break;
      case SDL_KEYUP:
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) Input::PressBack();
        break;
      // Held keys repeat as further presses, as a phone keyboard's backspace does.
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_BACKSPACE) Input::KeyBackspace();
        if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) Input::KeyEnter();
        break;
      case SDL_TEXTINPUT: Input::TextEntered(e.text.text); break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        // The black bars beside the screen are not part of it.
        if (!box.OnScreen(ToScreen(e.button.x, e.button.y))) break;
        pointerDown = true;
        Input::PointerDown(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEMOTION:
        if (pointerDown) Input::PointerMove(ToScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !pointerDown) break;
        pointerDown = false;
        Input::PointerUp(ToScreen(e.button.x, e.button.y));
        break;
      case SDL_MOUSEWHEEL: Wheel(e.wheel); break;
      case SDL_WINDOWEVENT: HandleWindow(e.window); break;
      default: break;
    }
  }

  void HandleWindow(const SDL_WindowEvent& w) {
    auto& engine = Engine::Instance();
    switch (w.event) {
      case SDL_WINDOWEVENT_MINIMIZED:
        if (minimised) break;
        minimised = true;
        engine.SendApplicationPause(true);
        break;
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
      case SDL_WINDOWEVENT_SHOWN:
        if (!minimised) break;
        minimised = false;
        exposed = true;
        engine.SendApplicationPause(false);
        break;
      // The screen follows the window at once, so input of the same frame maps through the new bars.
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        MatchScreenToWindow();
        exposed = true;
        break;
      case SDL_WINDOWEVENT_EXPOSED: exposed = true; break;
      case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SendApplicationFocus(true); break;
      case SDL_WINDOWEVENT_FOCUS_LOST: engine.SendApplicationFocus(false); break;
      case SDL_WINDOWEVENT_CLOSE: engine.Quit(0); break;
      default: break;
    }
  }

  // The system's text input (input method, on-screen keyboard) runs only while a field has the focus.
  void ApplyTextInput() {
    const bool wanted = Input::WantsTextInput();
    if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
    if (wanted)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
};

// The renderer is made as the display opens: it loads the text libraries, which need not hold up the caller.
WindowHost::WindowHost() : state_(std::make_unique<State>()) {}

WindowHost::WindowHost(std::unique_ptr<Renderer> renderer) : state_(std::make_unique<State>()) {
  state_->renderer = std::move(renderer);
}

WindowHost::~WindowHost() {
  Close();
  // Opened ahead but never shown: the display is closed again.
  auto& s = *state_;
  s.FinishOpening();
  if (s.madeWindow) {
    if (s.sdlRenderer) SDL_DestroyRenderer(s.sdlRenderer);
    SDL_DestroyWindow(s.madeWindow);
  }
  if (s.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool WindowHost::IsOpen() const { return state_->window != nullptr; }

void WindowHost::OpenAhead(const std::string& title) {
  auto& s = *state_;
  if (IsOpen() || s.opening.joinable() || s.videoUp) return;
  s.title = title;
  try {
    // The texts' thread first: SDL's video waits for nothing of theirs.
    if (!s.textsReady) s.texts = std::thread([&s] { s.PrepareTexts(); });
    s.opening = std::thread([&s] { s.OpenVideo(); });
  } catch (const std::system_error&) {
    // No thread to be had: Open does the rest.
  }
}

void WindowHost::DrawAhead() {
  if (IsOpen()) return;
  auto& s = *state_;
  s.drawnAhead = &s.Texts().Render();
  s.drawnAheadAt = Time::frameCount();
}

bool WindowHost::OpeningDone() const {
  const auto& s = *state_;
  return (!s.opening.joinable() || s.videoOpened) && (!s.texts.joinable() || s.textsReady);
}

void WindowHost::Open(const std::string& title) {
  if (IsOpen()) return;
  auto& s = *state_;
  if (s.opening.joinable()) {
    s.FinishOpening();
  } else {
    s.title = title;
    // The fonts load while the display connection opens: both take a while and need nothing of each other.
    if (!s.textsReady && !s.texts.joinable()) {
      try {
        s.texts = std::thread([&s] { s.PrepareTexts(); });
      } catch (const std::system_error&) {
      }
    }
    s.OpenVideo();
    s.videoUp = s.initialised == 0;
  }
  s.Texts();
  s.videoOpened = false;
  if (!s.videoUp) throw Error("cannot open a window: " + s.initError);
  s.window = std::exchange(s.madeWindow, nullptr);
  if (!s.window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    s.videoUp = false;
    throw Error(s.windowError);
  }
  if (title != s.title) SDL_SetWindowTitle(s.window, title.c_str());
  SDL_StopTextInput();
  s.MatchScreenToWindow();
  s.hidden = true;
  s.exposed = true;
  s.minimised = false;
  Time::SetMode(Time::Mode::Real);

  auto& engine = Engine::Instance();
  s.previousOnRender = engine.onRender;
  engine.onRender = [this] { state_->Present(); };
  const Vec2 size = WindowSize();
  Log::Info("Window of " + std::to_string(int(size.x)) + " x " + std::to_string(int(size.y)) +
            " on a display area of " + std::to_string(s.usable.w) + " x " + std::to_string(s.usable.h));
  // What was drawn ahead is shown as the window maps, not a frame later.
  if (s.drawnAhead) s.Present();
}

void WindowHost::Raise() {
  if (!state_->window) return;
  SDL_RestoreWindow(state_->window);
  SDL_RaiseWindow(state_->window);
}

void WindowHost::Hide() {
  auto& s = *state_;
  if (!s.window) return;
  Engine::Instance().onRender = std::move(s.previousOnRender);
  s.previousOnRender = nullptr;
  SDL_HideWindow(s.window);
  s.hidden = true;
}

void WindowHost::Close() {
  auto& s = *state_;
  if (!s.window) return;
  Engine::Instance().onRender = std::move(s.previousOnRender);
  s.previousOnRender = nullptr;
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.sdlRenderer) SDL_DestroyRenderer(s.sdlRenderer);
  SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.sdlRenderer = nullptr;
  s.window = nullptr;
  s.textureWidth = s.textureHeight = 0;
  s.shownSurface = nullptr;
  s.hidden = true;
  SDL_EnableScreenSaver();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.videoUp = false;
}

bool WindowHost::Step() {
  auto& engine = Engine::Instance();
  if (!IsOpen() || engine.QuitRequested()) return false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) state_->Handle(event);
  if (engine.QuitRequested()) return false;
  state_->ApplyTextInput();
  engine.Frame();
  return !engine.QuitRequested();
}

int WindowHost::Run() {
  while (RunFor(3600)) {
  }
  return Engine::Instance().ExitCode();
}

bool WindowHost::RunFor(double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto toClock = [](double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
  };
  auto& engine = Engine::Instance();
  const auto end = Clock::now() + toClock(seconds);
  auto deadline = Clock::now();
  for (;;) {
    const auto began = Clock::now();
    const long shownBefore = state_->framesShown;
    if (!Step()) return false;
    const auto now = Clock::now();
    if (now >= end) return true;
    if (!engine.HasFrameWork(state_->framesShown == shownBefore)) {
      // Nothing runs until input comes or a routine's timed wait ends: wait for
      // either instead of running frames that would change nothing.
      const double untilWake =
          engine.NextTimedWake() - Time::time() - std::chrono::duration<double>(now - began).count();
      const auto wake = untilWake > 0 ? std::min(end, now + toClock(std::min(untilWake, 3600.0))) : now;
      if (wake > now) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wake - now).count();
        SDL_WaitEventTimeout(nullptr, int(std::min<long long>(ms, 1 << 30)));
        const auto woke = Clock::now();
        Time::PassIdle(std::chrono::duration<double>(woke - now).count());
        ++idleWaits_;
        deadline = woke;
        continue;
      }
    }
    const int rate = Screen::targetFrameRate > 0 ? Screen::targetFrameRate : 60;
    deadline += toClock(1.0 / rate);
    // After a stall, start counting again instead of racing to catch up.
    if (deadline < now - std::chrono::milliseconds(100)) deadline = now;
    if (deadline >= end) return true;
    std::this_thread::sleep_until(deadline);
  }
}

Vec2 WindowHost::WindowSize() const {
  int w = 0, h = 0;
  if (state_->window) SDL_GetWindowSize(state_->window, &w, &h);
  return {float(w), float(h)};
}

void WindowHost::Resize(int width, int height) {
  if (!state_->window) return;
  SDL_SetWindowSize(state_->window, width, height);
  state_->MatchScreenToWindow();
}

Rect WindowHost::ScreenArea() const {
  const Letterbox& b = state_->box;
  return {float(b.x), float(b.y), float(b.width), float(b.height)};
}

Vec2 WindowHost::PixelSize() const {
  int w = 0, h = 0;
  if (state_->window) state_->PixelsOf(w, h);
  return {float(w), float(h)};
}

Bitmap WindowHost::Shown() const {
  SDL_Surface* surface = state_->window && !state_->sdlRenderer ? SDL_GetWindowSurface(state_->window) : nullptr;
  if (!surface) return {};
  Bitmap shown(surface->w, surface->h);
  SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                    SDL_PIXELFORMAT_ARGB8888, shown.pixels.data(), surface->w * 4);
  return shown;
}

long WindowHost::FramesShown() const { return state_->framesShown; }
long WindowHost::IdleWaits() const { return idleWaits_; }

}  // namespace engine
