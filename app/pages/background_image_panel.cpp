#include "app/pages/background_image_panel.h"

#include <exception>
#include <vector>

#include "app/content/data_service.h"
#include "app/pages/background_holder.h"
#include "app/pages/background_image_item.h"
#include "app/pages/background_image_loading_service.h"
#include "app/ui/panel_frame.h"
#include "engine/core/log.h"

namespace app {
namespace {

// Items are named after their picture's file, so the driver and the tests find each one.
std::string ItemName(const Picture& picture) {
  try {
    return "ImageItem-" + BackgroundImageLoadingService::GetFileNameByUrl(picture.url);
  } catch (const std::exception&) {
    return "ImageItem-" + std::to_string(picture.id);
  }
}

}  // namespace

void BackgroundImagePanel::OnEnable() { BuildGrid(); }

// The grid holds as many items as the registry has pictures: the default first, then every
// picture but the last. A grid already of that size is kept as it is.
void BackgroundImagePanel::BuildGrid() {
  auto* registry = DataService::Instance;
  if (!registry || !ItemsContainer || !ImageItem) return;
  const auto& pictures = registry->pictures();
  std::size_t live = 0;
  for (const auto& child : ItemsContainer->Children()) live += child->IsDestroyed() ? 0 : 1;
  if (live == pictures.size()) return;

  for (const auto& child : ItemsContainer->Children()) engine::GameObject::Destroy(child.get());

  auto* defaultItem = ImageItem.Instantiate<BackgroundImageItem>(ItemsContainer);
  defaultItem->gameObject()->SetName("ImageItem-default");
  static const std::optional<Sprite> none;
  defaultItem->InitDefault(BackgroundHolder::Current ? BackgroundHolder::Current->DefaultPicture() : none);
  for (std::size_t i = 0; i + 1 < pictures.size(); ++i) {
    auto* item = ImageItem.Instantiate<BackgroundImageItem>(ItemsContainer);
    item->gameObject()->SetName(ItemName(pictures[i]));
    item->Init(pictures[i]);
  }
}

// Rows of previews from the top; an item whose download failed leaves no gap. The grid ends
// with room to spare, so its last row can be scrolled clear of the screen's lower edge.
void BackgroundImagePanel::LateUpdate() {
  if (!ItemsContainer || !ScrollView) return;
  const float width = ScrollView->ViewBounds().width;
  if (width <= 0) return;
  const float cell = (width - Gap * (Columns + 1)) / Columns;
  const float height = cell / PreviewAspect;
  int index = 0;
  for (const auto& child : ItemsContainer->Children()) {
    if (child->IsDestroyed() || !child->ActiveSelf()) continue;
    const int column = index % Columns;
    const int row = index / Columns;
    const float left = Gap + static_cast<float>(column) * (cell + Gap);
    const float top = Gap + static_cast<float>(row) * (height + Gap);
    child->rect = engine::RectTransform{{0, 1}, {0, 1}, {0, 1}, {left, -top - height}, {left + cell, -top}};
    ++index;
  }
  const int rows = (index + Columns - 1) / Columns;
  const float grid = Gap + static_cast<float>(rows) * (height + Gap) + BottomRoom;
  if (ItemsContainer->rect) ItemsContainer->rect->SetSize({0, grid});
}

engine::ObjectTemplate BackgroundImagePanel::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<BackgroundImagePanel>("BackgroundImagePanel", PanelFrame::Kind::Sheet,
                                                        PanelFrame::Tr("change_background", "Change background"));
    auto* panel = root->GetComponent<BackgroundImagePanel>();
    panel->ImageItem = BackgroundImageItem::Template();
    panel->ScrollView = PanelFrame::AddVerticalScroll(PanelFrame::Content(*root), "ScrollView",
                                                      engine::RectTransform::Stretch(), "ItemsContainer");
    panel->ItemsContainer = panel->ScrollView->content;
    return root;
  });
}

}  // namespace app
