/*
 * Draws one track as a grid cell and keeps its colour in step with the chosen music. Init stores
 * the track and fills the fields. A tap raises an event shared by all cells, and each awake cell
 * compares the event's track with its own to recolour itself, so cells need no knowledge of one
 * another. When a cell is not selected, its colour depends on whether the track's file exists.
 */
#include "app/pages/music_icon.h"

#include <string>

#include "app/audio/music_manager.h"
#include "app/content/data_service.h"
#include "app/prefs/prefs_service.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/files/files.h"

namespace app {
namespace {

// A note: a round head on a stem with a flag.
engine::GameObject* MelodySign(engine::GameObject* parent) {
  auto* holder = parent->AddChild("Melody");
  holder->rect = engine::RectTransform::Stretch();
  const engine::Color ink = theme::TextPrimary;
  PanelFrame::AddShape(holder, "Head", {16, 13}, {-5, -9}, ink, 6.5f, -20);
  PanelFrame::AddShape(holder, "Stem", {3, 28}, {2.5f, 4}, ink, 1.5f);
  PanelFrame::AddShape(holder, "Flag", {11, 3.5f}, {7, 15}, ink, 1.7f, -35);
  return holder;
}

// A leaf: a tilted oval with its middle vein.
engine::GameObject* NatureSign(engine::GameObject* parent) {
  auto* holder = parent->AddChild("Nature");
  holder->rect = engine::RectTransform::Stretch();
  PanelFrame::AddShape(holder, "Leaf", {20, 34}, {0, 2}, theme::TextPrimary, 10, -35);
  // Added after the leaf so that it draws on top, with the same tilt of -35 so that it runs along
  // the leaf's length.
  PanelFrame::AddShape(holder, "Vein", {2, 30}, {0, 1}, theme::SurfaceRaised, 1, -35);
  return holder;
}

}  // namespace

bool MusicIcon::IsOnDevice(const Music& music) {
  // An empty path counts as not on the device. The file system is asked on each call, so a file
  // that has arrived since is noticed the next time Highlight runs.
  const std::string path = MusicManager::GetPathDestinationByUrl(music.url);
  return !path.empty() && engine::FileExists(path);
}

void MusicIcon::Awake() {
  // Reads currentMusic at the tap, so it can be connected here before Init supplies the track.
  if (button) button->AddListener([this] { OnMusicIconClick.Invoke(currentMusic); });
  // The tapped cell hears its own event too: its id matches and it turns selected, while the
  // previously selected cell falls back to its file colour.
  Subscribe(OnMusicIconClick, [this](const Music& music) { Highlight(music.id == currentMusic.id); });
}

void MusicIcon::Init(const Music& music, int index) {
  currentMusic = music;
  if (NumberText) NumberText->text = std::to_string(index);
  const bool melody = music.type == "melody";
  if (Icons[0]) Icons[0]->SetActive(melody);
  if (Icons[1]) Icons[1]->SetActive(!melody);
  if (MelodyText) MelodyText->text = music.name;
  if (NewMarker) NewMarker->SetActive(music.is_new);
  const auto* registry = DataService::Instance;
  // Offline only what can play without a download is offered.
  if (registry && registry->isOfflineMode() && !IsOnDevice(music)) gameObject()->SetActive(false);
  // The stored choice is a url, so the first colouring compares urls, whereas later taps compare
  // ids.
  Highlight(PrefsService::GetSelectedMusicUrl() == music.url);
}

void MusicIcon::Highlight(bool isSelected) {
  if (!IconImage) return;
  // Selection is tested first and outranks the file state, so a chosen track shows the selected
  // colour even before its file is there.
  IconImage->color = isSelected ? selected : IsOnDevice(currentMusic) ? exist : empty;
}

engine::ObjectTemplate MusicIcon::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("MusicIcon");
    root->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {0, -Height}, {Width, 0}};
    auto* icon = root->AddComponent<MusicIcon>();
    icon->button = root->AddComponent<engine::Button>();
    // A clear surface over the whole cell takes the tap.
    root->AddComponent<engine::Image>()->color = engine::Color{0, 0, 0, 0};

    // A corner radius of half the size turns the square into a circle. It spans 4 to 88 below the
    // top, and the name takes the lowest 48 of 140, starting at 92.
    const float disc = 84;
    auto* image = PanelFrame::AddImage(root.get(), "IconImage",
                                       {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-disc / 2, -disc - 4}, {disc / 2, -4}},
                                       icon->exist, disc / 2);
    image->raycastTarget = false;
    icon->IconImage = image;
    // Both signs are built on the disc and one starts hidden, so they do not overlap before Init
    // picks by type.
    icon->Icons[0] = MelodySign(image->gameObject());
    icon->Icons[1] = NatureSign(image->gameObject());
    icon->Icons[1]->SetActive(false);

    auto* number = PanelFrame::AddText(image->gameObject(), "NumberText", "",
                                       {{0, 0}, {0, 0}, {0, 0}, {-4, -4}, {22, 22}}, 12, theme::TextSecondary);
    number->raycastTarget = false;
    icon->NumberText = number;

    auto* marker =
        PanelFrame::AddImage(root.get(), "NewMarker", {{1, 1}, {1, 1}, {1, 1}, {-48, -24}, {-6, -6}}, theme::Accent, 9);
    marker->raycastTarget = false;
    PanelFrame::AddText(marker->gameObject(), "Text", theme::NewMarkText, engine::RectTransform::Stretch(), 11,
                        theme::TextOnAccent)
        ->raycastTarget = false;
    icon->NewMarker = marker->gameObject();
    icon->NewMarker->SetActive(false);

    auto* name = PanelFrame::AddText(root.get(), "MelodyText", "", {{0, 0}, {1, 0}, {0.5f, 0}, {2, 0}, {-2, 48}},
                                     theme::CaptionSize, theme::TextPrimary);
    name->raycastTarget = false;
    icon->MelodyText = name;
    return root;
  });
}

}  // namespace app
