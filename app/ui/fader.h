#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/ui/canvas_group.h"

namespace app {

// Fades one screen object in and out through its opacity group, over half a
// second each way, and fades it out on the back key. The object's opacity
// group is added when the scene did not give it one.
class Fader : public engine::Component {
 public:
  static constexpr double FadeDuration = 0.5;

  std::function<void()> OnFadeInFinished = [] {};
  std::function<void()> OnFadeOutStarted = [] {};
  std::function<void()> OnFadeOutFinished = [] {};
  // Set when a fader closed on this frame's back press, so the back handling
  // above the faders (LeaveGame) skips that press once.
  static inline bool backKeyHandled = false;
  bool handleEscapeClick = true;
  // What the back key does when it closes this object; none: FadeOut(false). A panel closes as
  // HidePanel does, so one not yet seen is not left alive and transparent.
  std::function<void()> OnBackKey;

  void FadeIn();
  void FadeOut(bool preventDisabling = false);
  // Hidden at once; preventDisabling is accepted for symmetry and ignored.
  void HideForce(bool preventDisabling = false);
  void ShowForce();
  void MakeActive();
  void Toggle();
  void FadeOutThenFadeIn();

  engine::CanvasGroup* uiElement() { return Group(); }

 protected:
  void Start() override;
  void Update() override;
  // It polls for the back key alone.
  bool AtRest() const override { return true; }

 private:
  engine::CanvasGroup* Group();
  void StopCurrentFade();
  void Finish(float start, float end, bool preventDisabling);
  engine::Routine FadeCanvasGroup(engine::CanvasGroup* group, float start, float end, double lerpTime,
                                  bool preventDisabling);

  engine::CanvasGroup* canvasGroup = nullptr;
  engine::RoutineRef currentFade;
};

}  // namespace app
