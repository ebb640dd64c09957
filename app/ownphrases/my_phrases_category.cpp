/*
 * Shows one own category as a list row and passes the user's actions on. The switch and the edit
 * button raise static events that carry currentItem, while the remove button deletes the category
 * from the stored data and then destroys the row. Changes made elsewhere come back through
 * OnCategoryChanged, and Redraw paints the widgets from currentItem.
 */
#include "app/ownphrases/my_phrases_category.h"

#include "app/ownphrases/my_phrases_data.h"
#include "app/ownphrases/my_phrases_widgets.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace app {
namespace {

const engine::Color PollingNameColor{0.18f, 0.83f, 0.69f, 1};
const engine::Color PollingIconColor{0, 1, 0.7f, 1};

}  // namespace

void MyPhrasesCategory::Awake() {
  if (ActiveSwitcher) {
    Subscribe(ActiveSwitcher->onValueChanged, [this](bool) {
      // The switch's new value is ignored and the item is toggled instead, so the two agree only
      // while Redraw keeps the switch in step with currentItem.active. Nothing is saved here; the
      // row changes its own copy and announces it.
      currentItem.ToggleActive();
      OnActiveChange.Invoke(currentItem);
      Redraw();
    });
  }
  if (RemoveButton) {
    RemoveButton->AddListener([this] {
      MyPhrasesData::RemoveCategoryWithPhrases(currentItem);
      engine::GameObject::Destroy(gameObject());
    });
  }
  if (EditButton) {
    EditButton->AddListener([this] { OnEdit.Invoke(currentItem); });
  }
  Subscribe(MyPhrasesData::OnCategoryChanged, [this](const MyPhraseCategoryItem& changed) {
    // The event reaches the rows of all categories, so each row picks out its own by id.
    if (changed.id != currentItem.id) return;
    currentItem.name = changed.name;
    currentItem.icon = changed.icon;
    currentItem.active = changed.active;
    Redraw();
  });
}

void MyPhrasesCategory::SetCategory(const MyPhraseCategoryItem& item) {
  currentItem = item;
  Redraw();
}

void MyPhrasesCategory::Redraw() {
  if (Name) {
    Name->text = currentItem.name;
    Name->color = currentItem.pollingCategory ? PollingNameColor : theme::TextPrimary;
  }
  MyPhrasesWidgets::SetIcon(icon, currentItem.icon);
  if (icon && currentItem.pollingCategory) {
    if (auto* image = icon->GetComponent<engine::Image>()) image->color = PollingIconColor;
  }
  // Set without notifying, because onValueChanged would run the listener from Awake, which toggles
  // the item and calls Redraw again.
  if (ActiveSwitcher) ActiveSwitcher->SetIsOnWithoutNotify(currentItem.active);
  if (auto* group = GetComponent<engine::CanvasGroup>()) group->alpha = currentItem.active ? 1.0f : 0.5f;
}

engine::ObjectTemplate MyPhrasesCategory::Template() {
  return engine::ObjectTemplate([] {
    auto root = engine::GameObject::Create("MyPhrasesCategory");
    root->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -Height}, {0, 0}};
    auto* background = root->AddComponent<engine::Image>();
    background->color = theme::SurfaceRaised;
    background->cornerRadius = theme::CornerRadius;
    root->AddComponent<engine::CanvasGroup>();
    auto* row = root->AddComponent<MyPhrasesCategory>();
    row->icon = MyPhrasesWidgets::AddIcon(root.get(), {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {12, -20}, {52, 20}});
    // The name starts 64 from the left, past the icon that ends at 52, and stops 170 from the
    // right, 6 before the switch that begins at 164.
    row->Name = PanelFrame::AddText(root.get(), "Name", "", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {64, 6}, {-170, -6}},
                                    theme::BodySize, theme::TextPrimary);
    row->Name->alignment = engine::TextAlignment::Left;
    row->Name->raycastTarget = false;
    row->ActiveSwitcher =
        MyPhrasesWidgets::AddSwitch(root.get(), {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-164, -14}, {-112, 14}});
    row->EditButton = MyPhrasesWidgets::AddRoundButton(root.get(), "EditButton", "\u270e",
                                                       {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-100, -18}, {-64, 18}});
    row->RemoveButton = MyPhrasesWidgets::AddRoundButton(root.get(), "RemoveButton", "\u00d7",
                                                         {{1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-52, -18}, {-16, 18}});
    return root;
  });
}

}  // namespace app
