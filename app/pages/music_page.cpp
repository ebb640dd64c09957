/*
 * Builds the page that lists the music tracks. Template wraps a builder that makes the whole
 * object tree: a page frame, a fixed intro of two texts, and below it a vertical scroll that
 * carries both the culling controller and the track list. The builder wires these parts together
 * before it returns the root, so the list has its item template, parent, controller and spinner
 * from the start. Start then tells the app menu which entry is current.
 */
#include "app/pages/music_page.h"

#include "app/pages/music_item.h"
#include "app/pages/music_list.h"
#include "app/pages/scroll_view_controller.h"
#include "app/ui/app_menu.h"
#include "app/ui/load_bar.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

// Shared by the description and the scroll so that they can't overlap: the description ends 76
// below the top (84 - 8) and the list starts at 84.
constexpr float IntroHeight = 84;

}  // namespace

engine::ObjectTemplate MusicPage::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<MusicPage>("MusicPage", PanelFrame::Kind::Page, PanelFrame::Tr("music", "Music"));
    auto* content = PanelFrame::Content(*root);

    auto* heading =
        PanelFrame::AddText(content, "MusicTitle", PanelFrame::Tr("music_title", "Music for the soul"),
                            {{0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {0, 0}}, theme::BodySize + 2, theme::TextPrimary);
    heading->alignment = engine::TextAlignment::Left;
    heading->raycastTarget = false;
    auto* description = PanelFrame::AddText(
        content, "MusicDescription",
        PanelFrame::Tr("music_description", "Melodies and nature sounds for meditation, rest and sleep"),
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -IntroHeight + 8}, {0, -32}}, theme::CaptionSize, theme::TextSecondary);
    description->alignment = engine::TextAlignment::Left;
    description->raycastTarget = false;

    auto* scroll = PanelFrame::AddVerticalScroll(content, "MusicList",
                                                 {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, -IntroHeight}}, "Tracks");
    // Sits on the same object as the list and is given the scroll view directly, so it needn't
    // look it up when enabled.
    auto* culling = scroll->gameObject()->AddComponent<ScrollViewController>();
    culling->scrollView = scroll;
    auto* list = scroll->gameObject()->AddComponent<MusicList>();
    list->MusicItemTemplate = MusicItem::Template();
    list->parent = scroll->content;
    list->scrollViewController = culling;
    // The spinner cuts its arc from a disc of the colour behind it: its own raised disc.
    auto* loading =
        PanelFrame::AddImage(scroll->gameObject(), "Loading", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {-36, -120}, {36, -48}},
                             theme::SurfaceRaised, 36);
    loading->raycastTarget = false;
    LoadBar::AddSpinner(loading->gameObject(), "Spinner", 48, theme::SurfaceRaised);
    list->loading = loading->gameObject();
    return root;
  });
}

void MusicPage::Start() { AppMenu::onPageChange.Invoke(AppMenuItem::Music); }

}  // namespace app
