/*
 * Runs a listening over points: flies the marker in, moves the player from point to point and
 * keeps sound, text, buttons and progress on the point in use. The two Game methods start the
 * fly-in; Update sees the landing, after which touches or autoplay steps go through
 * HandleMovement, which starts both the hop and the phrase. Movement ends each hop by choosing the
 * next id and, in autoplay, allowing the next step after a rest. An id is a child index of
 * parentPoint, a key of phrases and an index into paths. BackFromGame resets the state and flies
 * the marker out.
 */
#include "app/listening/following.h"

#include <algorithm>
#include <cmath>

#include "app/audio/sounds_controller.h"
#include "app/audio/timer_manager.h"
#include "app/content/data_service.h"
#include "app/content/translations.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/hop.h"
#include "app/listening/leave_game.h"
#include "app/listening/listening_panels.h"
#include "app/listening/play_phrases_panel.h"
#include "app/listening/receiver.h"
#include "app/listening/settings_properties_service.h"
#include "app/prefs/prefs_service.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/phrase_play_count_manager.h"
#include "app/state/point_code.h"
#include "app/state/progress_manager.h"
#include "app/ui/fader.h"
#include "app/ui/overlay_host.h"
#include "engine/core/awaitables.h"
#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/physics_2d.h"
#include "engine/world/smooth_damp.h"
#include "engine/world/trail_renderer.h"
#include "platform/screen_awake.h"

