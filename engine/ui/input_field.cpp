#include "engine/ui/input_field.h"

#include "engine/core/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::size_t CodePoints(const std::string& s) {
  std::size_t n = 0;
  for (char c : s) n += IsContinuation(c) ? 0 : 1;
  return n;
}

// The byte length of the first `count` code points.
std::size_t PrefixBytes(const std::string& s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < s.size(); ++i) {
    if (!IsContinuation(s[i]) && seen++ == count) break;
  }
  return i;
}

void PopCodePoint(std::string& s) {
  while (!s.empty() && IsContinuation(s.back())) s.pop_back();
  if (!s.empty()) s.pop_back();
}

}  // namespace

void InputField::Set(std::string text, bool notify) {
  if (characterLimit > 0 && CodePoints(text) > static_cast<std::size_t>(characterLimit)) {
    text.resize(PrefixBytes(text, static_cast<std::size_t>(characterLimit)));
  }
  if (text == currentText) return;
  currentText = std::move(text);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(currentText);
}

void InputField::UpdateLabel() {
  if (textComponent) textComponent->text = currentText;
  if (placeholder) placeholder->SetActive(currentText.empty());
}

void InputField::OnEnable() { UpdateLabel(); }

void InputField::OnDisable() {
  // Torn down with its screen: nobody is left to hear that the edit ended.
  Deactivate(!gameObject()->IsDestroyed());
  Selectable::OnDisable();
}

void InputField::ActivateInputField() {
  if (focused || !IsActiveAndEnabled() || !IsInteractable()) return;
  focused = true;
  Input::SetWantsTextInput(!readOnly);
  // Typing reaches the selected object only.
  if (!IsSelected()) Select();
}

void InputField::DeactivateInputField() { Deactivate(true); }

void InputField::Deactivate(bool notify) {
  if (!focused) return;
  focused = false;
  Input::SetWantsTextInput(false);
  if (notify) onEndEdit.Invoke(currentText);
}

// A press on the field after an edit ended there starts a new one, though it stayed selected.
void InputField::OnPointerDown(PointerEventData& data) {
  Selectable::OnPointerDown(data);
  ActivateInputField();
}

void InputField::OnSelect() { ActivateInputField(); }

void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::Insert(const std::string& typed) {
  std::string kept;
  for (char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      if (lineType == LineType::MultiLineNewline) kept += '\n';
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) continue;
    kept += c;
  }
  if (characterLimit > 0) {
    const std::size_t used = CodePoints(currentText);
    const auto limit = static_cast<std::size_t>(characterLimit);
    if (used >= limit) return;
    kept.resize(PrefixBytes(kept, limit - used));
  }
  if (!kept.empty()) Set(currentText + kept, true);
}

void InputField::OnUpdateSelected() {
  if (!focused) return;
  for (const auto& edit : Input::TextEdits()) {
    if (!focused) break;
    if (edit.kind == TextEdit::Kind::Enter && lineType == LineType::SingleLine) {
      // Ending the edit gives the focus up as well, so the next press starts a new one.
      EventSystem::Instance().SetSelectedGameObject(nullptr);
      DeactivateInputField();
      break;
    }
    if (readOnly) continue;
    switch (edit.kind) {
      case TextEdit::Kind::Insert: Insert(edit.text); break;
      case TextEdit::Kind::Enter: Insert("\n"); break;
      case TextEdit::Kind::Backspace: {
        std::string shorter = currentText;
        PopCodePoint(shorter);
        Set(std::move(shorter), true);
        break;
      }
    }
  }
}

}  // namespace engine
