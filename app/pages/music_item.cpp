/*
 * Shows one track as a row and opens its player on a tap. Init stores the track, sets the texts
 * and starts a routine that requests the picture after ImageDelay seconds. OpenPlayer creates the
 * panel under the page area, hands it the stored track and logs the start of listening. Template
 * puts the component and the picture loader on the root and the drawn parts under a Body child.
 */
#include "app/pages/music_item.h"

#include "app/net/action_log_events.h"
#include "app/pages/music_listening_panel.h"
#include "app/pages/remote_image.h"
#include "app/ui/page_panels_wrapper.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"
#include "engine/core/log.h"

namespace app {
namespace {

constexpr float PictureSize = 68;

}  // namespace

void MusicItem::Awake() {
  if (button) button->AddListener([this] { OpenPlayer(); });
}

void MusicItem::Init(const Music& music) {
  CurrentMusic = music;
  if (Title) Title->text = music.name;
  // The category is both the translation key and the default text.
  if (SubTitle) SubTitle->text = PanelFrame::Tr(music.category, music.category);
  // A track may come without a picture; the item then keeps its empty frame.
  if (!music.image.empty()) StartRoutine(LoadImageLater(music.image));
}

// The url is taken by value because the routine resumes after Init has returned, when a reference
// to the track's field might no longer be valid.
engine::Routine MusicItem::LoadImageLater(std::string url) {
  co_await engine::WaitSeconds(ImageDelay);
  if (remoteImage) remoteImage->SetImage(url);
}

MusicListeningPanel* MusicItem::OpenPlayer() {
  // An item never filled (a teaser with too few tracks) has nothing to play.
  if (CurrentMusic.url.empty()) return nullptr;
  auto* area = PagePanelsWrapper::Instance;
  if (!area || !MusicListeningPanelTemplate) {
    engine::Log::Error("<color=red>The music player has no page area to open in</color>");
    return nullptr;
  }
  auto* panel = MusicListeningPanelTemplate.Instantiate<MusicListeningPanel>(area->gameObject());
  if (!panel) return nullptr;
  panel->Show();
  // This starts the load, so the panel's Awake must have subscribed to the loaded event by now; a
  // load finishing earlier would leave its play button disabled.
  panel->InitPanel(CurrentMusic);
  // Logged last, so a tap that could not open a player is not recorded as listening.
  if (auto* log = ActionLogEvents::instance)
    log->SendAction(ActionType::Start_music_listening, CurrentMusic.name, "", "");
  return panel;
}

engine::ObjectTemplate MusicItem::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("MusicItem");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* item = root->AddComponent<MusicItem>();
    // The item keeps just the recipe; a player is built when OpenPlayer instantiates it.
    item->MusicListeningPanelTemplate = MusicListeningPanel::Template();

    auto* body = PanelFrame::AddImage(root.get(), "Body", engine::RectTransform::Stretch(), theme::SurfaceRaised,
                                      theme::CornerRadius);
    item->button = body->gameObject()->AddComponent<engine::Button>();
    // Equal space above, below and left of the picture: (92 - 68) / 2 = 12.
    const float inset = (Height - PictureSize) / 2;
    const engine::RectTransform pictureRect{
        {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {inset, -PictureSize / 2}, {inset + PictureSize, PictureSize / 2}};
    PanelFrame::AddImage(body->gameObject(), "PictureBack", pictureRect, theme::Surface, 10)->raycastTarget = false;
    auto* picture = PanelFrame::AddImage(body->gameObject(), "Picture", pictureRect, engine::Color{1, 1, 1, 1});
    picture->raycastTarget = false;
    // Hidden at first, so that PictureBack, which has the same rect, shows in its place.
    picture->gameObject()->SetActive(false);
    // On the item's own object, which culling never switches off, so a download outlives a scroll.
    item->remoteImage = root->AddComponent<RemoteImage>();
    item->remoteImage->image = picture;

    // The same 12 again on the picture's right side: 12 * 2 + 68 = 92. Title and SubTitle share
    // this left edge, one in the upper half and one in the lower.
    const float textLeft = inset * 2 + PictureSize;
    item->Title = PanelFrame::AddText(body->gameObject(), "Title", "",
                                      {{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {textLeft, 0}, {-12, -12}}, theme::BodySize,
                                      theme::TextPrimary);
    item->Title->alignment = engine::TextAlignment::Left;
    item->Title->raycastTarget = false;
    item->SubTitle = PanelFrame::AddText(body->gameObject(), "SubTitle", "",
                                         {{0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {textLeft, 12}, {-12, 0}},
                                         theme::CaptionSize, theme::TextSecondary);
    item->SubTitle->alignment = engine::TextAlignment::Left;
    item->SubTitle->raycastTarget = false;
    return root;
  });
}

}  // namespace app
