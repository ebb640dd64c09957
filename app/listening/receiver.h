#pragma once

#include <random>
#include <string>
#include <vector>

#include "app/content/content_records.h"
#include "app/startup/initial_translation.h"
#include "app/state/receiver_events.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"

namespace app {

class Fader;

// Turns a request to listen into a listening: builds the play list, makes sure
// the voice pack is on the device, lays out one point per phrase, picks the
// start phrase and hands over to the path follower. Also runs the main scene's
// one-time checks when first enabled. One object of the main scene.
class Receiver : public engine::Component, public engine::SingleInstance<Receiver> {
 public:
  // The three lists of equal length, in phrase order, that start a listening.
  struct PhraseEntities {
    std::vector<std::string> paths;
    std::vector<std::string> phrases;
    std::vector<std::string> names;
  };

  static constexpr const char* MyPhrasesCategoryId = "my_phrases_category";
  static constexpr const char* FavoritesCategoryId = "favorits";
  // At most this many rows, so at most 10,000 points.
  static constexpr int MaxRows = 100;
  // The camera counts as back once this close to destination.
  static constexpr float CameraBackDistance = 0.3f;
  static constexpr double EmptyFavoritesDelaySeconds = 1.86;

  // Raised when a listening has been set up; the music library starts the category's music.
  static inline engine::Event<const Category*>& OnCategoryListeningStarted = ReceiverEvents::OnCategoryListeningStarted;
  // Raised after the first translation pass.
  static inline engine::Event<>& OnInitialTranslationDone = InitialTranslation::OnInitialTranslationDone;
  // Raised by the user settings sync; the main page refreshes its progress.
  static inline engine::Event<>& OnMainPageProgressNeedToUpdate = ReceiverEvents::OnMainPageProgressNeedToUpdate;

  // Index of the phrase the listening starts with.
  int id = 0;
  // Its children in order are the points of phrases 0, 1, 2, …
  engine::GameObject* pointParent = nullptr;
  engine::ObjectTemplate pointTemplate;
  // The catalogue's layer over the listening screen.
  Fader* CategoriesSplash = nullptr;
  // Where the camera returns when a listening is left.
  engine::Vec3 destination;
  Category currentCategory;
  // The application's own version text; the build's by default.
  std::string applicationVersion;

  bool isCurrentCategoryMyPhrases() const { return currentCategory.id == MyPhrasesCategoryId; }
  bool isCurrentCategoryFavorites() const { return currentCategory.id == FavoritesCategoryId; }

  void SetPhrases(const Category& category);
  void HandleFavoritesOpen();
  void StartMyPhrasesListening(const std::vector<std::string>& phrases, const std::vector<std::string>& paths,
                               const std::vector<std::string>& names);

  static std::string CreatePointCodeId(const Category& category, int index);
  static PhraseEntities GeneratePhraseEntities(const Category& category);

  void InitiateCategoryPhrases();
  void StartListening(const std::vector<std::string>& phrases, const std::vector<std::string>& pathes,
                      const std::vector<std::string>& names);
  void GeneratePhraseDots(int pointsCount);
  void SetRandomId();
  void SetPhrasesFavoriteInitialStates();
  // Removes the points once the camera is back at destination.
  engine::Routine ClearPhrases();
  // Starts ClearPhrases on this object.
  void StartClearPhrases();

  // Where the layout puts point k of n before its random offset; the offset is
  // x in [-0.5, 0.5] and y in [0, 3].
  static engine::Vec2 LayoutPosition(int index, int pointsCount);
  // Digits of a version text read as an integer; -1 when it has none.
  static long long VersionNumber(const std::string& version);
  // The newer-version rule: an empty configured version never is.
  static bool IsNewerVersion(const std::string& applicationVersion, const std::string& configuredVersion);

  // Seeds the layout's offsets and the start choice, for reproducible runs.
  void Seed(unsigned seed) { random.seed(seed); }

 protected:
  void Awake() override;
  void OnEnable() override;
  // The one-time checks, once every object of the scene is up.
  void Start() override;
  void OnDestroy() override;

 private:
  void AddListeners();
  void RunOneTimeChecks();
  void StopDownloadListening();
  void FadeSplash(bool in);
  engine::Routine ShowEmptyFavoritesLater();

  bool listenersAdded = false;
  std::vector<engine::Subscription> downloadListeners;
  std::mt19937 random{std::random_device{}()};
};

}  // namespace app
