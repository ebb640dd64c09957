#pragma once

#include <functional>
#include <vector>

#include "engine/core/frame_lists.h"

namespace engine {

class Component;
class GameObject;

// The frame loop. One frame, in this order:
//   1. clock step (Time::BeginFrame)
//   2. Start of components first enabled since the last frame
//   3. FixedUpdate, once per 0.02 s of frame time accumulated
//   4. HTTP transfers advance; finished requests resume their awaiters
//   5. pointer and text input reach the screen elements (EventSystem):
//      presses, drags, clicks, typing into the focused field
//   6. Update
//   7. routines waiting a frame, a time or a condition resume
//   8. LateUpdate (scroll views glide here)
//   9. render hook (window or offscreen)
//  10. routines waiting for the end of the frame resume
//  11. destroyed objects are torn down; a pending scene load completes;
//      the frame's input is cleared
// An error escaping a component's callback in any of these is logged with
// the component's name, and the frame goes on.
class Engine {
 public:
  static Engine& Instance();

  void Frame();
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);

  std::function<void()> onRender;
  // Milliseconds the HTTP poll may block waiting for sockets while transfers
  // are in flight, so a headless loop does not race virtual time ahead of the network.
  int networkWaitMs = 0;

  // Whether the next frame has work to do whatever the time: a component
  // listed for Start or a step, a routine waiting a frame, a condition or the
  // frame's end, a transfer in flight, objects to tear down, a scene to load.
  // Without it nothing changes until input arrives or NextTimedWake comes, so
  // a window host may wait instead of running frames.
  // With stillScreen (the last frame showed no change), a component that is
  // AtRest counts as having nothing to run.
  bool HasFrameWork(bool stillScreen = false) const;
  // The frame time at which the earliest routine's timed wait ends; infinity without one.
  double NextTimedWake() const;

  void Quit(int code = 0);
  bool QuitRequested() const { return quit; }
  int ExitCode() const { return exitCode; }

  void QueueDestroy(GameObject* object);
  // Runs OnDisable and OnDestroy over the trees, then deletes them.
  void TearDown(const std::vector<GameObject*>& roots);
  // Tears down every scene and resets the clock; for tests.
  void Reset();

 private:
  Engine() = default;
  // Every active, enabled component, walking the tree: for the rare host events.
  template <class F>
  void ForEachComponent(F&& f);
  template <class F>
  void ForEachListed(FrameLists::Phase phase, F&& f);
  template <void (Component::*step)()>
  void Step(FrameLists::Phase phase);
  void DestroyPending();

  double fixedAccumulator = 0;
  std::vector<GameObject*> destroyQueue;
  bool quit = false;
  int exitCode = 0;
};

}  // namespace engine
