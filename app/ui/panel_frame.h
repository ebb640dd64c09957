#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/ui/fader.h"
#include "app/ui/fader_panel.h"
#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace app {

// Builds the frames every panel template shares, in the one look of the
// theme: a dialog card over a dimmed backdrop, a full-screen sheet, or a page.
class PanelFrame {
 public:
  enum class Kind { Dialog, Sheet, Page };

  // A panel of component T: opacity group, fader, T, the frame with its title,
  // and for dialogs and sheets a close button that hides the panel.
  template <class T>
  static std::unique_ptr<engine::GameObject> Build(std::string name, Kind kind, const std::string& title) {
    auto root = Frame(std::move(name), kind, title);
    auto* panel = root->AddComponent<T>();
    if (auto* close = CloseButton(*root)) close->AddListener([panel] { panel->HidePanel(); });
    return root;
  }

  // The frame alone, with opacity group and fader but no panel component.
  static std::unique_ptr<engine::GameObject> Frame(std::string name, Kind kind, const std::string& title);
  // Where a panel's own content goes: the card of a dialog, the body of a sheet or page.
  static engine::GameObject* Content(const engine::GameObject& panel);
  static engine::Text* Title(const engine::GameObject& panel);
  // A frame's title set after the frame was built, sized to keep to one line of its band as the
  // frame's own title is.
  static void SetTitle(engine::Text* title, const std::string& text);
  static engine::Button* CloseButton(const engine::GameObject& panel);
  // Sizes a text to keep inside an area of the given size: on one line when type smaller by at most
  // oneLineShrink does it, else wrapped and made smaller until every line fits (never below MinFitSize).
  static constexpr float MinFitSize = 12;
  static void FitText(engine::Text* text, engine::Vec2 area, float oneLineShrink = 1.0f / 7);

  static engine::Text* AddText(engine::GameObject* parent, const std::string& name, const std::string& text,
                               engine::RectTransform rect, float size, engine::Color color);
  // A rounded button with a centred label, fitted inside it.
  static constexpr float ButtonLabelInset = 12;
  static engine::Button* AddButton(engine::GameObject* parent, const std::string& name, const std::string& label,
                                   engine::RectTransform rect, bool primary = true);
  static engine::Image* AddImage(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                 engine::Color color, float cornerRadius = 0);
  // A thin accent slider: track, fill and a round handle of the given radius. Range is left to the caller.
  static engine::Slider* AddSlider(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                                   float handleRadius);
  // An on/off switch in rect: a two-position slider that a press flips (the track is named name).
  static constexpr float SwitchWidth = 56;
  static constexpr float SwitchHeight = 30;
  static engine::Slider* AddSwitch(engine::GameObject* parent, const std::string& name, engine::RectTransform rect);
  // A vertically scrolled list: a clipped, see-through viewport over rect and, named contentName, the content
  // anchored to its top for the caller to fill and size. The viewport is the scroll's game object.
  static engine::ScrollRect* AddVerticalScroll(engine::GameObject* parent, const std::string& name,
                                               engine::RectTransform rect, const std::string& contentName);
  // A decorative shape centred at a point, turned by degrees; taps pass through it.
  static engine::Image* AddShape(engine::GameObject* parent, const std::string& name, engine::Vec2 size,
                                 engine::Vec2 at, engine::Color color, float cornerRadius = 0, float rotation = 0);

  // The UI text of a key in the chosen language, or the fallback.
  static std::string Tr(std::string_view key, std::string_view fallback);
  // The text with "{0}" replaced by the value.
  static std::string FormatField(std::string_view text, std::string_view value);
};

}  // namespace app
