#pragma once

namespace app {

class MyPhrasesAddPanel;
class MyPhrasesEditPanel;
class MyPhrasesCategoryEditPanel;
class FaderPanel;

// The own-phrases panels the page goes on to fill once they are built. The
// panel manager above builds them from its templates, each on top of the
// overlays before it, not yet shown; set while it lives.
class MyPhrasesPanels {
 public:
  static inline MyPhrasesPanels* Instance = nullptr;

  virtual MyPhrasesAddPanel* CreateMyPhrasesAddPanel() = 0;
  virtual MyPhrasesEditPanel* CreateMyPhrasesEditPanel() = 0;
  virtual MyPhrasesCategoryEditPanel* CreateMyPhrasesCategoryEditPanel() = 0;
  virtual FaderPanel* CreateMyPhrasesNoEditPanel() = 0;
  virtual FaderPanel* CreateMyPhrasesTutorial() = 0;

 protected:
  ~MyPhrasesPanels() = default;
};

}  // namespace app
