#pragma once

#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/core/static_event.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace app {

// One own phrase, on the page (no category) or in a category panel: text,
// on/off switch, edit and remove.
class MyPhrasesPhrase : public engine::Component {
 public:
  static constexpr float Height = 72;
  static inline engine::Event<MyPhraseItem> OnPhraseEdit;
  static inline engine::Event<MyPhraseItem> OnPhraseActiveChange;

  engine::Toggle* ActiveSwitcher = nullptr;
  engine::Button* RemoveButton = nullptr;
  engine::Button* EditButton = nullptr;
  engine::Text* Phrase = nullptr;
  MyPhraseItem currentPhraseItem;
  bool isInstantiatedInCategory = false;

  void SetPhrase(const MyPhraseItem& item, bool isInCategory);

  static engine::ObjectTemplate Template();

 protected:
  void Awake() override;

 private:
  void HandlePhraseChanged(const MyPhraseItem& changed);
  void Redraw();
};

}  // namespace app
