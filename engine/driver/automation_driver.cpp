#include "engine/driver/automation_driver.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/host/headless_host.h"
#include "engine/host/window_host.h"
#include "engine/net/http_client.h"
#include "engine/render/cairo_renderer.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"
#include "engine/util/json_record.h"
#include "engine/world/camera.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/world_space.h"

namespace engine {
namespace {

Json Ok() { return Json{{"ok", true}}; }

Json Fail(const std::string& error) { return Json{{"ok", false}, {"error", error}}; }

bool AnyActiveText(const GameObject& o, const std::string& needle) {
  if (!o.ActiveSelf()) return false;
  if (auto* t = o.GetComponent<Text>(); t && t->IsActiveAndEnabled() && t->text.find(needle) != std::string::npos) {
    return true;
  }
  for (const auto& c : o.Children()) {
    if (AnyActiveText(*c, needle)) return true;
  }
  return false;
}

// The clickable button of a text: on its object or an ancestor.
Button* ButtonOf(GameObject* o) {
  for (; o; o = o->Parent()) {
    if (auto* b = o->GetComponent<Button>()) return b;
  }
  return nullptr;
}

Button* FindButtonByText(GameObject& o, const std::string& text, bool exact) {
  if (!o.ActiveSelf()) return nullptr;
  if (auto* t = o.GetComponent<Text>(); t && t->IsActiveAndEnabled()) {
    const bool match = exact ? t->text == text : t->text.find(text) != std::string::npos;
    if (match) {
      if (auto* b = ButtonOf(&o); b && b->CanClick()) return b;
    }
  }
  for (const auto& c : o.Children()) {
    if (auto* b = FindButtonByText(*c, text, exact)) return b;
  }
  return nullptr;
}

// A phone idles between two frames until the next is due, a sixtieth of a second
// on, and the network moves meanwhile; the driver's frames follow each other at
// once. So that a span of virtual time cannot end before a transfer in flight
// could land, the gap gives it up to a frame's length of real time. The wait is
// outside the frame, so the frame's measured time stays its own work.
constexpr int FrameNetworkWaitMs = static_cast<int>(Time::VirtualFrame * 1000) + 1;

void IdleBetweenFrames() {
  auto& http = HttpClient::Instance();
  if (http.InFlight() > 0) http.Poll(FrameNetworkWaitMs);
}

void StepFrames(int n) {
  for (int i = 0; i < n && !Engine::Instance().QuitRequested(); ++i) {
    Engine::Instance().Frame();
    IdleBetweenFrames();
  }
}

// Where a finger would touch the object: the centre of its rectangle on the screen.
std::optional<Vec2> ScreenCentre(const GameObject& o) {
  if (!Layout::CanvasOf(o)) return std::nullopt;
  const Rect r = Layout::ScreenRectOf(o);
  if (r.width <= 0 || r.height <= 0) return std::nullopt;
  return Vec2{r.x + r.width / 2, r.y + r.height / 2};
}

bool IsWithin(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->Parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

std::vector<AutomationDriver::TreeHook>& TreeHooks() {
  static std::vector<AutomationDriver::TreeHook> hooks;
  return hooks;
}

GameObject* FindInTree(const GameObject& o, const std::string& name) {
  if (!o.ActiveSelf()) return nullptr;
  if (o.Name() == name) return const_cast<GameObject*>(&o);
  for (const auto& c : o.Children()) {
    if (auto* found = FindInTree(*c, name)) return found;
  }
  return nullptr;
}

GameObject* FindActiveByName(const std::string& name) {
  for (Scene* scene : SceneManager::LoadedScenes()) {
    for (const auto& r : scene->Roots()) {
      if (auto* found = FindInTree(*r, name)) return found;
    }
  }
  return nullptr;
}

// Where a finger touches a world object: the spot where the camera shows it,
// and the screen control lying over it there, if any, which takes the press
// instead. Nothing when the spot is off the screen.
struct WorldTouch {
  Vec2 at;
  GameObject* control = nullptr;
};

std::optional<WorldTouch> WorldTouchAt(const Camera& camera, const GameObject& o) {
  const Vec2 at = camera.WorldToScreenPoint(WorldSpace::PositionOf(o));
  if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(Screen::width()) ||
      at.y >= static_cast<float>(Screen::height())) {
    return std::nullopt;
  }
  WorldTouch touch{at};
  for (GameObject* hit : EventSystem::RaycastAll(at)) {
    if (EventSystem::GetEventHandler<IPointerClickHandler>(hit)) {
      touch.control = hit;
      break;
    }
  }
  return touch;
}

// A world object is touched where the main camera shows it.
Json TapWorldObject(const GameObject& o) {
  auto* camera = Camera::Main();
  if (!camera) return Fail("no camera shows " + o.Path());
  const auto touch = WorldTouchAt(*camera, o);
  if (!touch) return Fail(o.Path() + " is off the screen");
  if (touch->control) return Fail(o.Path() + " is covered by " + touch->control->Path());
  Input::PointerDown(touch->at);
  StepFrames(1);
  Input::PointerUp(touch->at);
  StepFrames(1);
  return Ok();
}

// What a press at the object's centre reaches: the object (or a part of it),
// an enclosing element (the object has no graphic of its own there), nothing,
// or something else that lies over it.
struct Touch {
  enum class Reach { Object, Enclosing, Nothing, Covered };
  Reach reach = Reach::Nothing;
  Vec2 at;
  GameObject* top = nullptr;
};

std::optional<Touch> TouchAt(const GameObject& o) {
  auto centre = ScreenCentre(o);
  if (!centre) return std::nullopt;
  Touch t;
  t.at = *centre;
  auto hits = EventSystem::RaycastAll(*centre);
  t.top = hits.empty() ? nullptr : hits.front();
  if (!t.top) {
    t.reach = Touch::Reach::Nothing;
  } else if (IsWithin(t.top, &o)) {
    t.reach = Touch::Reach::Object;
  } else if (IsWithin(&o, t.top)) {
    t.reach = Touch::Reach::Enclosing;
  } else {
    t.reach = Touch::Reach::Covered;
  }
  return t;
}

Json Covered(const GameObject& o, const Touch& t) { return Fail(o.Path() + " is covered by " + t.top->Path()); }

// A press in one frame and the release in the next, as a quick tap.
void PressAndRelease(Vec2 at) {
  Input::PointerDown(at);
  StepFrames(1);
  Input::PointerUp(at);
  StepFrames(1);
}

// The object a pointer command acts on: the active one named `name`, else the one at `path`.
GameObject* PointerTarget(const Json& command, std::string& what) {
  if (command.contains("name")) {
    what = command["name"].get<std::string>();
    return FindActiveByName(what);
  }
  what = command.at("path").get<std::string>();
  auto* o = SceneManager::Find(what);
  return o && o->ActiveInHierarchy() ? o : nullptr;
}

Json Drag(const Json& command) {
  std::string path;
  auto* o = PointerTarget(command, path);
  if (!o) return Fail("no active object at " + path);
  auto touch = TouchAt(*o);
  if (!touch) return Fail(path + " has no rectangle on the screen");
  if (touch->reach == Touch::Reach::Nothing) return Fail("nothing at the centre of " + path + " takes a press");
  if (touch->reach == Touch::Reach::Covered) return Covered(*o, *touch);
  const Vec2 move{command.value("dx", 0.0f), command.value("dy", 0.0f)};
  const double seconds = command.value("seconds", 0.25);
  const int frames = std::max(1, static_cast<int>(std::ceil(seconds / Time::VirtualFrame - 1e-9)));
  // Pressed for exactly the given time: the release comes with the last step.
  Input::PointerDown(touch->at);
  StepFrames(1);
  for (int i = 1; i <= frames; ++i) {
    const float done = static_cast<float>(i) / static_cast<float>(frames);
    const Vec2 p = touch->at + move * done;
    Input::PointerMove(p);
    if (i == frames) Input::PointerUp(p);
    StepFrames(1);
  }
  return Ok();
}

// The wheel over the object's centre: x and y notches (y > 0 turned away from
// the user, towards the top), spread evenly over `steps` events one frame
// apart, as a touchpad sends a scroll in fractions.
Json Wheel(const Json& command) {
  std::string path;
  auto* o = PointerTarget(command, path);
  if (!o) return Fail("no active object at " + path);
  auto touch = TouchAt(*o);
  if (!touch) return Fail(path + " has no rectangle on the screen");
  if (touch->reach == Touch::Reach::Nothing) return Fail("nothing at the centre of " + path + " takes the pointer");
  if (touch->reach == Touch::Reach::Covered) return Covered(*o, *touch);
  const Vec2 notches{command.value("x", 0.0f), command.value("y", 0.0f)};
  const int steps = command.value("steps", 1);
  if (steps < 1) return Fail("steps must be at least 1");
  for (int i = 0; i < steps; ++i) {
    Input::Scroll(touch->at, notches * (1.0f / static_cast<float>(steps)));
    StepFrames(1);
  }
  return Ok();
}

InputField* InputFieldAt(GameObject* o) {
  if (auto* f = o->GetComponentInParent<InputField>()) return f;
  return o->GetComponentInChildren<InputField>();
}

Json Type(const Json& command) {
  const auto path = command.at("path").get<std::string>();
  auto* o = SceneManager::Find(path);
  if (!o || !o->ActiveInHierarchy()) return Fail("no active object at " + path);
  InputField* field = InputFieldAt(o);
  if (!field) return Fail("no input field at " + path);
  if (!field->isFocused()) {
    auto touch = TouchAt(*field->gameObject());
    if (touch && touch->reach == Touch::Reach::Covered) return Covered(*field->gameObject(), *touch);
    if (touch && touch->reach == Touch::Reach::Object) {
      PressAndRelease(touch->at);
    } else {
      // Nothing of the field's own takes a press: focus it as a tap on it would.
      field->ActivateInputField();
      StepFrames(1);
    }
  }
  if (!field->isFocused()) return Fail("the input field at " + path + " does not take the focus");
  if (field->readOnly) return Fail("the input field at " + path + " is not editable");
  Input::TextEntered(command.at("text").get<std::string>());
  if (command.value("submit", false)) Input::KeyEnter();
  StepFrames(1);
  return Ok();
}

}  // namespace

void AutomationDriver::AddTreeHook(TreeHook hook) { TreeHooks().push_back(std::move(hook)); }

void AutomationDriver::RegisterCall(const std::string& name, Call call) { calls[name] = std::move(call); }

void AutomationDriver::RegisterCommand(const std::string& name, Call command) { commands[name] = std::move(command); }

void AutomationDriver::RunFrames(int n) {
  for (int i = 0; i < n && !Engine::Instance().QuitRequested(); ++i) {
    RunFrame();
    // A paused application's transfers wait for it, as they get no frames either.
    if (!paused) IdleBetweenFrames();
  }
}

void AutomationDriver::RunFrame() {
  if (!paused) {
    const auto start = std::chrono::steady_clock::now();
    Engine::Instance().Frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++timedFrames;
    totalFrameMs += ms;
    longestFrameMs = std::max(longestFrameMs, ms);
    return;
  }
  Time::BeginFrame();
  if (backgroundStep) backgroundStep(Time::deltaTime());
}

// Frames in virtual time take what their work takes: this reports it, for
// benchmarks of a whole process. With "draw", every frame is also drawn
// offscreen as the window would show it, so the drawing is in the figure.
Json AutomationDriver::FrameTimes(const Json& command) {
  Json answer = Ok();
  answer["frames"] = timedFrames;
  answer["longestMs"] = longestFrameMs;
  answer["totalMs"] = totalFrameMs;
  timedFrames = 0;
  longestFrameMs = totalFrameMs = 0;
  if (command.contains("draw")) {
    std::function<void()> draw;
    if (command["draw"].get<bool>()) draw = [] { HeadlessHost::Shared().renderer().Render(); };
    Engine::Instance().onRender = std::move(draw);
  }
  return answer;
}

namespace {

// The camera is looked up once per tree: a field holds thousands of world objects.
Json TreeNode(const GameObject& object, const Camera* camera) {
  Json node;
  node["name"] = object.Name();
  node["active"] = object.ActiveInHierarchy();
  Json components = Json::array();
  for (const auto& c : object.Components()) components.push_back(c->TypeName());
  node["components"] = components;
  if (auto* t = object.GetComponent<Text>()) node["text"] = t->text;
  if (auto* image = object.GetComponent<Image>(); image && !image->source.empty()) node["picture"] = image->source;
  if (object.GetComponent<CanvasGroup>()) node["opacity"] = CanvasGroup::EffectiveAlpha(&object);
  if (auto* sprite = object.GetComponent<SpriteRenderer>()) {
    node["color"] = {sprite->color.r, sprite->color.g, sprite->color.b, sprite->color.a};
  }
  if (!object.rect) {
    const auto& t = object.transform;
    node["position"] = {t.position.x, t.position.y, t.position.z};
    node["scale"] = {t.scale.x, t.scale.y, t.scale.z};
    if (camera) {
      const auto touch = WorldTouchAt(*camera, object);
      node["tappable"] = touch && !touch->control;
    }
  }
  for (const auto& hook : TreeHooks()) hook(object, node);
  if (object.rect) {
    const auto& r = *object.rect;
    node["rect"] = {{"anchorMin", {r.anchorMin.x, r.anchorMin.y}},
                    {"anchorMax", {r.anchorMax.x, r.anchorMax.y}},
                    {"pivot", {r.pivot.x, r.pivot.y}},
                    {"offsetMin", {r.offsetMin.x, r.offsetMin.y}},
                    {"offsetMax", {r.offsetMax.x, r.offsetMax.y}}};
  }
  Json children = Json::array();
  for (const auto& c : object.Children()) {
    if (c->ActiveSelf()) children.push_back(TreeNode(*c, camera));
  }
  node["children"] = children;
  return node;
}

}  // namespace

Json AutomationDriver::Tree(const GameObject& object) { return TreeNode(object, Camera::Main()); }

bool AutomationDriver::ConditionHolds(const Json& c) {
  if (c.contains("scene")) {
    auto* scene = SceneManager::ActiveScene();
    return scene && scene->Name() == c["scene"].get<std::string>() && !SceneManager::LoadPending();
  }
  if (c.contains("object")) {
    auto* o = SceneManager::Find(c["object"].get<std::string>());
    return o && o->ActiveInHierarchy();
  }
  if (c.contains("gone")) {
    auto* o = SceneManager::Find(c["gone"].get<std::string>());
    return !o || !o->ActiveInHierarchy() || o->IsDestroyed();
  }
  if (c.contains("text")) {
    const auto needle = c["text"].get<std::string>();
    for (Scene* scene : SceneManager::LoadedScenes()) {
      for (const auto& r : scene->Roots()) {
        if (AnyActiveText(*r, needle)) return true;
      }
    }
    return false;
  }
  if (c.contains("log")) return Log::Contains(c["log"].get<std::string>());
  throw Error("unknown wait condition " + c.dump());
}

Json AutomationDriver::Wait(const Json& command) {
  const Json& until = command.at("until");
  const double timeout = command.value("timeout", 10.0);
  const auto start = std::chrono::steady_clock::now();
  auto& engine = Engine::Instance();
  const int savedWait = engine.networkWaitMs;
  engine.networkWaitMs = 2;
  Json answer = Fail("timed out waiting for " + until.dump());
  while (true) {
    if (ConditionHolds(until)) {
      answer = Ok();
      break;
    }
    if (engine.QuitRequested()) {
      answer = Fail("the application quit while waiting for " + until.dump());
      break;
    }
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > timeout) break;
    RunFrame();
  }
  engine.networkWaitMs = savedWait;
  answer["frame"] = Time::frameCount();
  return answer;
}

