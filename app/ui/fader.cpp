#include "app/ui/fader.h"

#include <algorithm>

#include "engine/core/clock.h"
#include "engine/core/input.h"

namespace app {

engine::CanvasGroup* Fader::Group() {
  canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
  if (!canvasGroup) canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
  return canvasGroup;
}

void Fader::Start() { Group(); }

void Fader::Update() {
  if (handleEscapeClick && engine::Input::BackKeyUp()) {
    backKeyHandled = true;
    if (OnBackKey) {
      OnBackKey();
    } else {
      FadeOut(false);
    }
  }
}

void Fader::StopCurrentFade() {
  if (currentFade) StopRoutine(currentFade);
  currentFade = {};
}

void Fader::FadeIn() {
  if (gameObject()->ActiveSelf()) return;
  auto* group = Group();
  group->alpha = 0;
  gameObject()->SetActive(true);
  // Under an inactive parent no frame steps a fade: show it whole for when the parent appears.
  if (!gameObject()->ActiveInHierarchy() || !gameObject()->IsLive()) {
    group->alpha = 1;
    Finish(0, 1, false);
    return;
  }
  currentFade = StartRoutine(FadeCanvasGroup(group, group->alpha, 1, FadeDuration, false));
}

void Fader::FadeOut(bool preventDisabling) {
  if (!gameObject()->ActiveSelf()) return;
  StopCurrentFade();
  auto* group = Group();
  if (!gameObject()->ActiveInHierarchy() || !gameObject()->IsLive()) {
    const float start = group->alpha;
    OnFadeOutStarted();
    group->alpha = 0;
    Finish(start, 0, preventDisabling);
    return;
  }
  StartRoutine(FadeCanvasGroup(group, group->alpha, 0, FadeDuration, preventDisabling));
}

void Fader::HideForce(bool /*preventDisabling*/) {
  OnFadeOutStarted();
  StopCurrentFade();
  Group()->alpha = 0;
  gameObject()->SetActive(false);
  OnFadeOutFinished();
}

void Fader::ShowForce() {
  StopCurrentFade();
  Group()->alpha = 1;
  gameObject()->SetActive(true);
}

void Fader::MakeActive() {
  Group()->alpha = 1;
  gameObject()->SetActive(true);
}

void Fader::Toggle() {
  if (gameObject()->ActiveSelf()) {
    FadeOut(false);
  } else {
    FadeIn();
  }
}

void Fader::FadeOutThenFadeIn() {
  HideForce(false);
  FadeIn();
}

// The end of a fade: a fade-out from a visible state deactivates, a fade from
// opacity 0 never does.
void Fader::Finish(float start, float end, bool preventDisabling) {
  if (start > 0 && !preventDisabling) {
    OnFadeOutFinished();
    gameObject()->SetActive(false);
  }
  if (end == 1) OnFadeInFinished();
}

engine::Routine Fader::FadeCanvasGroup(engine::CanvasGroup* group, float start, float end, double lerpTime,
                                       bool preventDisabling) {
  if (end == 0) OnFadeOutStarted();
  const double t0 = engine::Time::time();
  while (true) {
    // Frame time is a sum of frame steps; its rounding must not cost the fade an extra frame.
    double f = (engine::Time::time() - t0) / lerpTime;
    if (f > 1 - 1e-9) f = 1;
    group->alpha = start + static_cast<float>(std::clamp(f, 0.0, 1.0)) * (end - start);
    if (f >= 1) break;
    co_await engine::EndOfFrame();
  }
  Finish(start, end, preventDisabling);
}

}  // namespace app