namespace app {
namespace {

// Ignores z and skips the square root; results are compared with LandedDistanceSquared, a squared
// length too: 0.3 across and 0.4 up give 0.25.
float DistanceSquared2D(engine::Vec3 a, engine::Vec3 b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

engine::Vec3 Midpoint(engine::Vec3 a, engine::Vec3 b) { return (a + b) * 0.5f; }

void SetScale(engine::GameObject* o, float s) {
  if (o) o->transform.scale = {s, s, 0};
}

// Where this frame's primary pointer went down, if it did.
const engine::PointerSample* PointerDownThisFrame() {
  for (const auto& sample : engine::Input::PointerSamples()) {
    if (sample.phase == engine::PointerSample::Phase::Down) return &sample;
  }
  return nullptr;
}

// A press that a screen control takes (a button of the controls) is not a touch on the field.
bool TakenByScreen(engine::Vec2 at) {
  // Only a hit with a click handler takes the press; plain texts and images over the field let it
  // through to the points.
  for (engine::GameObject* hit : engine::EventSystem::RaycastAll(at)) {
    if (engine::EventSystem::GetEventHandler<engine::IPointerClickHandler>(hit)) return true;
  }
  return false;
}

}  // namespace

// ---- creation

void Following::Awake() {
  ClaimInstance(false);
  engine::Screen::targetFrameRate = TargetFrameRate;
  if (ScreenChangeSplash) ScreenChangeSplash->ShowForce();
  Subscribe(PathFollowerState::OnStopCategoryPlayRequest, [this] { StopCategoryPlay(); });
  controls.onBlackList = [this] { HandleBlackListClick(); };
  controls.onFavorite = [this] { HandleFavoriteClick(); };
  controls.onPlay = [this] { HandleAutoplayClick(); };
  controls.onStop = [this] { StopCategoryPlay(); };
}

void Following::Start() {
  id = 0;
  platform::ScreenAwake::RestoreSleep();
  if (ScreenChangeSplash) ScreenChangeSplash->FadeOut();
  if (CloseCategoryButton) CloseCategoryButton->HideForce();
  if (FavoriteManager::Instance) FavoriteManager::Instance->SetDefaultPointColors(pointsColor, impulseColor);
  if (BlackListManager::Instance) BlackListManager::Instance->SetDefaultPointColors(pointsColor, impulseColor);
  Subscribe(SoundsController::OnCategoryWakeUp, [this] { HandleCategoryWakeUp(); });
  SetTunnel(false);
}

void Following::OnDestroy() {
  controls.Release();
  isGameStarted = false;
  ReleaseInstance();
}

// The first child stands for the fly-in, and its active state is the flag for it: Update looks for
// a landing only while it is active. Without such a child no landing is noticed and the listening
// does not start.
engine::GameObject* Following::FlyInIndicator() const {
  const auto& children = gameObject()->Children();
  return children.empty() ? nullptr : children.front().get();
}

int Following::PointsCount() const { return parentPoint ? static_cast<int>(parentPoint->Children().size()) : 0; }

// ---- point codes

Following::ParsedPointCode Following::ParsePointCode(const std::string& pointCode) {
  const PointCode code = PointCode::Parse(pointCode);
  return {code.categoryId, code.index, code.voiceId, code.language};
}

Following::Point Following::GetCurrentPoint(const std::string& pointName) {
  const PointCode code = PointCode::Parse(pointName);
  return {code.categoryId, code.index};
}

std::map<int, std::string> Following::ConvertPhrasesToDictionary(const std::vector<std::string>& phraseTexts) {
  std::map<int, std::string> map;
  for (std::size_t k = 0; k < phraseTexts.size(); ++k) map.emplace(static_cast<int>(k), phraseTexts[k]);
  return map;
}

// ---- moves

void Following::PrepareForMovement(engine::Vec3 p0, engine::Vec3 p1, engine::Vec3 p2, engine::Vec3 p3, int interCount,
                                   bool isPlayer) {
  // A count of zero or less gives no positions, so no routine starts and nothing that follows a
  // move, such as choosing the next id, happens.
  auto positions = CurvePositions(p0, p1, p2, p3, interCount);
  if (positions.empty()) return;
  StartRoutine(Movement(std::move(positions), isPlayer));
}

// Takes one position per frame, so the length of a move is a number of frames, not a time. The
// steps after the loop serve the fly-in, the hops and the fly-out alike; for the fly-out
// BackFromGame has already cleared the flags they test.
engine::Routine Following::Movement(std::vector<engine::Vec3> positions, bool isPlayer) {
  for (const engine::Vec3& p : positions) {
    engine::GameObject* moved = isPlayer ? player : gameObject();
    if (moved) moved->transform.position = {p.x, p.y, 0};
    co_await engine::NextFrame();
  }
  if (selected) {
    SetScale(selected, ShownScale);
    selected = nullptr;
  }
  // From here id names the phrase to play next while lastPoint stays on the one just reached, so
  // code that needs the phrase on show must use lastPoint or point.
  if (isGameStarted) GenerateNextPlayingId();
  if (!isAutoplayOn) co_return;
  co_await engine::WaitSeconds(AutoplayRestSeconds());
  AllowNextAutoplayStep();
}

// dt is the length last reported to UpdateDuration: a phrase of 2.5 seconds and a delay of 1 give
// a rest of 3.5. The absolute value keeps the wait from being negative.
double Following::AutoplayRestSeconds() const { return std::fabs(static_cast<double>(dt) + delay); }

void Following::AllowNextAutoplayStep() {
  // Update takes an autoplay step only with a latestPoint, so it is set before the step is
  // allowed.
  if (PointsCount() > 0 && id >= 0 && id < PointsCount()) latestPoint = parentPoint->Children()[id].get();
  isAutoplayNextStep = true;
}

// There is no hop here, so this stands in for the end of Movement; the next id is chosen after the
// rest, which leaves id on the spoken phrase until then.
engine::Routine Following::RestAfterPlayersPhrase() {
  co_await engine::WaitSeconds(AutoplayRestSeconds());
  GenerateNextPlayingId();
  AllowNextAutoplayStep();
}

// ---- starting

void Following::Game(engine::Vec3 first, const std::vector<std::string>& phraseTexts,
                     const std::vector<std::string>& pathList, bool isDefault) {
  LeaveGame::isSceneGame = true;
  if (trailRenderer) trailRenderer->Clear();
  if (player) engine::GameObject::Destroy(player);
  player = nullptr;
  if (playerTemplate) {
    auto built = playerTemplate.Build();
    built->transform.position = first;
    built->transform.rotation = {};
    engine::GameObject* parent = gameObject()->Parent();
    player = parent ? parent->AddChild(std::move(built)) : gameObject()->GetScene()->AddRoot(std::move(built));
  }
  if (auto* indicator = FlyInIndicator()) indicator->SetActive(true);
  auto* camera = engine::Camera::Main();
  // The default category flies in from the camera's position, others from where the marker is. The
  // curve ends at first, where the player already stands, and so brings the marker within the
  // landing distance.
  const engine::Vec3 p0 = isDefault && camera ? camera->Position() : gameObject()->transform.position;
  PrepareForMovement(p0, game.p1, game.p2, first, FlyInSteps, false);
  phrases = ConvertPhrasesToDictionary(phraseTexts);
  paths = pathList;
}

void Following::Game(engine::Vec3 first, const ListeningPlan& listening) {
  plan = listening;
  Game(first, plan->phrases, plan->paths, plan->category.default_category);
}

void Following::ShowGamePlayPanel() {
  gamePlayPanel = controls.Bind();
  if (!gamePlayPanel) return;
  gamePlayPanel->SetMyPhrasesPanel(panelState.myPhrases);
  gamePlayPanel->SetFavoriteActiveState(panelState.favorites);
  gamePlayPanel->Show();
}

void Following::HandleGameStarted() {
  isGameStarted = true;
  SetTunnel(true);
  id = plan ? plan->startIndex : 0;
  if (id >= 0 && id < PointsCount()) {
    latestPoint = lastPoint = parentPoint->Children()[id].get();
    SetScale(lastPoint, ShownScale);
  }
  // Turned off so the next Update does not count this landing again; it also opens the field to
  // touches, which AcceptsTouch refuses while it is active.
  if (auto* indicator = FlyInIndicator()) indicator->SetActive(false);
  if (textField) textField->FadeIn();
  ShowAndPlayPhrase(id);
  UpdateAllEntities();
}

// ---- every frame

bool Following::AcceptsTouch() const {
  const engine::GameObject* indicator = FlyInIndicator();
  return isGameStarted && !isAutoplayOn && !selected && !(indicator && indicator->ActiveSelf());
}

// False while Update still has an autoplay step to take, a latestPoint to fill in or a marker to
// move. The positions are compared exactly, unlike in the landing test, so a marker merely close
// by still counts as moving.
bool Following::AtRest() const {
  if (isAutoplayOn && isAutoplayNextStep) return false;
  if (!latestPoint && PointsCount() > 0) return false;
  if (!player) return true;
  const engine::Vec3& marker = gameObject()->transform.position;
  return marker.x == player->transform.position.x && marker.y == player->transform.position.y;
}

void Following::Update() {
  const engine::PointerSample* down = PointerDownThisFrame();
  // Judged by the state before this frame's autoplay step and landing, though acted on at the end:
  // a press in the landing frame is refused because the listening had not started.
  const bool touched = down && AcceptsTouch() && !TakenByScreen(down->position);
  const engine::Vec2 touchAt = down ? down->position : engine::Vec2{};

  if (isAutoplayOn && latestPoint && isAutoplayNextStep) {
    // Lowered first, so one permission gives one hop; the flag is raised again through
    // AllowNextAutoplayStep after the rest.
    isAutoplayNextStep = false;
    if (id >= 0 && id < PointsCount()) {
      SetScale(lastPoint, RestingScale);
      latestPoint = selected = lastPoint = parentPoint->Children()[id].get();
      HandleMovement();
      UpdateAllEntities();
    }
  } else if (!latestPoint && PointsCount() > 0 && id >= 0 && id < PointsCount()) {
    latestPoint = parentPoint->Children()[id].get();
  }

  engine::GameObject* indicator = FlyInIndicator();
  const bool flyingIn = indicator && indicator->ActiveSelf();
  const engine::Vec3 marker = gameObject()->transform.position;
  if (player && flyingIn && DistanceSquared2D(marker, player->transform.position) < LandedDistanceSquared) {
    // The panel comes first because HandleGameStarted writes the current phrase into it and sets
    // its buttons.
    ShowGamePlayPanel();
    HandleGameStarted();
  }

  const bool onPlayer = player && DistanceSquared2D(marker, player->transform.position) < LandedDistanceSquared;
  // Read again, since the landing above may have just turned the indicator off.
  const bool flying = indicator && indicator->ActiveSelf();
  // During the fly-in Movement places the marker itself, so the smoothing stays out. Afterwards
  // the marker trails the player, and while a hop is under way it does so even from within the
  // landing distance.
  if ((selected && player) || (player && !onPlayer && !flying)) {
    const engine::Vec3 target = player->transform.position;
    const engine::Vec2 next = engine::SmoothDamp({marker.x, marker.y}, {target.x, target.y}, velocity, SmoothTime,
                                                 static_cast<float>(engine::Time::deltaTime()));
    gameObject()->transform.position = {next.x, next.y, 0};
  }

  if (touched) {
    if (engine::GameObject* hit = Detect(touchAt)) MoveTo(hit);
  }
}

engine::GameObject* Following::Detect(engine::Vec2 screenPosition) const {
  auto* camera = engine::Camera::Main();
  if (!camera) return nullptr;
  const engine::Vec3 world = camera->ScreenToWorldPoint(screenPosition);
  const engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y}, {0, 0});
  if (!hit) return nullptr;
  engine::GameObject* touched = hit.collider->gameObject();
  if (touched->Parent() != parentPoint) return nullptr;
  // The point the player stands on is no target: a hop to it would lead nowhere.
  if (player && DistanceSquared2D(touched->transform.position, player->transform.position) < LandedDistanceSquared) {
    return nullptr;
  }
  return touched;
}

