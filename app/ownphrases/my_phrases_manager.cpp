/*
 * Starts the listening when the downloader reports a voice ready. HandleVoicesDownloaded builds
 * the list with GeneratePhrasesEntities and sends it on as an event, or shows a notice when the
 * user's own voice has no recordings.
 */
#include "app/ownphrases/my_phrases_manager.h"

#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/ui/overlay_host.h"
#include "engine/files/files.h"

namespace app {

void MyPhrasesManager::Awake() { Instance = this; }

void MyPhrasesManager::OnEnable() {
  if (subscribed) return;
  subscribed = true;
  Subscribe(MyPhrasesDownloader::OnVoicesDownloaded,
            [this](const std::string& voiceId) { HandleVoicesDownloaded(voiceId); });
}

void MyPhrasesManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

MyPhrasesManager::PhrasesEntities MyPhrasesManager::GeneratePhrasesEntities(const std::string& voiceId) {
  const bool ownVoice = voiceId == MyPhrasesData::MyOwnVoicesFolder;
  const auto phrases = ownVoice ? MyPhrasesData::GetMyOwnVoiced() : MyPhrasesData::GetActivePhraseItems();
  const std::string folder = ownVoice ? std::string() : MyPhrasesDownloader::GetCurrentPath(voiceId, true);
  PhrasesEntities entities;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    const auto& phrase = phrases[i];
    std::string path;
    if (ownVoice) {
      path = MyPhrasesData::GetMyVoicePath(phrase);
    } else if (const auto name = MyPhrasesData::VoicedFileName(phrase.phrase, ".mp3")) {
      path = engine::JoinPath(folder, *name);
    }
    // The three lists grow together, so one index means the same phrase in each. A phrase without
    // a file name keeps its place with an empty path.
    entities.texts.push_back(phrase.phrase);
    entities.paths.push_back(path);
    // The third phrase of category "food" gets "food.2.cat"; a first phrase without a category
    // gets "myall_phrases.0.cat".
    entities.names.push_back((phrase.categoryId.empty() ? std::string(AllPhrasesCategoryId) : phrase.categoryId) + "." +
                             std::to_string(i) + ".cat");
  }
  return entities;
}

void MyPhrasesManager::HandleVoicesDownloaded(const std::string& voiceId) {
  const PhrasesEntities entities = GeneratePhrasesEntities(voiceId);
  // Only the user's own voice is stopped by an empty list.
  if (voiceId != MyPhrasesData::MyOwnVoicesFolder || !entities.texts.empty()) {
    OnMyPhrasesListeningStart.Invoke(entities.texts, entities.paths, entities.names);
    return;
  }
  if (auto* panels = OverlayHost::Instance) panels->ShowMyOwnPhrasesAttentionPanel();
}

}  // namespace app
