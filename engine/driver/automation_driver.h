#pragma once

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "engine/util/json_fields.h"

namespace engine {

class GameObject;
class WindowHost;

// Drives the application from outside: one JSON command per input line, one
// JSON answer per line ({"ok":true,…} or {"ok":false,"error":…}). Frames run
// only inside commands, so a run is reproducible in virtual time. While an HTTP
// transfer is in flight the gap after a frame may last up to a frame's length of
// real time, as on a phone, so that no span of virtual time ends before the
// network could answer.
class AutomationDriver {
 public:
  using Call = std::function<Json(const Json& command)>;

  AutomationDriver();
  ~AutomationDriver();

  // Operations that have no screen of their own; a call throws to fail.
  void RegisterCall(const std::string& name, Call call);
  // A command of its own ("cmd": name) that a layer above the engine answers,
  // as the phone's answers to permission requests; built-in commands win.
  void RegisterCommand(const std::string& name, Call command);
  // Answers one command (exposed for tests).
  Json Execute(const Json& command);
  // Reads commands until "quit", the end of input, or the application quits.
  int Run(std::istream& in, std::ostream& out);

  // While the application is paused it gets no frames, as on a phone; the
  // frames' time goes to this instead (the phone's own player walks on).
  std::function<void(double seconds)> backgroundStep;

  // The object and its active children. A world object's node says whether a
  // tap can reach it ("tappable"): the main camera shows it on the screen and no
  // screen control lies over it there.
  static Json Tree(const GameObject& object);
  // Adds what the application knows of an object to its `tree` node.
  using TreeHook = std::function<void(const GameObject& object, Json& node)>;
  static void AddTreeHook(TreeHook hook);

 private:
  Json Wait(const Json& command);
  Json Tap(const Json& command);
  Json Window(const Json& command);
  Json RedrawCheck(const Json& command);
  bool ConditionHolds(const Json& condition);
  void RunFrames(int n);
  void RunFrame();
  Json FrameTimes(const Json& command);

  std::map<std::string, Call> calls;
  std::map<std::string, Call> commands;
  bool quit = false;
  bool paused = false;
  // Wall time of the frames run since the last "frameTimes" command.
  int timedFrames = 0;
  double longestFrameMs = 0;
  double totalFrameMs = 0;
  std::unique_ptr<WindowHost> windowHost;
};

}  // namespace engine