bool Following::TouchPoint(engine::GameObject* target) {
  if (!target || !AcceptsTouch() || target->Parent() != parentPoint) return false;
  if (player && DistanceSquared2D(target->transform.position, player->transform.position) < LandedDistanceSquared) {
    return false;
  }
  MoveTo(target);
  return true;
}

void Following::MoveTo(engine::GameObject* target) {
  SetScale(lastPoint, RestingScale);
  // Selected until it is reached, so no second touch starts another hop meanwhile.
  lastPoint = latestPoint = selected = target;
  id = target->SiblingIndex();
  HandleMovement();
  UpdateAllEntities();
}

// ---- moving and playing

void Following::HandleMovement() {
  if (!player || !latestPoint) return;
  // l passes from one hop to the next: each plan gets the value the previous one returned, and
  // BackFromGame sets it back to 0 for the next listening.
  const Hop hop =
      Hop::Plan(player->transform.position, player->transform.rotation.z, l, latestPoint->transform.position);
  l = hop.l;
  player->transform.rotation = {0, 0, hop.turnDegrees};
  PrepareForMovement(hop.p0, hop.p1, hop.p2, hop.p3, HopSteps, true);
  ShowAndPlayPhrase(latestPoint->SiblingIndex());
}

void Following::ShowPhraseText(const std::string& text) {
  if (!Phrase) return;
  Phrase->text = text;
  if (auto* fader = Phrase->gameObject()->GetComponent<Fader>()) {
    fader->HideForce();
    fader->FadeIn();
  }
}

