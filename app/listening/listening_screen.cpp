/*
 * Assembles the objects of a listening in code and wires them together. BuildOverlay makes the
 * phrase box and the close button; BuildWorld makes the marker, the camera and the receiver, then
 * looks up screen objects by name and hands them to the follower. The overlay must therefore be
 * under the canvas before BuildWorld runs, or the follower gets neither its phrase text nor its
 * close button. A tunnel, canvas or screen layer that is not found is skipped, and the follower is
 * still returned. The driver hooks only read the state of these objects.
 */
#include "app/listening/listening_screen.h"

#include "app/listening/camera_follow.h"
#include "app/listening/energy_path_controller.h"
#include "app/listening/flower_tree_button.h"
#include "app/listening/flower_voice_progress.h"
#include "app/listening/following.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/receiver.h"
#include "app/listening/settings_properties_service.h"
#include "app/ui/fader.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/driver/automation_driver.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/util/json_record.h"
#include "engine/world/camera.h"
#include "engine/world/particle_system.h"
#include "engine/world/physics_2d.h"
#include "engine/world/sprite_renderer.h"
#include "engine/world/trail_renderer.h"

namespace app {
namespace {

// BuildOverlay gives the object this name and BuildWorld finds it by the same one, so both must
// use the constant.
constexpr const char* OverlayName = "ListeningOverlay";
// Where the energy path's spiral starts its slow turn.
constexpr float EnergyPathAngle = 30;

engine::Color WithAlpha(engine::Color c, float a) {
  c.a = a;
  return c;
}

// Looks at the scene's roots alone, not at their children, and gives back the first match or null.
engine::GameObject* FindRoot(engine::Scene& scene, std::string_view name) {
  for (const auto& root : scene.Roots()) {
    if (root->Name() == name) return root.get();
  }
  return nullptr;
}

// With handleEscapeClick off these faders leave the back key alone, so the press stays free for
// LeaveGame to end the listening.
Fader* AddFader(engine::GameObject* o) {
  o->AddComponent<engine::CanvasGroup>();
  auto* fader = o->AddComponent<Fader>();
  fader->handleEscapeClick = false;
  return fader;
}

// Additive dots brighten where they overlap instead of covering each other. The order sets what is
// drawn on top: points use 1, the marker's halo 9 and the marker itself 10.
engine::SpriteRenderer* AddDot(engine::GameObject* o, float size, engine::Color color, int order) {
  auto* dot = o->AddComponent<engine::SpriteRenderer>();
  dot->size = {size, size};
  dot->color = color;
  dot->additive = true;
  dot->sortingOrder = order;
  return dot;
}

// The close button's action. It makes the same two calls, in the same order, as LeaveGame does for
// the back key, so a change to one belongs in the other too.
void LeaveListening() {
  if (Following::Instance) Following::Instance->BackFromGame();
  if (Receiver::Instance) Receiver::Instance->StartClearPhrases();
}

}  // namespace

namespace {

// Phrase stays null when BuildWorld found no overlay; the text is then reported as empty.
engine::Json FollowerState(const Following& f) {
  return {{"id", f.id},
          {"autoplay", f.isAutoplayOn},
          {"isGameStarted", f.isGameStarted},
          {"isFavorites", f.isFavorites},
          {"points", f.PointsCount()},
          {"phrase", f.Phrase ? f.Phrase->text : std::string()}};
}

}  // namespace

void ListeningScreen::AddDriverHooks(engine::AutomationDriver& driver) {
  // A node gets a key only when its object carries the matching component, so most of the tree
  // stays as it was.
  engine::AutomationDriver::AddTreeHook([](const engine::GameObject& object, engine::Json& node) {
    if (auto* f = object.GetComponent<Following>()) node["follower"] = FollowerState(*f);
    if (object.GetComponent<FlowerTreeButton>()) {
      node["flower"] = {{"angle", object.transform.rotation.z}, {"scale", object.transform.scale.x}};
    }
    if (auto* path = object.GetComponent<EnergyPathController>()) node["energyPath"] = {{"rotation", path->rotation}};
    if (auto* ring = object.GetComponent<FlowerVoiceProgress>()) node["progress"] = ring->Progress();
  });
  driver.RegisterCall("listening", [](const engine::Json&) -> engine::Json {
    auto* f = Following::Instance;
    // With no follower the answer holds a null follower and nothing else; category and startId
    // also need a receiver.
    if (!f) return {{"follower", nullptr}};
    engine::Json answer = {{"follower", FollowerState(*f)}};
    if (Receiver::Instance) {
      answer["category"] = Receiver::Instance->currentCategory.id;
      answer["startId"] = Receiver::Instance->id;
    }
    return answer;
  });
}

engine::ObjectTemplate ListeningScreen::PointTemplate() {
  return engine::ObjectTemplate([] {
    auto point = engine::GameObject::Create("Point");
    point->transform.scale = {Following::RestingScale, Following::RestingScale, 0};
    AddDot(point.get(), 1.1f, theme::Glow, 1);
    // Wide enough for a fingertip at the resting scale, narrower than the 2 units between points.
    point->AddComponent<engine::CircleCollider2D>()->radius = 1.6f;
    // The impulse lives on the point itself, off until the point is reached: a field of thousands
    // builds one object per point and costs nothing per frame.
    auto* impulse = point->AddComponent<engine::ParticleSystem>();
    impulse->playOnAwake = false;
    impulse->startColor = WithAlpha(theme::Glow, 0.8f);
    impulse->startSize = 0.16f;
    impulse->startLifetime = 1.3f;
    impulse->startSpeed = 0.9f;
    // 26 particles a second living 1.3 seconds make about 34 at a time, below the cap of 60.
    // Raising the rate or the lifetime may call for a higher cap.
    impulse->emissionRate = 26;
    impulse->maxParticles = 60;
    impulse->shapeRadius = 0.15f;
    // Born over its glowing point and fading at once: as dust it repaints only around itself.
    impulse->glows = false;
    impulse->SetEnabled(false);
    return point;
  });
}

// The object has no components of its own: the dot and the trail that draw the moving light sit on
// the marker in BuildWorld.
engine::ObjectTemplate ListeningScreen::PlayerTemplate() {
  return engine::ObjectTemplate([] { return engine::GameObject::Create("Player"); });
}

void ListeningScreen::BuildOverlay(engine::GameObject* safeArea) {
  auto* overlay = safeArea->AddChild(OverlayName);
  overlay->rect = engine::RectTransform::Stretch();

  // Above the controls row, wide and calm: the phrase is what the user reads.
  auto* box = overlay->AddChild("PhraseBox");
  // Anchored to the bottom edge and stretched sideways: it runs from 212 to 352, so it is 140 high
  // at any screen width.
  box->rect = engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {theme::Margin, 212}, {-theme::Margin, 352}};
  AddFader(box)->HideForce();
  auto* back = box->AddComponent<engine::Image>();
  // Nearly opaque: the glowing points passing behind must not blur the words.
  back->color = WithAlpha(theme::Surface, 0.9f);
  back->cornerRadius = theme::CornerRadius;
  back->raycastTarget = false;
  auto* phrase = PanelFrame::AddText(box, "Phrase", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 10}, {-18, -10}}, 22,
                                     theme::TextPrimary);
  // Neither the box nor its words take touches, so they do not block a tap meant for something
  // behind them.
  phrase->raycastTarget = false;
  // The words have a fader apart from the box's, so one phrase can give way to another while the
  // box stays.
  AddFader(phrase->gameObject());

  auto* close = overlay->AddChild("CloseCategoryButton");
  // A square of 46 by 46, placed 16 from the top left corner; the corner radius of 23 below is
  // half its side and makes it a circle.
  close->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {16, -16 - 46}, {16 + 46, -16}};
  AddFader(close)->HideForce();
  auto* disc = close->AddComponent<engine::Image>();
  disc->color = theme::SurfaceRaised;
  disc->cornerRadius = 23;
  close->AddComponent<engine::Button>()->AddListener(LeaveListening);
  auto* cross = PanelFrame::AddText(close, "Icon", "\u2715", engine::RectTransform::Stretch(), 22, theme::TextPrimary);
  // The cross leaves touches to the disc under it, which carries the button.
  cross->raycastTarget = false;
  cross->wrap = false;
  engine::Text::Expect(*cross);
  GamePlayPanel::ExpectTexts();
}

