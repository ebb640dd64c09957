#include "engine/driver/automation_driver.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/error.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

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

}  // namespace

void AutomationDriver::RegisterCall(const std::string& name, Call call) { calls_[name] = std::move(call); }

void AutomationDriver::RunFrames(int n) {
  for (int i = 0; i < n && !Engine::Instance().QuitRequested(); ++i) Engine::Instance().Frame();
}

Json AutomationDriver::Tree(const GameObject& object) {
  Json node;
  node["name"] = object.Name();
  node["active"] = object.ActiveInHierarchy();
  Json components = Json::array();
  for (const auto& c : object.Components()) components.push_back(c->TypeName());
  node["components"] = components;
  if (auto* t = object.GetComponent<Text>()) node["text"] = t->text;
  if (object.GetComponent<CanvasGroup>()) node["opacity"] = CanvasGroup::EffectiveAlpha(&object);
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
    if (c->ActiveSelf()) children.push_back(Tree(*c));
  }
  node["children"] = children;
  return node;
}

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
    engine.Frame();
  }
  engine.networkWaitMs = savedWait;
  answer["frame"] = Time::frameCount();
  return answer;
}

Json AutomationDriver::Tap(const Json& command) {
  Button* button = nullptr;
  if (command.contains("path")) {
    auto* o = SceneManager::Find(command["path"].get<std::string>());
    if (!o || !o->ActiveInHierarchy()) return Fail("no active object at " + command["path"].get<std::string>());
    button = ButtonOf(o);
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
  } else {
    return Fail("tap needs a path or a text");
  }
  if (!button) return Fail("nothing to tap there");
  // A touch is pressed in one frame and released (clicks) in the next.
  RunFrames(1);
  if (!button->Click()) return Fail("the button is not interactable");
  RunFrames(1);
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
      if (event == "pause") engine.SendApplicationPause(true);
      else if (event == "resume") engine.SendApplicationPause(false);
      else if (event == "focus-lost") engine.SendApplicationFocus(false);
      else if (event == "focus-gained") engine.SendApplicationFocus(true);
      else return Fail("unknown application event " + event);
      return Ok();
    }
    if (cmd == "clock") {
      if (!WallClock::SetLocal(command.at("local").get<std::string>())) return Fail("bad local time");
      return Ok();
    }
    if (cmd == "call") {
      const auto name = command.at("name").get<std::string>();
      auto it = calls_.find(name);
      if (it == calls_.end()) return Fail("unknown call " + name);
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
    if (cmd == "screenshot") return Fail("no renderer in this build");
    if (cmd == "drag" || cmd == "type") return Fail(cmd + " needs a widget that this screen does not have");
    if (cmd == "quit") {
      quit_ = true;
      return Ok();
    }
    return Fail("unknown command " + cmd);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

int AutomationDriver::Run(std::istream& in, std::ostream& out) {
  std::string line;
  while (!quit_ && !Engine::Instance().QuitRequested() && std::getline(in, line)) {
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
