#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/audio/following_events.h"
#include "app/audio/path_follower_state.h"
#include "app/content/content_records.h"
#include "app/listening/autoplay_walk.h"
#include "app/listening/controls_binding.h"
#include "app/listening/flight_path.h"
#include "app/listening/game_play_panel_state.h"
#include "app/listening/listening_plan.h"
#include "engine/core/component.h"
#include "engine/core/geometry.h"
#include "engine/core/object_template.h"
#include "engine/core/single_instance.h"
#include "engine/core/static_event.h"

namespace engine {
class ParticleSystem;
class Text;
class TrailRenderer;
}  // namespace engine

namespace app {

class Fader;
class GamePlayPanel;

// Runs the listening screen once the points are laid out: flies the marker in,
// moves the player from point to point on curves with the marker trailing,
// plays each phrase on arrival, walks the points in autoplay, owns the marks
// buttons of the controls and the way back. It is the marker itself; the
// marker's first child is its fly-in indicator. One object of the main scene.
class Following : public engine::Component, public engine::SingleInstance<Following> {
 public:
  // Four scene positions shaping a flight.
  struct Transition {
    engine::Vec3 p0, p1, p2, p3;
  };
  // (category id, phrase index) of a point.
  struct Point {
    std::string categoryId;
    int index = -1;
  };
  struct ParsedPointCode {
    std::string categoryId;
    int index = -1;
    std::string voiceId;
    std::string language;
  };

  static constexpr int TargetFrameRate = 60;
  static constexpr int HopSteps = 100;
  static constexpr int FlyInSteps = 120;
  static constexpr int FlyOutSteps = 30;
  static constexpr float SmoothTime = 0.1f;
  static constexpr float LandedDistanceSquared = 1e-10f;
  static constexpr float ShownScale = 0.7f;
  static constexpr float RestingScale = 0.45f;
  static constexpr const char* OwnPhrasesButtonsCategoryId = "myall_phrases";

  // Raised when a real category's listening is left.
  static inline engine::Event<Category> OnCategoryGamePlayClosed;
  // Raised, with no category, whenever a listening is left.
  static inline engine::Event<const Category*>& OnGamePlayClosed = FollowingEvents::OnGamePlayClosed;

  // Which kind of listening runs.
  static inline GamePlayPanelState panelState;
  // Length in seconds of the phrase last started.
  static inline float dt = 0;

  // Index of the current phrase (and point); shared with the audio.
  int& id = PathFollowerState::id;
  std::map<int, std::string> phrases;
  std::vector<std::string> paths;
  engine::GameObject* parentPoint = nullptr;
  engine::GameObject* latestPoint = nullptr;
  engine::GameObject* lastPoint = nullptr;
  engine::GameObject* selected = nullptr;
  engine::ObjectTemplate playerTemplate;
  engine::GameObject* player = nullptr;
  float l = 0;
  engine::Vec2 velocity;
  Point point;
  // The marker has landed and the listening runs; shared with the audio.
  bool& isGameStarted = PathFollowerState::isGameStarted;
  bool isAutoplayOn = false;
  bool isAutoplayNextStep = false;
  bool isFavorites = false;
  int phrasePlayedTimes = 1;
  // The pause between phrases in whole seconds, kept by the listening settings.
  int& delay = PathFollowerState::phrasesBetweenInterval;
  engine::Color pointsColor{0.78f, 0.84f, 1.0f, 1};
  engine::Color impulseColor{0.62f, 0.72f, 1.0f, 0.8f};
  GamePlayPanel* gamePlayPanel = nullptr;
  // Where the controls come from and where their clicks go.
  ControlsBinding controls;
  engine::Text* Phrase = nullptr;
  Fader* textField = nullptr;
  engine::ParticleSystem* EnergyTunnelParticles = nullptr;
  // The glow that goes with the tunnel on the listening screen.
  engine::GameObject* GlowEffect = nullptr;
  engine::ParticleSystem* particleSystem = nullptr;
  Transition game;
  Transition category;
  Fader* ScreenChangeSplash = nullptr;
  // The catalogue layer, and the further layers that fade with it.
  Fader* CategoriesSplash = nullptr;
  std::vector<Fader*> catalogueLayers;
  Fader* CloseCategoryButton = nullptr;
  engine::TrailRenderer* trailRenderer = nullptr;