void Following::ShowAndPlayPhrase(int phraseId) {
  // An unknown number clears the text and ends here, so no sound starts and dt keeps its previous
  // length.
  const auto it = phrases.find(phraseId);
  if (it == phrases.end()) {
    if (Phrase) Phrase->text.clear();
    engine::Log::Warning("Key <color=red>" + std::to_string(id) + "</color> is not found, keys count - <color=red>" +
                         std::to_string(phrases.size()) + "</color>");
    return;
  }
  ShowPhraseText(it->second);
  if (gamePlayPanel) gamePlayPanel->currentPhrase = it->second;
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  sounds->SetCurrentPhraseIndex(phraseId);
  // There may be fewer paths than phrases: with 5 texts and 3 paths, phrases 3 and 4 are shown but
  // not started as sound.
  if (phraseId < static_cast<int>(paths.size())) {
    StartRoutine(sounds->PlayPhraseOneShot(paths[phraseId], [this](float d) { UpdateDuration(d); }));
  }
}

void Following::UpdateDuration(float durationTime) { dt = durationTime; }

// Brings progress, buttons and particles to latestPoint. The parsed code is kept in point, which
// the mark buttons use later, when latestPoint may already be null.
void Following::UpdateAllEntities() {
  if (latestPoint) {
    point = GetCurrentPoint(latestPoint->Name());
    if (ProgressManager::Instance && point.index >= 0)
      ProgressManager::Instance->UpdateProgress(point.categoryId, point.index);
    UpdateButtonsStates(point.categoryId, point.index);
  }
  if (plan) UpdatePlayButton(plan->category.id);
  if (particleSystem) particleSystem->Stop();
  particleSystem = latestPoint ? latestPoint->GetComponentInChildren<engine::ParticleSystem>(true) : nullptr;
  if (particleSystem) {
    particleSystem->SetEnabled(true);
    particleSystem->Play();
  }
  if (auto* panels = OverlayHost::Instance) {
    panels->ShowGamePlayTutorial(plan && plan->category.id == Receiver::MyPhrasesCategoryId);
  }
  if (CloseCategoryButton) CloseCategoryButton->FadeIn();
  SetCatalogueVisible(false, true);
}

// ---- next phrase

