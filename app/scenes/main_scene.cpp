/*
 * Builds the object tree of the main scene in one pass: the services on roots of their own, then
 * one canvas with the sky, pages, menus, overlays and splash, then the glow, the light tunnel and
 * the listening world. Child order on the canvas is drawing order, so a moved block changes what
 * covers what. Panels and pages are handed to PanelsWrapper as templates, not built in place. The
 * last steps connect the parts through raw pointers to objects that the scene owns by then, which
 * is why they follow everything they point to.
 */
#include "app/scenes/main_scene.h"

#include <cstdint>
#include <string>

#include "app/account/about_app_panel.h"
#include "app/account/auth_panel.h"
#include "app/account/gender_panel.h"
#include "app/account/profile_page.h"
#include "app/account/rate_us_panel.h"
#include "app/account/settings.h"
#include "app/account/share_message_panel.h"
#include "app/account/share_notice.h"
#include "app/audio/music_manager.h"
#include "app/audio/sounds_controller.h"
#include "app/audio/timer_manager.h"
#include "app/audio/voice_download_manager.h"
#include "app/listening/category_info_panel.h"
#include "app/listening/following.h"
#include "app/listening/game_play_my_phrases_tutorial.h"
#include "app/listening/game_play_panel.h"
#include "app/listening/game_play_tutorial.h"
#include "app/listening/leave_game.h"
#include "app/listening/listening_screen.h"
#include "app/listening/phrases_manager_panel.h"
#include "app/listening/phrases_tutorial.h"
#include "app/listening/play_phrases_panel.h"
#include "app/listening/remind_phrase_panel.h"
#include "app/listening/settings_properties_service.h"
#include "app/listening/timer_panel.h"
#include "app/listening/voice_selector.h"
#include "app/onboarding/welcome_panel.h"
#include "app/ownphrases/ai_panel.h"
#include "app/ownphrases/my_own_phrases_attention_panel.h"
#include "app/ownphrases/my_phrases_add_panel.h"
#include "app/ownphrases/my_phrases_category_edit_panel.h"
#include "app/ownphrases/my_phrases_category_panel.h"
#include "app/ownphrases/my_phrases_downloader.h"
#include "app/ownphrases/my_phrases_edit_panel.h"
#include "app/ownphrases/my_phrases_manager.h"
#include "app/ownphrases/my_phrases_notices.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/pages/affirmations_page.h"
#include "app/pages/articles_page.h"
#include "app/pages/category_icon.h"
#include "app/pages/category_icon_art.h"
#include "app/pages/favorites_phrase.h"
#include "app/pages/music_page.h"
#include "app/reminders/last_notification_check.h"
#include "app/talks/virtual_mentor_page.h"
#include "app/reminders/notification_settings_panel.h"
#include "app/scenes/panels_wrapper.h"
#include "app/scenes/scene_panels.h"
#include "app/startup/initial_translation.h"
#include "app/state/black_list_manager.h"
#include "app/state/favorite_manager.h"
#include "app/state/phrase_play_count_manager.h"
#include "app/state/progress_manager.h"
#include "app/ui/app_menu.h"
#include "app/ui/canvas_resolution.h"
#include "app/ui/fader.h"
#include "app/ui/main_loadings_manager.h"
#include "app/ui/main_menu_controller.h"
#include "app/ui/main_pages_panel.h"
#include "app/ui/message_popup.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/save_area.h"
#include "app/ui/screen_parts.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/world/glow_settings.h"
#include "engine/world/particle_system.h"

