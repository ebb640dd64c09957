/*
 * Builds the teaser in two stages. Create lays out the heading, the button and two unfilled items;
 * Start later connects the button and hands the registry's first two tracks to the items.
 */
#include "app/pages/main_page_music.h"

#include "app/content/data_service.h"
#include "app/pages/music_item.h"
#include "app/ui/overlay_host.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"

namespace app {
namespace {

constexpr float MusicGap = 12;

}  // namespace

void MainPageMusic::Start() {
  if (GoToPageButton) {
    GoToPageButton->AddListener([] {
      if (auto* panels = OverlayHost::Instance) panels->ShowMusicPage();
    });
  }
  // Checked after the button is connected, so the way to the music page works even without a
  // registry.
  const auto* registry = DataService::Instance;
  if (!registry) return;
  const auto& music = registry->music();
  // A registry with fewer tracks leaves the item it lacks empty.
  if (preview1 && music.size() > 0) preview1->Init(music[0]);
  if (preview2 && music.size() > 1) preview2->Init(music[1]);
}

MainPageMusic* MainPageMusic::Create(engine::GameObject* parent, engine::RectTransform rect) {
  auto* object = parent->AddChild("MainPageMusic");
  object->rect = rect;
  auto* teaser = object->AddComponent<MainPageMusic>();

  // The heading stops 130 from the right edge and the button begins at 124, which leaves 6 between
  // them.
  auto* heading = PanelFrame::AddText(object, "Heading", PanelFrame::Tr("music_title", "Music for the soul"),
                                      {{0, 1}, {1, 1}, {0.5f, 1}, {0, -HeadingHeight + 4}, {-130, 0}}, theme::BodySize,
                                      theme::TextPrimary);
  heading->alignment = engine::TextAlignment::Left;
  heading->raycastTarget = false;
  teaser->GoToPageButton = PanelFrame::AddButton(object, "GoToPageButton", PanelFrame::Tr("all_music", "All music"),
                                                 {{1, 1}, {1, 1}, {1, 1}, {-124, -HeadingHeight + 4}, {0, -2}}, false);
  if (auto* label = teaser->GoToPageButton->gameObject()->Find("Text")) {
    label->GetComponent<engine::Text>()->fontSize = theme::CaptionSize;
  }

  const auto itemTemplate = MusicItem::Template();
  // Replaces the template's full-width rect. The item spans 40 to 132 below the top, which is the
  // 92 of MusicItem::Height.
  const auto place = [&](float from, float to, float left, float right) {
    auto* item = itemTemplate.Instantiate<MusicItem>(object);
    item->gameObject()->rect =
        engine::RectTransform{{from, 1}, {to, 1}, {0.5f, 1}, {left, -Height}, {right, -HeadingHeight}};
    return item;
  };
  // Each item gives up 6 on its inner side, which together makes the gap of 12.
  teaser->preview1 = place(0, 0.5f, 0, -MusicGap / 2);
  teaser->preview2 = place(0.5f, 1, MusicGap / 2, 0);
  return teaser;
}

}  // namespace app