  void Game(engine::Vec3 first, const std::vector<std::string>& phraseTexts, const std::vector<std::string>& pathList,
            bool isDefault);
  // Starts the listening the setup planned; the follower reads what it plays from the plan alone.
  void Game(engine::Vec3 first, const ListeningPlan& listening);
  const std::optional<ListeningPlan>& Plan() const { return plan; }
  void OpenEmptyFavorites(engine::Vec3 p3);
  void BackFromGame();
  void HandleAutoplayClick();
  void StartAutoPlay();
  void StopCategoryPlay();
  void GenerateNextPlayingId();
  int GetNextId(int currentId, int totalPointCount, const std::string& determinator);
  void HandleFavoriteClick();
  void HandleBlackListClick();
  void HandleCategoryWakeUp();
  void UpdateDuration(float durationTime);

  // The next-phrase rule on plain lists: F the favourite and E the excluded indices.
  static int NextId(int currentId, int totalPointCount, int playCount, int& phrasePlayedTimes,
                    const std::vector<int>& favorites, const std::vector<int>& excluded, bool onlyFavorites) {
    return AutoplayWalk::NextId(currentId, totalPointCount, playCount, phrasePlayedTimes, favorites, excluded,
                                onlyFavorites);
  }

  static ParsedPointCode ParsePointCode(const std::string& pointCode);
  static Point GetCurrentPoint(const std::string& pointName);
  static std::map<int, std::string> ConvertPhrasesToDictionary(const std::vector<std::string>& phraseTexts);
  static engine::Vec3 CalculateMovementPosition(float t, engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2,
                                                engine::Vec3 p3) {
    return FlightPath::CalculateMovementPosition(t, p0, p1, p2, p3);
  }
  static std::vector<engine::Vec3> CurvePositions(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3,
                                                  int interCount) {
    return FlightPath::CurvePositions(p0, p1, p2, p3, interCount);
  }

  void PrepareForMovement(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, int interCount,
                          bool isPlayer);
  void HandleMovement();
  void ShowAndPlayPhrase(int phraseId);
  void UpdateAllEntities();
  void HandleGameStarted();
  // The point under a screen position, or none (also when the player stands on it).
  engine::GameObject* Detect(engine::Vec2 screenPosition) const;
  // Moves to a point as a touch on it does; false when a touch would be ignored now.
  bool TouchPoint(engine::GameObject* target);
  bool AcceptsTouch() const;
  engine::GameObject* FlyInIndicator() const;
  int PointsCount() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  // Still, with no autoplay step to take.
  bool AtRest() const override;
  void OnDestroy() override;

 private:
  engine::Routine Movement(std::vector<engine::Vec3> positions, bool isPlayer);
  // The rest between two autoplay phrases: the phrase's length and the pause.
  double AutoplayRestSeconds() const;
  void AllowNextAutoplayStep();
  // After a return: the rest after the phrase the player is speaking, then the phrase after it.
  engine::Routine RestAfterPlayersPhrase();
  // Shows the phrase the phone's player reached while the application was away.
  void TakeUpPlayersPhrase();
  void ShowGamePlayPanel();
  void UpdateButtonsStates(const std::string& categoryId, int index);
  void UpdatePlayButton(const std::string& categoryId);
  void SetTunnel(bool on);
  void SetCatalogueVisible(bool visible, bool atOnce);
  void ShowPhraseText(const std::string& text);
  void StopFollowerRoutines();
  void MoveTo(engine::GameObject* target);
  std::vector<int> FavoriteIndices(const std::string& categoryId) const;
  std::vector<int> ExcludedIndices(const std::string& categoryId) const;

  // The listening on screen, or the last one; none before the first.
  std::optional<ListeningPlan> plan;
};

}  // namespace app
