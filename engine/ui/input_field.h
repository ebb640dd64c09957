#pragma once

#include <string>

#include "engine/core/static_event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Text;

// A one-line (or multi-line) text entry. A press focuses it; while focused it
// takes the typed text (appended at the end) and the backspace key, and asks
// the host for the system's text input. Enter ends a one-line edit; losing the
// focus ends any edit. The placeholder child is shown while the text is empty.
class InputField : public Selectable, public IUpdateSelectedHandler {
 public:
  enum class LineType { SingleLine, MultiLineNewline };

  Text* textComponent = nullptr;
  GameObject* placeholder = nullptr;
  // Not editable: it can take the focus but ignores typing.
  bool readOnly = false;
  // Longest text in characters (code points); 0 for no limit.
  int characterLimit = 0;
  LineType lineType = LineType::SingleLine;
  // Raised on every change of the text, typed or set.
  Event<const std::string&> onValueChanged;
  // Raised with the text when an edit ends.
  Event<const std::string&> onEndEdit;

  const std::string& text() const { return currentText; }
  void SetText(std::string text) { Set(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

  bool isFocused() const { return focused; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerDown(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnUpdateSelected() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(std::string text, bool notify);
  void Deactivate(bool notify);
  void Insert(const std::string& typed);
  void UpdateLabel();

  std::string currentText;
  bool focused = false;
};

}  // namespace engine
