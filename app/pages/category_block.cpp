/*
 * Makes a list tile in two stages. Template builds the root, one body child and its button; Draw
 * adds the icon, texts and marks when DrawWhenShown is first enabled on that body. The category
 * may arrive before or after drawing: InitCategoryBlockData and Draw both end in ShowCategory,
 * which does nothing until both have happened. After that, the pinned mark follows the manager's
 * update event, and a tap raises OnCategoryOpen with the current category.
 */
#include "app/pages/category_block.h"

#include <algorithm>

#include "app/pages/categories_manager.h"
#include "app/pages/category_icons.h"
#include "app/state/app_user_settings_manager.h"
#include "app/state/favorite_manager.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/image.h"

namespace app {
namespace {

// Gives the icon a square from x 18 to 74, and from 28 below the tile's middle to 28 above it.
constexpr float IconSize = 56;

// The sign of an audience: a ring with a short arrow (male) or cross (female).
engine::GameObject* AudienceSign(engine::GameObject* parent, const std::string& name, bool male) {
  auto* holder = parent->AddChild(name);
  holder->rect = engine::RectTransform::Stretch();
  const engine::Color ink = theme::TextSecondary;
  // A disc of 14 under a hole of 8 leaves a band 3 wide. The hole is painted in the body's colour,
  // so the two colours have to change together. The ring is shifted to leave room for the arrow at
  // the upper right or the cross below.
  auto* ring = PanelFrame::AddShape(holder, "Ring", {14, 14}, {male ? -2.0f : 0.0f, male ? -2.0f : 3.0f}, ink, 7);
  PanelFrame::AddShape(ring->gameObject(), "Hole", {8, 8}, {}, theme::SurfaceRaised, 4);
  if (male) {
    PanelFrame::AddShape(holder, "Stem", {2.4f, 8}, {5, 5}, ink, 1.2f, -45);
    PanelFrame::AddShape(holder, "Head", {6, 2.4f}, {7.5f, 8.6f}, ink, 1.2f);
    PanelFrame::AddShape(holder, "Head", {2.4f, 6}, {9.3f, 6.8f}, ink, 1.2f);
  } else {
    PanelFrame::AddShape(holder, "Stem", {2.4f, 8}, {0, -7}, ink, 1.2f);
    PanelFrame::AddShape(holder, "Bar", {8, 2.4f}, {0, -7}, ink, 1.2f);
  }
  return holder;
}

// A map pin, tilted.
engine::GameObject* Pin(engine::GameObject* parent) {
  auto* holder = parent->AddChild("PinnedImage");
  // A box of 20 by 20, set 10 in from the tile's top right corner.
  holder->rect = engine::RectTransform{{1, 1}, {1, 1}, {1, 1}, {-30, -30}, {-10, -10}};
  auto* head = PanelFrame::AddShape(holder, "Head", {12, 12}, {1.5f, 2.5f}, theme::Accent, 6);
  head->gameObject()->transform.rotation.z = -30;
  PanelFrame::AddShape(holder, "Needle", {2.4f, 9}, {-2.5f, -4.5f}, theme::Accent, 1.2f, -30);
  return holder;
}

// On the tile's drawn child: the parts are made when it is first shown.
class DrawWhenShown : public engine::Component {
 public:
  explicit DrawWhenShown(CategoryBlock* tile) : tile_(tile) {}

 protected:
  // Runs again whenever culling switches the body back on; Draw returns at once after the first
  // time.
  void OnEnable() override { tile_->Draw(); }

