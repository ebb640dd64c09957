#pragma once

#include "app/ui/fader_panel.h"
#include "engine/core/object_template.h"
#include "engine/ui/scroll_rect.h"

namespace app {

// The background picture chooser the settings page opens: the built-in
// default and the registry's pictures as a grid of previews.
class BackgroundImagePanel : public FaderPanel {
 public:
  static constexpr int Columns = 3;
  static constexpr float Gap = 12;
  // Previews keep the shape of the upright screen.
  static constexpr float PreviewAspect = 0.48f;
  static constexpr float BottomRoom = 120;

  engine::ObjectTemplate ImageItem;
  engine::GameObject* ItemsContainer = nullptr;
  engine::ScrollRect* ScrollView = nullptr;

  static engine::ObjectTemplate Template();

 protected:
  void OnEnable() override;
  void LateUpdate() override;

 private:
  void BuildGrid();
};

}  // namespace app