Json AutomationDriver::Tap(const Json& command) {
  Button* button = nullptr;
  GameObject* target = nullptr;
  if (command.contains("name")) {
    const auto name = command["name"].get<std::string>();
    auto* o = FindActiveByName(name);
    if (!o) return Fail("no active object named " + name);
    if (!Layout::CanvasOf(*o) && !ButtonOf(o)) return TapWorldObject(*o);
    target = o;
    GameObject* handler = EventSystem::GetEventHandler<IPointerClickHandler>(o);
    button = handler ? handler->GetComponent<Button>() : ButtonOf(o);
  } else if (command.contains("path")) {
    auto* o = SceneManager::Find(command["path"].get<std::string>());
    if (!o || !o->ActiveInHierarchy()) return Fail("no active object at " + command["path"].get<std::string>());
    // Off every canvas and no button of its own: a world object, touched where it is seen.
    if (!Layout::CanvasOf(*o) && !ButtonOf(o)) return TapWorldObject(*o);
    target = o;
    // The button that the press would click, unless another widget takes the click first.
    GameObject* handler = EventSystem::GetEventHandler<IPointerClickHandler>(o);
    button = handler ? handler->GetComponent<Button>() : ButtonOf(o);
  } else if (command.contains("text")) {
    const auto text = command["text"].get<std::string>();
    for (bool exact : {true, false}) {
      for (Scene* scene : SceneManager::LoadedScenes()) {
        for (const auto& r : scene->Roots()) {
          if (!button) button = FindButtonByText(*r, text, exact);
        }
      }
    }
    if (!button) return Fail("no clickable text \"" + text + "\"");
    target = button->gameObject();
  } else {
    return Fail("tap needs a path or a text");
  }
  auto touch = TouchAt(*target);
  if (touch && touch->reach == Touch::Reach::Covered) return Covered(*target, *touch);
  const bool pressable =
      touch && (touch->reach == Touch::Reach::Object || (!button && touch->reach != Touch::Reach::Nothing));
  if (!pressable) {
    // No part of it on the screen takes a press: click the button as a completed press would.
    if (!button) return Fail("nothing to tap there");
    RunFrames(1);
    if (!button->Click()) return Fail("the button is not interactable");
    RunFrames(1);
    return Ok();
  }
  // A touch is pressed in one frame and released (clicks) in the next.
  Input::PointerDown(touch->at);
  RunFrames(1);
  const bool refused = button && !button->CanClick();
  Input::PointerUp(touch->at);
  RunFrames(1);
  if (refused) return Fail("the button is not interactable");
  return Ok();
}

