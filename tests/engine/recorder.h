#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace engine::test {

using Journal = std::vector<std::string>;

// Notes every lifecycle call as "<Event> <name>" in a shared journal, then runs
// the action a test attached to that event (an action must not replace itself).
class Recorder : public Component {
 public:
  Recorder(std::string name, Journal* journal) : name(std::move(name)), journal_(journal) {}

  std::string name;
  std::map<std::string, std::function<void()>, std::less<>> on;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnApplicationPause(bool paused) override {
    Note(paused ? "OnApplicationPause(true)" : "OnApplicationPause(false)");
  }
  void OnApplicationFocus(bool focused) override {
    Note(focused ? "OnApplicationFocus(true)" : "OnApplicationFocus(false)");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(std::string_view event) {
    journal_->push_back(std::string(event) + " " + name);
    if (auto it = on.find(event); it != on.end()) it->second();
  }

  Journal* journal_;
};

// The lines whose first word is one of the events, in order.
inline Journal Only(const Journal& journal, std::initializer_list<std::string_view> events) {
  Journal out;
  for (const auto& line : journal) {
    const std::string_view first = std::string_view(line).substr(0, line.find(' '));
    if (std::find(events.begin(), events.end(), first) != events.end()) out.push_back(line);
  }
  return out;
}

// The lines of the recorder of that name, in order.
inline Journal Of(const Journal& journal, std::string_view name) {
  Journal out;
  const std::string suffix = " " + std::string(name);
  for (const auto& line : journal) {
    if (line.ends_with(suffix)) out.push_back(line);
  }
  return out;
}

// How often the line occurs.
inline long Count(const Journal& journal, std::string_view line) {
  return static_cast<long>(std::count(journal.begin(), journal.end(), line));
}

}  // namespace engine::test