std::vector<int> Following::FavoriteIndices(const std::string& categoryId) const {
  // In a favourites listening every point is a favourite and the points are not the category's phrases.
  if (isFavorites || !FavoriteManager::Instance) return {};
  return FavoriteManager::Instance->GetPhraseIdsByCategoryId(categoryId);
}

std::vector<int> Following::ExcludedIndices(const std::string& categoryId) const {
  if (isFavorites || !BlackListManager::Instance) return {};
  const auto& stored = BlackListManager::Instance->GetPhrases(categoryId);
  return {stored.begin(), stored.end()};
}

// The determinator is a point code; the category whose favourites and exclusions apply is read
// from it, not from plan. Without a play counter the phrase counts as played once.
int Following::GetNextId(int currentId, int totalPointCount, const std::string& determinator) {
  const Point current = GetCurrentPoint(determinator);
  const int playCount = PhrasePlayCountManager::Instance ? PhrasePlayCountManager::Instance->GetCount(determinator) : 1;
  return NextId(currentId, totalPointCount, playCount, phrasePlayedTimes, FavoriteIndices(current.categoryId),
                ExcludedIndices(current.categoryId), FavoriteManager::isOnlyFavoritePlayed);
}

void Following::GenerateNextPlayingId() {
  // The plan's category can have more phrases than there are points: with 10 phrases and 6 points,
  // a next id of 7 goes back to 0.
  const int total = plan ? static_cast<int>(plan->category.phrases.size()) : PointsCount();
  const int next = GetNextId(id, total, latestPoint ? latestPoint->Name() : std::string());
  id = next < PointsCount() ? next : 0;
}

// ---- autoplay

void Following::HandleAutoplayClick() {
  phrasePlayedTimes = 1;
  // The panel is asked for only when the category has favourites; without them, or without a
  // panel, autoplay starts at once.
  if (isFavorites || FavoriteIndices(point.categoryId).empty()) {
    StartAutoPlay();
    return;
  }
  auto* panels = ListeningPanels::Instance;
  PlayPhrasesPanel* choice = panels ? panels->ShowPlayPhrasesPanel() : nullptr;
  if (!choice) {
    StartAutoPlay();
    return;
  }
  choice->SetFavoritesHandler([this] { GenerateNextPlayingId(); });
  choice->SetPlayingHandler([this] { StartAutoPlay(); });
}

void Following::StartAutoPlay() {
  const std::vector<int> favoriteList =
      !isFavorites && FavoriteManager::isOnlyFavoritePlayed ? FavoriteIndices(point.categoryId) : std::vector<int>{};
  const std::vector<int> excludedList = ExcludedIndices(point.categoryId);
  isAutoplayOn = true;
  isAutoplayNextStep = true;
  platform::ScreenAwake::KeepAwake();
  // A hop or rest still running would choose another id or allow a second step on top of the one
  // just allowed.
  StopFollowerRoutines();
  auto* sounds = SoundsController::Instance;
  if (!sounds) return;
  const std::string name = plan ? plan->category.name : std::string();
  sounds->SetCategory(paths, name, point.categoryId, excludedList, favoriteList);
  sounds->SetBackgroundAvailability(true);
}

void Following::StopCategoryPlay() {
  isAutoplayOn = false;
  isAutoplayNextStep = false;
  // Needs latestPoint, so it comes before the pointer is cleared; the next Update fills
  // latestPoint again from id when id is in range.
  UpdateAllEntities();
  platform::ScreenAwake::RestoreSleep();
  latestPoint = nullptr;
  if (SoundsController::Instance) SoundsController::Instance->StopCategory();
}

// Brings the view to the phrase of id first, so the screen is right even when the stop setting
// then ends the playing. Otherwise autoplay, if on, continues after a rest.
void Following::HandleCategoryWakeUp() {
  // No phrase from the player: the one on show stays the current one.
  if ((id < 0 || id >= PointsCount()) && lastPoint) id = lastPoint->SiblingIndex();
  TakeUpPlayersPhrase();
  if (SettingsPropertiesService::properties().isStopListeningActive) {
    if (gamePlayPanel) gamePlayPanel->SetPlayButtonPlayedState(false);
    StopCategoryPlay();
    return;
  }
  if (!isAutoplayOn) return;
  // The player's phrase is already being spoken, as its first play: rest after it, then go on.
  phrasePlayedTimes = 1;
  StartRoutine(RestAfterPlayersPhrase());
}

