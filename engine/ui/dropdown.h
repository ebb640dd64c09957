#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Image;
class Text;

// A choice among options. A click opens the list of options over the whole
// canvas (a transparent blocker behind it closes it when pressed); choosing a
// row sets the value and closes the list. The list scrolls when the options
// do not fit in listMaxHeight.
class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    // A picture shown with the option, for the caption image; may be empty.
    std::string image;
  };

  std::vector<OptionData> options;
  Text* captionText = nullptr;
  Image* captionImage = nullptr;
  Event<int> onValueChanged;

  // One row of the list: its first Text shows the option; a Toggle on it (one
  // is added when missing) is on for the chosen row. Empty: a plain row.
  ObjectTemplate itemTemplate;
  float itemHeight = 48;
  float listMaxHeight = 240;
  Color listColor = Color::Rgb(24, 30, 58);
  Color itemTextColor{1, 1, 1, 1};

  int value() const { return selectedIndex; }
  void SetValue(int value) { Set(value, true); }
  void SetValueWithoutNotify(int value) { Set(value, false); }
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const;
  // The open list, or none.
  GameObject* List() const;

  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(int value, bool notify);
  std::unique_ptr<GameObject> BuildItem(int index) const;

  int selectedIndex = 0;
  GameObject* blockerObject = nullptr;
  GameObject* listObject = nullptr;
  // Cleared when the list is torn down by anyone, so it is never touched after.
  std::shared_ptr<bool> listAlive;
};

}  // namespace engine
