#pragma once

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/render/renderer.h"

namespace engine {

// The desktop window on SDL2: a portrait phone screen of 460 x 959 logical
// pixels, opened scaled down to fit the display with its proportions kept.
// It can be resized and maximised: the screen stays portrait, centred between
// black bars, and is drawn at the window's pixel size (sharp, not stretched).
// It feeds the mouse as touch and its wheel (or a touchpad's two-finger
// scroll) as scrolling, both mapped through the bars to screen pixels, Escape
// as the back key, minimise and restore as application pause and resume,
// focus changes and closing (quit) to the engine, runs frames in real time at
// Screen::targetFrameRate and shows a frame only when the renderer changed it,
// sending only the changed parts to the display.
// With nothing to run (Engine::HasFrameWork) it runs no frames at all until
// input comes or a routine's timed wait ends; after a frame that showed no
// change, components at rest (Component::AtRest, such as those polling for the
// back key) count as nothing to run.
// Constructing it needs no display; Open does.
class WindowHost {
 public:
  static constexpr int LogicalWidth = 460;
  static constexpr int LogicalHeight = 959;

  WindowHost();
  explicit WindowHost(std::unique_ptr<Renderer> renderer);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Begins opening the display (SDL's video, the window still hidden, the
  // fonts) on threads of its own, so that it runs beside what the application
  // does first; Open finishes it. Nothing else may call SDL until Open has
  // returned.
  void OpenAhead(const std::string& title);
  // Whether Open would find the display opened already, without waiting.
  bool OpeningDone() const;
  // Draws the engine's frame before the window is open: Open shows it as the
  // window maps, with only what changed since drawn again.
  void DrawAhead();
  // Opens the window and switches the clock to real time; throws engine::Error
  // when there is no display.
  void Open(const std::string& title);
  void Close();
  // Takes the window off the screen and stops showing frames, without closing
  // the display: for a run about to end, where the system takes it all back.
  void Hide();
  bool IsOpen() const;
  // Brings the window to the front, restored if it was minimised (the user opened something of ours).
  void Raise();

  // Runs frames until the application quits, sleeping between them to keep
  // the target frame rate; returns the exit code.
  int Run();
  // Runs frames as Run does for that long of real time, or until the
  // application quits; false once it has.
  bool RunFor(double seconds);
  // One frame without the wait: pending window events, then the engine's
  // frame, which shows itself. False once the application quits.
  bool Step();

  // As the user drags the window's edge.
  void Resize(int width, int height);

  // The window's size on the desktop (screen coordinates) and its drawable size in pixels.
  Vec2 WindowSize() const;
  Vec2 PixelSize() const;
  // Where the engine's screen lies in the drawable, in pixels.
  Rect ScreenArea() const;
  // What the window holds, bars included, as last shown; empty where frames go through a GPU texture.
  Bitmap Shown() const;
  // Frames shown: only those in which something visible changed.
  long FramesShown() const;
  // How often the loop waited for input or a timer, having nothing to run.
  long IdleWaits() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
  long idleWaits_ = 0;
};

}  // namespace engine