// Puts the view on the phrase of id without a hop and without starting its sound. Outside
// autoplay, a hop under way or a point already shown is left alone.
void Following::TakeUpPlayersPhrase() {
  if (id < 0 || id >= PointsCount()) return;
  engine::GameObject* current = parentPoint->Children()[id].get();
  if (isAutoplayOn) {
    // A hop or a rest cut short by the departure belongs to a phrase the player has left behind,
    // and finishing it would show that phrase again.
    StopFollowerRoutines();
    isAutoplayNextStep = false;
    SetScale(selected, RestingScale);
    selected = nullptr;
  } else if (current == lastPoint || selected) {
    // A touched hop goes on to the phrase the player was told to play.
    return;
  }
  SetScale(lastPoint, RestingScale);
  lastPoint = latestPoint = current;
  SetScale(current, ShownScale);
  // The player is placed directly; the marker catches up through the smoothing in Update.
  if (player) player->transform.position = current->transform.position;
  if (const auto it = phrases.find(id); it != phrases.end()) {
    ShowPhraseText(it->second);
    if (gamePlayPanel) gamePlayPanel->currentPhrase = it->second;
  }
  // The marks buttons and the progress follow the phrase on show.
  UpdateAllEntities();
}

// ---- marks

void Following::HandleFavoriteClick() {
  // lastPoint is the point on show, while id may already name the next one.
  if (FavoriteManager::Instance && lastPoint) FavoriteManager::Instance->Toggle(lastPoint->Name(), lastPoint, false);
  if (plan) UpdatePlayButton(plan->category.id);
  UpdateButtonsStates(point.categoryId, point.index);
}

void Following::HandleBlackListClick() {
  if (BlackListManager::Instance) BlackListManager::Instance->Toggle(point.categoryId, point.index, lastPoint, false);
  if (plan) UpdatePlayButton(plan->category.id);
  UpdateButtonsStates(point.categoryId, point.index);
}

void Following::UpdateButtonsStates(const std::string& categoryId, int index) {
  if (!gamePlayPanel || categoryId == OwnPhrasesButtonsCategoryId) return;
  if (BlackListManager::Instance) {
    gamePlayPanel->SetBlackListActiveState(BlackListManager::Instance->IsPhraseInBlackList(categoryId, index, -1));
  }
  if (FavoriteManager::Instance && lastPoint) {
    gamePlayPanel->SetFavoriteActiveState(FavoriteManager::Instance->IsContains(lastPoint->Name()));
  }
  gamePlayPanel->SetIsBlackListVisible(!isFavorites);
}

void Following::UpdatePlayButton(const std::string& categoryId) {
  if (!gamePlayPanel || !DataService::Instance || !BlackListManager::Instance) return;
  const Category* c = DataService::Instance->GetCategoryById(categoryId);
  if (!c) return;
  const int n = static_cast<int>(c->phrases.size());
  std::vector<int> excluded = ExcludedIndices(categoryId);
  if (isFavorites) excluded.clear();
  // Duplicates and numbers outside the category must not count: of 0, 2, 2 and 5 with three
  // phrases, two remain and the button stays active; with 0, 1 and 2 it is switched off.
  std::sort(excluded.begin(), excluded.end());
  excluded.erase(std::unique(excluded.begin(), excluded.end()), excluded.end());
  const auto inRange = std::count_if(excluded.begin(), excluded.end(), [n](int i) { return i >= 0 && i < n; });
  gamePlayPanel->SetPlayButtonActive(!(n > 0 && inRange >= n));
}

// ---- leaving

void Following::SetTunnel(bool on) {
  // The glow follows the argument alone; the tunnel object is activated with it, but its particles
  // play only when the settings allow them.
  if (GlowEffect) GlowEffect->SetActive(on);
  if (!EnergyTunnelParticles) return;
  EnergyTunnelParticles->gameObject()->SetActive(on);
  if (on && SettingsPropertiesService::properties().isEnergyTunnelOn) {
    EnergyTunnelParticles->Play();
  } else {
    EnergyTunnelParticles->Stop();
  }
}

void Following::SetCatalogueVisible(bool visible, bool atOnce) {
  std::vector<Fader*> layers = catalogueLayers;
  layers.push_back(CategoriesSplash);
  for (Fader* layer : layers) {
    if (!layer) continue;
    if (visible) {
      atOnce ? layer->ShowForce() : layer->FadeIn();
    } else {
      atOnce ? layer->HideForce() : layer->FadeOut();
    }
  }
}

