#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/static_event.h"

namespace app {

// Turns the own phrases into a play list once the chosen voice is ready and
// asks for the listening. One object in the main scene.
class MyPhrasesManager : public engine::Component {
 public:
  static inline MyPhrasesManager* Instance = nullptr;
  // Phrase texts, audio file paths, point codes; the listening screen starts on it.
  static inline engine::Event<std::vector<std::string>, std::vector<std::string>, std::vector<std::string>>
      OnMyPhrasesListeningStart;
  // The point-code category of phrases without a category.
  static constexpr const char* AllPhrasesCategoryId = "myall_phrases";

  struct PhrasesEntities {
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    std::vector<std::string> names;
  };
  static PhrasesEntities GeneratePhrasesEntities(const std::string& voiceId);
  void HandleVoicesDownloaded(const std::string& voiceId);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  bool subscribed = false;
};

}  // namespace app
