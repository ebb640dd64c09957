#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace app {

// The sign-in button of any screen: "Sign in" while signed out, which opens the sign-in panel;
// "Sign out" while signed in, which signs out and starts again at the start scene.
class AuthButton : public engine::Component {
 public:
  engine::Text* LoginText = nullptr;
  engine::Text* LogoutText = nullptr;

  // The current record belongs to a signed-in user.
  static bool isLoggedIn();

  // A button with both labels, wired to this component, under parent.
  static AuthButton* Add(engine::GameObject* parent, const std::string& name, engine::RectTransform rect);

  // What a tap does.
  void OnClick();

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  void ShowLabels(bool loggedIn);

  bool subscribed = false;
};

}  // namespace app