Following* ListeningScreen::BuildWorld(engine::Scene& scene) {
  // The marker and the camera both start here, and it is also the first destination of the camera
  // and the receiver, so the view opens centred on the marker.
  const engine::Vec3 home{0, 2, 0};

  auto* points = scene.AddRoot(engine::GameObject::Create("Points"));

  auto* marker = scene.AddRoot(engine::GameObject::Create("Following"));
  marker->transform.position = home;
  // The first child is the fly-in indicator: a soft halo that shows while the marker comes in.
  auto* indicator = marker->AddChild("FlyInIndicator");
  AddDot(indicator, 1.9f, WithAlpha(theme::Accent, 0.35f), 9);
  auto* sparks = indicator->AddComponent<engine::ParticleSystem>();
  sparks->startColor = WithAlpha(theme::Accent, 0.7f);
  sparks->startSize = 0.12f;
  sparks->startLifetime = 0.9f;
  sparks->startSpeed = 0.6f;
  sparks->emissionRate = 40;
  sparks->maxParticles = 80;
  // Off at the start. As a child of the marker it moves along with it once it is switched on.
  indicator->SetActive(false);
  AddDot(marker, 0.75f, theme::Accent, 10);
  auto* trail = marker->AddComponent<engine::TrailRenderer>();
  trail->time = 0.7f;
  trail->startWidth = 0.32f;
  trail->endWidth = 0;
  // The tail ends at zero alpha as well as zero width, so it dissolves without a visible end.
  trail->colorGradient = engine::Gradient::Between(WithAlpha(theme::Accent, 0.85f), WithAlpha(theme::Glow, 0));
  trail->additive = true;

  auto* following = marker->AddComponent<Following>();
  following->parentPoint = points;
  following->playerTemplate = PlayerTemplate();
  following->trailRenderer = trail;
  following->pointsColor = theme::Glow;
  following->impulseColor = WithAlpha(theme::Glow, 0.8f);
  following->game = {home, {-4, 4, 0}, {4, 7, 0}, {}};
  following->category = {{}, {}, {}, {0, -14, 0}};

  auto* cameraObject = scene.AddRoot(engine::GameObject::Create("Main Camera"));
  cameraObject->transform.position = home;
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->orthographicSize = ViewHalfHeight;
  camera->backgroundColor = theme::SkyTop;
  auto* follow = cameraObject->AddComponent<CameraFollow>();
  follow->target = marker;
  follow->destination = home;

  auto* receiver = scene.AddRoot(engine::GameObject::Create("Receiver"))->AddComponent<Receiver>();
  receiver->pointParent = points;
  receiver->pointTemplate = PointTemplate();
  receiver->destination = home;

  if (auto* tunnel = FindRoot(scene, "EnergyTunnel")) {
    following->EnergyTunnelParticles = tunnel->GetComponent<engine::ParticleSystem>();
    // The camera carries the tunnel along, which keeps it in view as the field scrolls by.
    follow->carried.push_back(tunnel);
    auto* path = EnergyPathController::Create(tunnel, EnergyPathAngle)->gameObject();
    if (auto* service = FindRoot(scene, "SettingsPropertiesService")) {
      if (auto* settings = service->GetComponent<SettingsPropertiesService>()) settings->EnergyPath = path;
    }
  }
  following->GlowEffect = FindRoot(scene, "GlowEffect");

  auto* canvas = FindRoot(scene, "Canvas");
  // Without a canvas there are no faders or texts to link, and the follower goes back with its
  // world objects alone.
  if (!canvas) return following;
  if (auto* splash = canvas->FindChild("ScreenChangeSplash"))
    following->ScreenChangeSplash = splash->GetComponent<Fader>();
  // The sky of the screens fades away so the field shows; the pages and the menu go with it.
  if (auto* sky = canvas->FindChild("Background"))
    receiver->CategoriesSplash = following->CategoriesSplash = AddFader(sky);
  if (auto* pages = canvas->Find("SafeArea/MainPages"))
    following->catalogueLayers.push_back(pages->GetComponent<Fader>());
  // The side menu's button sits where the listening's own settings button shows.
  if (auto* menuButton = canvas->Find("SafeArea/SideMenu/MenuButton")) {
    following->catalogueLayers.push_back(AddFader(menuButton));
  }
  if (auto* menu = canvas->Find("SafeArea/BottomMenu")) {
    // A fader already on the menu is used again; AddFader would put a second one on the same
    // object.
    following->catalogueLayers.push_back(menu->GetComponent<Fader>() ? menu->GetComponent<Fader>() : AddFader(menu));
  }
  if (auto* overlay = canvas->Find(std::string("SafeArea/") + OverlayName)) {
    if (auto* box = overlay->FindChild("PhraseBox")) {
      following->textField = box->GetComponent<Fader>();
      // Phrase needs no check of its own: BuildOverlay makes it together with the box that was
      // just found.
      following->Phrase = box->FindChild("Phrase")->GetComponent<engine::Text>();
    }
    if (auto* close = overlay->FindChild("CloseCategoryButton"))
      following->CloseCategoryButton = close->GetComponent<Fader>();
  }
  return following;
}

}  // namespace app