// Ends hops, rests and the phrase routine started in ShowAndPlayPhrase alike, so a move meant to
// go on must be started after it.
void Following::StopFollowerRoutines() { StopAllRoutines(); }

void Following::BackFromGame() {
  if (SoundsController::Instance) SoundsController::Instance->StopPhrase();
  SetCatalogueVisible(true, false);

  // Cleared before the fly-out starts: Movement tests isGameStarted and isAutoplayOn at its end
  // and would otherwise choose a next id and go on playing.
  isAutoplayOn = false;
  isAutoplayNextStep = false;
  LeaveGame::isSceneGame = false;
  isGameStarted = false;
  isFavorites = false;
  id = 0;
  latestPoint = nullptr;

  TimerManager::StopTimer();
  PrefsService::UpdateCategoryExitCount();

  if (auto* sounds = SoundsController::Instance) {
    sounds->SetTimerOffAmount(0, 0);
    sounds->SetBackgroundAvailability(false);
  }
  platform::ScreenAwake::RestoreSleep();

  // The controls on screen, also when someone else opened them.
  if (!gamePlayPanel && OverlayHost::Instance) {
    gamePlayPanel = OverlayHost::Instance->OverlayLayer()->GetComponentInChildren<GamePlayPanel>();
  }
  if (gamePlayPanel) gamePlayPanel->HidePanel();
  gamePlayPanel = nullptr;
  controls.Release();
  if (CloseCategoryButton) CloseCategoryButton->HideForce();

  // The progress and the favourites live in one record: written once for both.
  const auto saveProgressAndFavorites = [] {
    if (ProgressManager::Instance) ProgressManager::Instance->Save();
    const ListeningPlan* listening = Instance && Instance->plan ? &*Instance->plan : nullptr;
    const bool realCategory = listening && listening->category.id != Receiver::FavoritesCategoryId &&
                              listening->category.id != Receiver::MyPhrasesCategoryId;
    // Progress is saved either way; the closing event and the favourites' save are left out for
    // the favourites and own-phrases listenings. The plan is still that of the listening being
    // left, as nothing here clears it.
    if (realCategory) {
      OnCategoryGamePlayClosed.Invoke(listening->category);
      if (FavoriteManager::Instance) FavoriteManager::Instance->Save();
    }
  };
  if (auto* settings = AppUserSettingsManager::Instance) {
    settings->SaveOnce(saveProgressAndFavorites);
  } else {
    saveProgressAndFavorites();
  }
  OnGamePlayClosed.Invoke(nullptr);

  // Has to precede the fly-out below, which would otherwise be stopped with the rest.
  StopFollowerRoutines();
  if (particleSystem) particleSystem->Stop();
  particleSystem = nullptr;
  if (textField) textField->HideForce();
  if (Phrase) {
    Phrase->text.clear();
    const auto& children = Phrase->gameObject()->Children();
    if (!children.empty()) children.front()->SetActive(false);
  }
  if (auto* indicator = FlyInIndicator()) indicator->SetActive(false);

  l = 0;
  selected = nullptr;
  lastPoint = nullptr;
  velocity = {};

  const engine::Vec3 p0 = player ? player->transform.position : gameObject()->transform.position;
  // The first control point equals the start and the second lies halfway, so the marker flies
  // straight and sets off slowly: going from x = 0 to 8 it is at 2.5 after half the steps.
  PrepareForMovement(p0, p0, Midpoint(p0, category.p3), category.p3, FlyOutSteps, false);
  if (player) engine::GameObject::Destroy(player);
  player = nullptr;

  SetTunnel(false);
  if (auto* panels = OverlayHost::Instance) panels->ShowAppropriatePanelAfterExit();
}

void Following::OpenEmptyFavorites(engine::Vec3 p3) {
  const auto text = Translations::GetFieldValue("favorites_page_empty_text", "You have no favourite phrases yet");
  ShowPhraseText(text.value_or("You have no favourite phrases yet"));
  if (textField) textField->FadeIn();
  if (CloseCategoryButton) CloseCategoryButton->FadeIn();
  // The same flight as a fly-in, but no player is built and the indicator is left alone, so this
  // starts no listening.
  PrepareForMovement(gameObject()->transform.position, game.p1, game.p2, p3, FlyInSteps, false);
}

}  // namespace app