namespace app {
namespace {

// The new child belongs to the parent; the returned pointer is for adding components and children.
engine::GameObject* AddStretched(engine::GameObject* parent, const std::string& name) {
  auto* object = parent->AddChild(name);
  object->rect = engine::RectTransform::Stretch();
  return object;
}

// Shapes are decoration: with raycastTarget off they do not catch touches meant for the controls
// around them.
engine::Image* AddShape(engine::GameObject* parent, const std::string& name, engine::RectTransform rect,
                        engine::Color color, float cornerRadius = 0) {
  auto* object = parent->AddChild(name);
  object->rect = rect;
  auto* image = object->AddComponent<engine::Image>();
  image->color = color;
  image->cornerRadius = cornerRadius;
  image->raycastTarget = false;
  return image;
}

// The night sky: the deep colour under translucent bands that darken it
// towards the top and a fixed field of stars. No moon of its own: the pages
// lie over the sky and the main page's picture has one.
void AddBackground(engine::GameObject* canvas) {
  auto* sky = AddStretched(canvas, "Background");
  AddShape(sky, "Sky", engine::RectTransform::Stretch(), theme::SkyBottom);
  constexpr int Bands = 16;
  // Each band reaches from its own height to the top, so they pile up: one layer at the bottom,
  // all 16 at the top. At 0.09 each, the top colour covers 9 percent at the bottom and about 78
  // percent at the top (1 - 0.91^16), in steps too small to show hard edges.
  for (int i = 0; i < Bands; ++i) {
    engine::Color band = theme::SkyTop;
    band.a = 0.09f;
    // The cast comes before the division; in whole numbers i / Bands would be 0 for every band,
    // and the gradient would be lost.
    const float from = static_cast<float>(i) / Bands;
    AddShape(sky, "Band" + std::to_string(i), {{0, from}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, band);
  }
  // A fixed sequence, so every start and every screenshot shows the same sky.
  std::uint32_t seed = 20240611u;
  // A linear congruential generator whose unsigned overflow wraps by the rules of the language, so
  // the sequence is the same on every platform. The low 8 bits, the least random ones, are
  // dropped; the remaining 24 fit a float exactly and give a value from 0 up to but not including
  // 1.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  // Each star draws six numbers: two for the place, two for the size, one for the colour and one
  // for the opacity. One more or one fewer draw in this loop shifts every star after it and
  // changes the whole sky.
  for (int i = 0; i < 48; ++i) {
    // Braces evaluate from left to right, so x is drawn before y. The height starts at 0.15, which
    // keeps the lowest strip free of stars.
    const engine::Vec2 at{next(), 0.15f + 0.85f * next()};
    // The product of two draws leans towards 0, so most stars stay near 1.5 and few come close to
    // 4.
    const float size = 1.5f + 2.5f * next() * next();
    engine::Color star = next() < 0.2f ? theme::Accent : theme::TextPrimary;
    star.a = 0.25f + 0.6f * next();
    // Both anchors sit on the same point and the offsets reach half the size each way; with a
    // corner radius of half the size the square becomes a round dot.
    AddShape(sky, "Star" + std::to_string(i), {at, at, {0.5f, 0.5f}, {-size / 2, -size / 2}, {size / 2, size / 2}},
             star, size / 2);
  }
}

// The chosen background picture over the sky, hidden while the sky itself is the background.
Fader* AddLandscape(engine::GameObject* canvas) {
  auto* landscape = AddShape(canvas, "Landscape", engine::RectTransform::Stretch(), {1, 1, 1, 1})->gameObject();
  // A veil of the night over the picture keeps the light texts of the pages readable on a bright one.
  engine::Color veil = theme::SkyTop;
  veil.a = 0.3f;
  // A child of the picture, so it is shown and hidden together with it and does not darken the
  // bare sky.
  AddShape(landscape, "Veil", engine::RectTransform::Stretch(), veil);
  landscape->AddComponent<engine::CanvasGroup>();
  auto* fader = landscape->AddComponent<Fader>();
  // The back key must not take the background away; SettingsPropertiesService gets this fader as
  // its BackgroundPanel.
  fader->handleEscapeClick = false;
  landscape->SetActive(false);
  return fader;
}

// Light streaming out of the centre as if through a tunnel; hidden until a listening shows it.
engine::ParticleSystem* AddEnergyTunnel(engine::Scene& scene) {
  auto* tunnel = scene.AddRoot(engine::GameObject::Create("EnergyTunnel"));
  auto* particles = tunnel->AddComponent<engine::ParticleSystem>();
  particles->startColor = engine::Color{theme::Glow.r, theme::Glow.g, theme::Glow.b, 0.55f};
  particles->startSize = 0.07f;
  particles->startLifetime = 2.4f;
  particles->startSpeed = 2.6f;
  // At 45 particles a second, each living 2.4 seconds, about 108 are alive at once, well below the
  // limit of 300. A rate above 125 would run into that limit and thin the stream out.
  particles->emissionRate = 45;
  particles->maxParticles = 300;
  particles->shapeRadius = 0.25f;
  // Too faint to glow by itself: the stream repaints only around its particles.
  particles->glows = false;
  tunnel->SetActive(false);
  return particles;
}

// Fills the template fields of the wrapper; BuildMainScene itself sets only PagesContainer, so a
// new panel or page needs its line here. ScenePanels and MyPhrasesNotices supply the ones made by
// a named function instead of a panel type's own Template. The time picker is not among them,
// because each TimePickerButton holds its own template.
void AssignTemplates(PanelsWrapper& panels) {
  panels.GamePlayPanelTemplate = GamePlayPanel::Template();
  panels.PlayPhrasesPanelTemplate = PlayPhrasesPanel::Template();
  panels.GamePlayTutorialTemplate = GamePlayTutorial::Template();
  panels.GamePlayMyPhrasesTutorialTemplate = GamePlayMyPhrasesTutorial::Template();
  panels.CategoryInfoPanelTemplate = CategoryInfoPanel::Template();
  panels.PhrasesManagerPanelTemplate = PhrasesManagerPanel::Template();
  panels.VoiceSelectorTemplate = VoiceSelector::Template();
  panels.TimerPanelTemplate = TimerPanel::Template();
  panels.RemindPhrasePanelTemplate = RemindPhrasePanel::Template();
  panels.SettingsPanelTemplate = Settings::Template();
  panels.NotificationsSettingsPanelTemplate = NotificationSettingsPanel::Template();
  panels.AboutAppTemplate = AboutAppPanel::Template();
  panels.AuthPanelTemplate = AuthPanel::Template();
  panels.GenderPanelTemplate = GenderPanel::Template();
  panels.WelcomePanelTemplate = WelcomePanel::Template();
  panels.MyPhrasesCategoryPanelTemplate = MyPhrasesCategoryPanel::Template();
  panels.MyOwnPhrasesAttentionPanelTemplate = MyOwnPhrasesAttentionPanel::Template();
  panels.PhrasesTutorialPanelTemplate = PhrasesTutorial::Template();
  panels.MyPhrasesInfoTutorialPanelTemplate = ScenePanels::MyPhrasesInfoTutorial();
  panels.AiPanelTemplate = AiPanel::Template();
  panels.MyPhrasesAddPanelTemplate = MyPhrasesAddPanel::Template();
  panels.MyPhrasesEditPanelTemplate = MyPhrasesEditPanel::Template();
  panels.MyPhrasesCategoryEditPanelTemplate = MyPhrasesCategoryEditPanel::Template();
  panels.MyPhrasesNoEditPanelTemplate = MyPhrasesNotices::NoEditPanel();
  panels.MyPhrasesTutorialTemplate = MyPhrasesNotices::Tutorial();
  panels.MessagePanelTemplate = MessagePopup::Template();
  panels.SharePanelTemplate = ShareMessagePanel::Template();
  panels.RateUsPanelTemplate = RateUsPanel::Template();
  panels.ShareNoticeTemplate = ShareNotice::Template();
  panels.OfflineModePanelTemplate = ScenePanels::OfflineMode();
  panels.UpdatePanelTemplate = ScenePanels::NewVersion();
  panels.CloseAppPanelTemplate = ScenePanels::CloseApp();

  panels.AffirmationsPageTemplate = AffirmationsPage::Template();
  panels.VirtualMentorPageTemplate = VirtualMentorPage::Template();
  panels.MusicPageTemplate = MusicPage::Template();
  panels.ArticlesPageTemplate = ArticlesPage::Template();
  panels.ProfilePageTemplate = ProfilePage::Template();
}

// The own-phrase screens draw their category icons from the catalogue's icon set.
void HandOverIconArt() {
  // These hooks are shared by all own-phrase widgets and outlive this call, so the functions put
  // in them capture nothing.
  auto& art = MyPhrasesWidgets::iconArt;
  art.create = [](engine::GameObject* parent, engine::RectTransform rect) {
    return CategoryIcon::Create(parent, rect, theme::TextOnAccent, theme::Accent)->gameObject();
  };
  art.set = [](engine::GameObject* icon, int index) {
    // An icon object without a CategoryIcon, or an index outside 0 to IconCount() - 1, leaves the
    // drawing as it was. An index kept from a larger icon set is therefore ignored.
    auto* drawn = icon->GetComponent<CategoryIcon>();
    if (drawn && index >= 0 && index < drawn->IconCount()) drawn->SetIcon(index);
  };
  art.count = CategoryIconArt::Count;
}

}  // namespace

// Expects a scene to which it can add its roots, and runs once for it: a second call would add
// every service and the canvas again. The icon hooks come first, so they are set before any object
// of this scene exists.
void BuildMainScene(engine::Scene& scene) {
  HandOverIconArt();
  // From here to LastNotificationCheck each service has a root object of its own. None of them
  // hangs under the canvas, so hiding or fading a part of the interface does not touch them.
  scene.AddRoot(engine::GameObject::Create("LeaveGame"))->AddComponent<LeaveGame>();
  scene.AddRoot(engine::GameObject::Create("MainLoadingsManager"))->AddComponent<MainLoadingsManager>();
  scene.AddRoot(engine::GameObject::Create("SoundsController"))->AddComponent<SoundsController>();
  scene.AddRoot(engine::GameObject::Create("TimerManager"))->AddComponent<TimerManager>();
  scene.AddRoot(engine::GameObject::Create("VoiceDownloadManager"))->AddComponent<VoiceDownloadManager>();
  scene.AddRoot(engine::GameObject::Create("MusicManager"))->AddComponent<MusicManager>();
  scene.AddRoot(engine::GameObject::Create("MyPhrasesManager"))->AddComponent<MyPhrasesManager>();
  scene.AddRoot(engine::GameObject::Create("MyPhrasesDownloader"))->AddComponent<MyPhrasesDownloader>();
  // Favourite points glow warm gold; excluded ones fade to a dim grey-violet, still seen as points.
  auto* favorites = scene.AddRoot(engine::GameObject::Create("FavoriteManager"))->AddComponent<FavoriteManager>();
  favorites->FavoritePointColor = theme::Accent;
  favorites->FavoritePointImpulseColor = engine::Color::Rgb(255, 214, 140, 200);
  favorites->PhraseTemplate = FavoritesPhrase::Template();
  auto* blackList = scene.AddRoot(engine::GameObject::Create("BlackListManager"))->AddComponent<BlackListManager>();
  blackList->BlackPointColor = engine::Color::Rgb(132, 124, 160, 200);
  blackList->BlackPointImpulseColor = engine::Color::Rgb(104, 96, 132, 60);
  scene.AddRoot(engine::GameObject::Create("ProgressManager"))->AddComponent<ProgressManager>();
  scene.AddRoot(engine::GameObject::Create("PhrasePlayCountManager"))->AddComponent<PhrasePlayCountManager>();
  scene.AddRoot(engine::GameObject::Create("LastNotificationCheck"))->AddComponent<LastNotificationCheck>();

  // This variable owns the canvas until AddRoot takes it over below. The whole interface is built
  // under it first, so it joins the scene complete and not piece by piece.
  auto canvas = engine::GameObject::Create("Canvas");
  canvas->rect = engine::RectTransform::Stretch();
  // A search up the tree for the enclosing canvas, as TimePickerButton makes it, ends at this
  // component; a picker opened from a button below it is placed directly on this object.
  auto* scaler = canvas->AddComponent<engine::Canvas>();
  canvas->AddComponent<CanvasResolution>()->splashCanvas = scaler;
  // Sky and picture are children of the canvas and not of SafeArea, so they fill the screen to its
  // edges while pages, menus and panels keep within the safe area.
  AddBackground(canvas.get());
  auto* landscape = AddLandscape(canvas.get());

  auto* safe = AddStretched(canvas.get(), "SafeArea");
  safe->AddComponent<SaveArea>();

  // Drawn in this order: pages, the listening panels of the page area, the
  // menus, then every overlay on top.
  auto* pagesArea = safe->AddChild("MainPages");
  // The lower edge is raised by BottomMenuHeight, the same constant that gives the bottom menu its
  // height. The two must stay equal, or the pages would run under the menu or leave a gap above
  // it.
  pagesArea->rect = engine::RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, theme::BottomMenuHeight}, {0, 0}};
  pagesArea->AddComponent<engine::CanvasGroup>();
  // The pages area is hidden only on request, never by the back key.
  pagesArea->AddComponent<Fader>()->handleEscapeClick = false;
  pagesArea->AddComponent<MainPagesPanel>();
  auto* pages = AddStretched(pagesArea, "PagesContainer");