 private:
  // The tile is a component of this object's parent, not owned here.
  CategoryBlock* tile_;
};

}  // namespace

bool CategoryBlock::IsPinned(const std::string& categoryId) {
  const auto* manager = AppUserSettingsManager::Instance;
  // Without settings nothing counts as pinned, which agrees with the order CategoriesManager
  // builds in that case.
  if (!manager) return false;
  const auto& pinned = manager->data.pinned_categories;
  return std::find(pinned.begin(), pinned.end(), categoryId) != pinned.end();
}

void CategoryBlock::OnEnable() {
  // The search switches the tile's object off and on; without this guard each return would add a
  // listener, and one tap would raise the event several times.
  if (bound) return;
  bound = true;
  if (Button) {
    Button->AddListener([this] {
      // Read at the time of the tap, so the tile opens the category it was last given, and nothing
      // before it has one.
      if (currentCategory) OnCategoryOpen.Invoke(*currentCategory);
    });
  }
  UpdatePinnedMark();
  Subscribe(CategoriesManager::OnShouldAllCategoriesUpdate, [this] { UpdatePinnedMark(); });
}

void CategoryBlock::InitCategoryBlockData(const Category& category) {
  currentCategory = &category;
  ShowCategory();
}

void CategoryBlock::ShowCategory() {
  if (!currentCategory || !drawn) return;
  const Category& category = *currentCategory;
  // Starts from the sign for everyone, which then stands for an empty or unknown value and also
  // resets a tile given another category.
  ShowAudienceIcon(0);
  if (category.sex == "male") ShowAudienceIcon(1);
  if (category.sex == "female") ShowAudienceIcon(2);
  if (NewCategoryMarker) NewCategoryMarker->SetActive(category.is_new);
  if (categoryIcons) categoryIcons->SetCurrentIconIndex(category.icon);
  if (Name) Name->text = category.name;
  UpdatePinnedMark();
}

void CategoryBlock::UpdateFavoriteCounts() {
  // A tile not yet drawn has no text to fill. Without a favourites manager the count shown is 0.
  if (!FavoriteCounterText || !currentCategory) return;
  const auto* favorites = FavoriteManager::Instance;
  const std::size_t count = favorites ? favorites->CountPhrasesByCategoryId(currentCategory->id) : 0;
  FavoriteCounterText->text = std::to_string(count);
}

// The index goes into Icons unchecked, so it has to be 0, 1 or 2.
void CategoryBlock::ShowAudienceIcon(int index) {
  shownAudience = index;
  // The signs are drawn when first shown: most tiles are for everyone.
  if (!Icons[index] && CategoryIcon)
    Icons[index] = AudienceSign(CategoryIcon, index == 1 ? "Male" : "Female", index == 1);
  for (int i = 0; i < static_cast<int>(Icons.size()); ++i) {
    if (Icons[i]) Icons[i]->SetActive(i == index);
  }
}

void CategoryBlock::UpdatePinnedMark() {
  // A tile without a category shows no pin.
  if (PinnedImage) PinnedImage->SetActive(currentCategory && IsPinned(currentCategory->id));
}

void CategoryBlock::HideUntilShown() {
  // Once the parts exist there is nothing to put off, and the body stays as culling left it.
  if (bodyObject && !drawn) bodyObject->SetActive(false);
}

void CategoryBlock::Draw() {
  if (drawn || !bodyObject) return;
  // Set before the parts are made, because ShowCategory at the end returns early while it is
  // false.
  drawn = true;
  auto* object = bodyObject;
  categoryIcons = CategoryIcons::Create(
      object, {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {18, -IconSize / 2}, {18 + IconSize, IconSize / 2}}, theme::Accent,
      theme::Surface);

  // Starts 20 right of the icon's edge at 74 and stops 70 short of the right side, where the pin,
  // audience sign and favourite count sit.
  Name = PanelFrame::AddText(object, "Name", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {94, 10}, {-70, -10}}, theme::BodySize,
                             theme::TextPrimary);
  Name->alignment = engine::TextAlignment::Left;
  // The texts and the marker take no taps, leaving them to the button on the body.
  Name->raycastTarget = false;

  auto* audience = object->AddChild("CategoryIcon");
  audience->rect = engine::RectTransform{{1, 0}, {1, 0}, {0.5f, 0.5f}, {-46, 14}, {-22, 38}};
  CategoryIcon = audience;
  // Filled before ShowAudienceIcon(0) runs, which would otherwise draw a female sign into the
  // empty slot.
  Icons[0] = audience->AddChild("Everyone");

  auto* marker = PanelFrame::AddImage(object, "NewCategoryMarker", {{0, 1}, {0, 1}, {0, 1}, {70, -24}, {116, -6}},
                                      theme::Accent, 9);
  marker->raycastTarget = false;
  PanelFrame::AddText(marker->gameObject(), "Text", theme::NewMarkText, engine::RectTransform::Stretch(), 12,
                      theme::TextOnAccent)
      ->raycastTarget = false;
  NewCategoryMarker = marker->gameObject();
  NewCategoryMarker->SetActive(false);

  PinnedImage = Pin(object);
  PinnedImage->SetActive(false);

  FavoriteCounterText =
      PanelFrame::AddText(object, "FavoriteCounterText", "", {{1, 0}, {1, 0}, {1, 0}, {-70, 40}, {-18, 62}},
                          theme::CaptionSize, theme::TextSecondary);
  FavoriteCounterText->raycastTarget = false;
  ShowAudienceIcon(0);
  // Fills the new parts if the category is already known; otherwise InitCategoryBlockData does so
  // later.
  ShowCategory();
}

engine::ObjectTemplate CategoryBlock::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("CategoryBlock");
    // Hangs from the container's top edge with its pivot at the top, so an anchored y of 0 is row
    // 0 and CategoriesManager moves it down by whole rows.
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* tile = root->AddComponent<CategoryBlock>();

    auto* body = PanelFrame::AddImage(root.get(), "Body", engine::RectTransform::Stretch(), theme::SurfaceRaised,
                                      theme::CornerRadius);
    tile->bodyObject = body->gameObject();
    tile->Button = tile->bodyObject->AddComponent<engine::Button>();
    // Added after bodyObject is set, since Draw does nothing without it.
    tile->bodyObject->AddComponent<DrawWhenShown>(tile);
    return root;
  });
}

}  // namespace app
