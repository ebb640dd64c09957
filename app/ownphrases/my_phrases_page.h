#pragma once

#include <vector>

#include "app/content/content_records.h"
#include "app/state/app_user_settings.h"
#include "engine/core/component.h"
#include "engine/core/object_template.h"
#include "engine/ui/button.h"

namespace app {

class MyPhrasesEditPanel;

// The own-phrases page: the categories and the phrases without a category as
// rows, the placeholder while there is nothing, and the start of a listening
// of all active phrases. Lives with the main page.
class MyPhrasesPage : public engine::Component {
 public:
  static constexpr float RowGap = 10;
  static inline MyPhrasesPage* Instance = nullptr;

  engine::GameObject* PhasesListParent = nullptr;
  engine::ObjectTemplate PhraseTemplate;
  engine::ObjectTemplate PhrasesCategoryTemplate;
  std::vector<engine::GameObject*> placeholder;
  engine::GameObject* AvailablePhrasesPanel = nullptr;
  engine::Button* FindOutMoreButton = nullptr;
  std::optional<MyPhraseItem> currentEditingPhrase;

  void UpdatePlaceholder();
  MyPhrasesEditPanel* OpenPhraseEditPanel(const MyPhraseItem* phraseItem);
  void OpenCategoryPanel();
  void InstantiateCategory(const MyPhraseCategoryItem& category);
  static void InstantiatePhrase(const MyPhraseItem& phraseItem, const engine::ObjectTemplate& phraseTemplate,
                                engine::GameObject* parent, bool isInCategory);
  static void ShowVoicesSelector(bool withMyOwnVoice);
  static void HandleVoiceSelected(const Voice& voice);
  void ShowTutorial();

  // The page's content under parent.
  static MyPhrasesPage* Create(engine::GameObject* parent);

 protected:
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  void OnPhraseSubmit(const MyPhraseItem& item);
  void HandleStartListening();

  bool built = false;
};

}  // namespace app