  // Covers the whole safe area, the strip of the bottom menu included; the menu stays visible
  // because it is added later.
  AddStretched(safe, "PagePanelsWrapper")->AddComponent<PagePanelsWrapper>();

  auto* bottomMenu = safe->AddChild("BottomMenu");
  bottomMenu->rect = engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, theme::BottomMenuHeight}};
  AppMenu::Build(*bottomMenu);
  // Added after the bottom menu, so the side menu lies over it.
  MainMenuController::Build(*AddStretched(safe, "SideMenu"));

  // Lies over both menus but under the panels of PanelsWrapper, which come next.
  ListeningScreen::BuildOverlay(safe);

  auto* panelsObject = AddStretched(safe, "PanelsWrapper");
  auto* panels = panelsObject->AddComponent<PanelsWrapper>();
  // The container sits inside MainPages, early in the drawing order. Pages put there stay below
  // the menus, although the wrapper that holds the pointer is drawn above them.
  panels->PagesContainer = pages;
  AssignTemplates(*panels);

  // Over everything: the start screen once more, so the change of scene does not flash; the
  // path follower shows it at creation and fades it away.
  auto* splash = AddStretched(canvas.get(), "ScreenChangeSplash");
  // Touches pass through the splash, so the screen below can be used while it is still fading.
  splash->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
  splash->AddComponent<Fader>()->handleEscapeClick = false;
  ScreenParts::AddStartBackdrop(splash);

  // The variable is empty after this move, but the object itself stays where it is: landscape,
  // pages and panels remain valid and are used below.
  scene.AddRoot(std::move(canvas));

  // The listening screen shows the glow with the tunnel; the service switches it per the settings.
  auto* glow = scene.AddRoot(engine::GameObject::Create("GlowEffect"));
  glow->AddComponent<engine::GlowSettings>();
  // Off at the start, like the tunnel and the picture: these effects wait for a listening or a
  // setting to show them.
  glow->SetActive(false);
  auto* settings =
      scene.AddRoot(engine::GameObject::Create("SettingsPropertiesService"))->AddComponent<SettingsPropertiesService>();
  settings->BackgroundPanel = landscape;
  // The call also adds the tunnel to the scene as a root, so it has to stand before BuildWorld.
  settings->EnergyTunnelParticles = AddEnergyTunnel(scene);
  // Last: it links to the tunnel, the glow and the layers built above.
  Following* following = ListeningScreen::BuildWorld(scene);
  // Asks the wrapper for the panel at each call instead of keeping a pointer to it, since at this
  // point only the panel's template has been assigned. The wrapper is captured as a raw pointer
  // and must live as long as the controls use this source.
  following->controls.source = [panels] { return panels->GetGamePlayPanel(); };
}

}  // namespace app
