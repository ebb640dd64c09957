#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "engine/core/input.h"
#include "engine/core/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "frame_loop_test.h"

namespace engine::test {

// Notes every pointer event it receives as "<Event> <name>".
class PointerProbe : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  PointerProbe(std::string name, Journal* journal) : name(std::move(name)), journal_(journal) {}
  std::string name;
  PointerEventData last;
  // Frame time of the latest event of each kind.
  std::map<std::string, double> at;

  void OnPointerDown(PointerEventData& d) override { Note("Down", d); }
  void OnPointerUp(PointerEventData& d) override { Note("Up", d); }
  void OnPointerClick(PointerEventData& d) override { Note("Click", d); }
  void OnInitializePotentialDrag(PointerEventData& d) override { Note("InitDrag", d); }
  void OnBeginDrag(PointerEventData& d) override { Note("BeginDrag", d); }
  void OnDrag(PointerEventData& d) override { Note("Drag", d); }
  void OnEndDrag(PointerEventData& d) override { Note("EndDrag", d); }

 private:
  void Note(const std::string& event, PointerEventData& d) {
    last = d;
    at[event] = Time::time();
    journal_->push_back(event + " " + name);
  }
  Journal* journal_;
};

// Screen elements on a canvas the size of its reference resolution, so one
// canvas unit is one screen pixel (y flipped), driven by real pointer input
// through the frame loop.
class UiTest : public FrameLoopTest {
 protected:
  static constexpr float W = 460;
  static constexpr float H = 959;

  void SetUp() override {
    FrameLoopTest::SetUp();
    Screen::Set(static_cast<int>(W), static_cast<int>(H), 160);
    EventSystem::Instance().Reset();
  }
  void TearDown() override {
    Input::EndFrame();
    FrameLoopTest::TearDown();
  }

  // Loads a scene with a root canvas, built by the function, and starts it.
  GameObject* LoadCanvas(std::function<void(GameObject* canvas)> build) {
    Load([build](Scene& scene) {
      auto root = GameObject::Create("Canvas");
      root->rect = RectTransform::Stretch();
      root->AddComponent<Canvas>();
      build(root.get());
      scene.AddRoot(std::move(root));
    });
    Frames(1);
    return SceneManager::Find("Canvas");
  }

  // A rectangle from its parent's top left corner, y down: left, top, width,
  // height (screen pixels for a child of the canvas).
  static RectTransform Box(float x, float y, float w, float h) {
    return RectTransform{{0, 1}, {0, 1}, {0.5f, 0.5f}, {x, -y - h}, {x + w, -y}};
  }
  static GameObject* AddImage(GameObject* parent, const std::string& name, RectTransform rect) {
    GameObject* o = parent->AddChild(name);
    o->rect = rect;
    o->AddComponent<Image>();
    return o;
  }
  PointerProbe* Probe(GameObject* o, std::string name) {
    return o->AddComponent<PointerProbe>(std::move(name), &journal);
  }

  static Vec2 Centre(const GameObject* o) {
    const Rect r = Layout::ScreenRectOf(*o);
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  static std::string TopAt(Vec2 p) {
    auto hits = EventSystem::RaycastAll(p);
    return hits.empty() ? "" : hits.front()->Name();
  }

  static void Press(Vec2 p) {
    Input::PointerDown(p);
    Frames(1);
  }
  static void MoveTo(Vec2 p) {
    Input::PointerMove(p);
    Frames(1);
  }
  static void Release(Vec2 p) {
    Input::PointerUp(p);
    Frames(1);
  }
  static void Tap(Vec2 p) {
    Press(p);
    Release(p);
  }
  // Pressed for `frames` frames, moving evenly, released with the last step.
  static void DragBy(Vec2 from, Vec2 by, int frames) {
    Press(from);
    for (int i = 1; i <= frames; ++i) {
      const Vec2 p = from + by * (static_cast<float>(i) / static_cast<float>(frames));
      Input::PointerMove(p);
      if (i == frames) Input::PointerUp(p);
      Frames(1);
    }
  }
};

}  // namespace engine::test