Json AutomationDriver::Execute(const Json& command) {
  try {
    const auto cmd = command.at("cmd").get<std::string>();
    if (cmd == "frames") {
      RunFrames(command.value("n", 1));
      return Ok();
    }
    if (cmd == "advance") {
      const double seconds = command.at("seconds").get<double>();
      RunFrames(static_cast<int>(std::ceil(seconds / Time::VirtualFrame - 1e-9)));
      return Ok();
    }
    if (cmd == "wait") return Wait(command);
    if (cmd == "tap") return Tap(command);
    if (cmd == "key") {
      if (command.value("key", "") != "back") return Fail("unknown key");
      Input::PressBack();
      RunFrames(1);
      return Ok();
    }
    if (cmd == "app") {
      const auto event = command.at("event").get<std::string>();
      auto& engine = Engine::Instance();
      if (event == "pause" || event == "resume") {
        paused = event == "pause";
        engine.SendApplicationPause(paused);
      } else if (event == "focus-lost") {
        engine.SendApplicationFocus(false);
      } else if (event == "focus-gained") {
        engine.SendApplicationFocus(true);
      } else {
        return Fail("unknown application event " + event);
      }
      return Ok();
    }
    if (cmd == "clock") {
      if (!WallClock::SetLocal(command.at("local").get<std::string>())) return Fail("bad local time");
      return Ok();
    }
    if (cmd == "call") {
      const auto name = command.at("name").get<std::string>();
      auto it = calls.find(name);
      if (it == calls.end()) return Fail("unknown call " + name);
      Json answer = it->second(command);
      if (!answer.is_object()) answer = Json{{"result", answer}};
      answer["ok"] = true;
      return answer;
    }
    if (cmd == "tree") {
      Json roots = Json::array();
      if (command.contains("path")) {
        auto* o = SceneManager::Find(command["path"].get<std::string>());
        if (!o) return Fail("no object at " + command["path"].get<std::string>());
        roots.push_back(Tree(*o));
      } else {
        for (Scene* scene : SceneManager::LoadedScenes()) {
          for (const auto& r : scene->Roots()) {
            if (r->ActiveSelf()) roots.push_back(Tree(*r));
          }
        }
      }
      Json answer = Ok();
      answer["scene"] = SceneManager::ActiveScene() ? SceneManager::ActiveScene()->Name() : "";
      answer["tree"] = roots;
      return answer;
    }
    if (cmd == "prefs") {
      Json prefs = Json::object();
      for (const auto& [key, value] : KeyValueStore::Instance().All()) {
        if (auto* i = std::get_if<std::int64_t>(&value)) {
          prefs[key] = *i;
        } else {
          prefs[key] = std::get<std::string>(value);
        }
      }
      Json answer = Ok();
      answer["prefs"] = prefs;
      return answer;
    }
    if (cmd == "log") {
      Json answer = Ok();
      answer["lines"] = Log::TakeRecent();
      return answer;
    }
    if (cmd == "screenshot") {
      const auto file = command.at("file").get<std::string>();
      HeadlessHost::Shared().Screenshot(file);
      Json answer = Ok();
      answer["file"] = file;
      answer["width"] = Screen::width();
      answer["height"] = Screen::height();
      return answer;
    }
    if (cmd == "frameTimes") return FrameTimes(command);
    if (cmd == "window") return Window(command);
    if (cmd == "redraw-check") return RedrawCheck(command);
    if (cmd == "drag") return Drag(command);
    if (cmd == "scroll") return Wheel(command);
    if (cmd == "type") return Type(command);
    if (cmd == "quit") {
      quit = true;
      return Ok();
    }
    if (auto it = commands.find(cmd); it != commands.end()) {
      Json answer = it->second(command);
      if (!answer.is_object()) answer = Json{{"result", answer}};
      answer["ok"] = true;
      return answer;
    }
    return Fail("unknown command " + cmd);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

AutomationDriver::AutomationDriver() = default;
AutomationDriver::~AutomationDriver() = default;

namespace {

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

// The screen reached in virtual time, shown in a real window for a while: what
// the process costs there, threads included, is what a user's machine pays.
Json AutomationDriver::Window(const Json& command) {
  const double seconds = command.value("seconds", 1.0);
  if (!(seconds >= 0)) return Fail("seconds must not be negative");
  if (!windowHost) {
    auto window = std::make_unique<WindowHost>();
    window->Open(command.value("title", "Orvessa"));
    windowHost = std::move(window);
  }
  const long frames = Time::frameCount();
  const long shown = windowHost->FramesShown();
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuSeconds();
  Time::SetMode(Time::Mode::Real);
  const bool running = windowHost->RunFor(seconds);
  const double cpu = ProcessCpuSeconds() - cpuStart;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  // Back to the driver's own virtual time: the next commands step frames again.
  Time::SetMode(Time::Mode::Virtual);
  Json answer = Ok();
  answer["frames"] = Time::frameCount() - frames;
  answer["shown"] = windowHost->FramesShown() - shown;
  answer["seconds"] = wall;
  answer["cpu"] = wall > 0 ? cpu / wall : 0.0;
  if (!running) quit = true;
  return answer;
}

// Frames drawn both ways, repainting only what changed and whole: a change
// the repaint missed would show as a frame that differs.
Json AutomationDriver::RedrawCheck(const Json& command) {
  const int frames = command.value("frames", 60);
  CairoRenderer repainting, whole;
  whole.SetIncremental(false);
  int repainted = 0, partial = 0;
  for (int i = 0; i < frames && !Engine::Instance().QuitRequested(); ++i) {
    RunFrame();
    const Bitmap& a = repainting.Render();
    const Bitmap& b = whole.Render();
    if (a.width != b.width || a.height != b.height) return Fail("frame " + std::to_string(i) + " has another size");
    if (a.pixels != b.pixels) {
      int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          if (a.At(x, y) == b.At(x, y)) continue;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
      }
      std::string repainted;
      for (const Rect& r : repainting.Damage()) {
        repainted += " (" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " +
                     std::to_string(int(r.width)) + "x" + std::to_string(int(r.height)) + ")";
      }
      return Fail("frame " + std::to_string(i) + " differs from the whole redraw in " + std::to_string(x0) + "," +
                  std::to_string(y0) + " to " + std::to_string(x1) + "," + std::to_string(y1) +
                  "; repainted:" + (repainted.empty() ? " nothing" : repainted));
    }
    const auto& damage = repainting.Damage();
    if (damage.empty()) continue;
    ++repainted;
    float area = 0;
    for (const Rect& r : damage) area += r.width * r.height;
    if (i > 0 && area < float(a.width) * float(a.height)) ++partial;
  }
  Json answer = Ok();
  answer["frames"] = frames;
  answer["repainted"] = repainted;
  answer["partial"] = partial;
  return answer;
}

int AutomationDriver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quit && !Engine::Instance().QuitRequested() && std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    Json answer;
    try {
      answer = Execute(Json::parse(line));
    } catch (const std::exception& e) {
      answer = Fail(std::string("bad command: ") + e.what());
    }
    out << answer.dump() << std::endl;
  }
  return Engine::Instance().ExitCode();
}

}  // namespace engine
