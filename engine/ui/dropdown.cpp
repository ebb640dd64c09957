/*
 * Keeps the chosen option and its caption in step, and builds the open list from scratch each time
 * it is shown. A click leads to Show, which hangs a full-canvas blocker under the canvas object,
 * with the list, its scrolled content and one row per option inside it. A row's toggle sets the
 * value and then hides the list, while a press on the blocker only hides it. The raw pointers to
 * the blocker and list are usable only while the shared listAlive flag is true.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {
namespace {

// A rectangle with its corners at the given canvas units from the parent's bottom left.
RectTransform Placed(float left, float bottom, float right, float top) {
  RectTransform r{{0, 0}, {0, 0}, {0, 0}, {left, bottom}, {right, top}};
  return r;
}

// A full-width row hanging from the top of the content, `index` rows down.
RectTransform Row(int index, float height) {
  // Offsets are measured down from the parent's top edge: row 2 at height 48 spans -144 to -96.
  RectTransform r{{0, 1}, {1, 1}, {0.5f, 1}, {0, -(index + 1) * height}, {0, -index * height}};
  return r;
}

}  // namespace

void Dropdown::Set(int value, bool notify) {
  const int last = static_cast<int>(options.size()) - 1;
  // With three options a value of 7 becomes 2 and -1 becomes 0; with no options the index is 0.
  const int v = last < 0 ? 0 : std::clamp(value, 0, last);
  if (v == selectedIndex) return;
  selectedIndex = v;
  // The caption is updated before the event, so listeners already see the new state.
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(selectedIndex);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  selectedIndex = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // The options are public and may shrink without the index following, in which case the caption
  // goes blank.
  const bool valid = selectedIndex >= 0 && selectedIndex < static_cast<int>(options.size());
  if (captionText) captionText->text = valid ? options[selectedIndex].text : "";
  if (captionImage) captionImage->source = valid ? options[selectedIndex].image : "";
}

void Dropdown::OnEnable() { RefreshShownValue(); }

void Dropdown::OnDisable() {
  // The list hangs under the canvas, not under this object, so disabling this object would not
  // take it away.
  Hide();
  Selectable::OnDisable();
}

// The flag is tested first because the blocker pointer may dangle once it is false. IsDestroyed
// covers a blocker that is marked for destruction but not yet torn down.
bool Dropdown::IsExpanded() const { return listAlive && *listAlive && !blockerObject->IsDestroyed(); }

GameObject* Dropdown::List() const { return IsExpanded() ? listObject : nullptr; }

void Dropdown::OnPointerClick(PointerEventData&) {
  if (IsActiveAndEnabled() && IsInteractable()) Show();
}

std::unique_ptr<GameObject> Dropdown::BuildItem(int index) const {
  const auto& option = options[static_cast<std::size_t>(index)];
  std::unique_ptr<GameObject> item;
  if (itemTemplate) {
    item = itemTemplate.Build();
    if (auto* label = item->GetComponentInChildren<Text>(true)) label->text = option.text;
  } else {
    item = GameObject::Create("Item");
    // Fully transparent, yet it can still take the pointer: the hit test looks at raycastTarget,
    // not at the colour.
    item->AddComponent<Image>()->color = {1, 1, 1, 0};
    auto* mark = item->AddChild("Item Checkmark");
    mark->rect = RectTransform::Stretch();
    mark->AddComponent<Image>()->color = {1, 1, 1, 0.12f};
    auto* label = item->AddChild("Item Label");
    label->rect = RectTransform{{0, 0}, {1, 1}, {0.5f, 0.5f}, {16, 0}, {-16, 0}};
    auto* text = label->AddComponent<Text>(option.text);
    text->color = itemTextColor;
    text->alignment = TextAlignment::Left;
    text->wrap = false;
    // Presses on the label go to the row behind it.
    text->raycastTarget = false;
    item->AddComponent<Toggle>()->graphic = mark;
  }
  item->SetName("Item " + std::to_string(index) + ": " + option.text);
  item->rect = Row(index, itemHeight);
  return item;
}

void Dropdown::Show() {
  if (IsExpanded() || !IsActiveAndEnabled() || !IsInteractable() || options.empty()) return;
  const Canvas* canvas = Layout::CanvasOf(*gameObject());
  if (!canvas) return;
  GameObject* root = canvas->gameObject();
  const Rect area = Layout::CanvasRectOf(*root);
  const Rect own = Layout::CanvasRectOf(*gameObject());

  const int count = static_cast<int>(options.size());
  const float contentHeight = itemHeight * static_cast<float>(count);
  const float height = std::min(contentHeight, listMaxHeight);
  // Below the drop-down, or above it when only that fits.
  float top = own.y;
  // With own.y 100, own height 40, list height 240 and the canvas bottom at 0, 100 - 240 is below
  // the canvas, so top becomes 380 if the canvas reaches that high. When neither side fits, the
  // list stays below.
  if (top - height < area.y && own.y + own.height + height <= area.y + area.height) top = own.y + own.height + height;

  auto blocker = GameObject::Create("Blocker");
  blocker->rect = RectTransform::Stretch();
  auto* shade = blocker->AddComponent<Image>();
  shade->color = {0, 0, 0, 0};
  blocker->AddComponent<Button>()->AddListener([this] { Hide(); });

  auto* list = blocker->AddChild("Dropdown List");
  // Subtracting the canvas origin gives coordinates from the blocker's bottom left, as the blocker
  // fills the canvas.
  list->rect = Placed(own.x - area.x, top - height - area.y, own.x + own.width - area.x, top - area.y);
  auto* background = list->AddComponent<Image>();
  background->color = listColor;
  background->cornerRadius = 8;
  list->AddComponent<RectMask>();
  auto* scroll = list->AddComponent<ScrollRect>();
  scroll->horizontal = false;
  scroll->movementType = ScrollRect::MovementType::Clamped;

  auto* content = list->AddChild("Content");
  content->rect = RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -contentHeight}, {0, 0}};
  scroll->content = content;
  // The chosen row in view, as near the middle as the ends allow.
  const float scrolled = std::clamp(static_cast<float>(selectedIndex) * itemHeight - (height - itemHeight) / 2, 0.0f,
                                    contentHeight - height);
  content->rect->SetAnchoredPosition({0, scrolled});

  for (int i = 0; i < count; ++i) {
    auto item = BuildItem(i);
    Toggle* toggle = item->GetComponentInChildren<Toggle>(true);
    if (!toggle) toggle = item->AddComponent<Toggle>();
    // Set silently and before subscribing, so building the rows does not count as a choice.
    toggle->SetIsOnWithoutNotify(i == selectedIndex);
    // Either way a click flips it, the chosen row included.
    toggle->Keep(toggle->onValueChanged.Subscribe([this, i](bool) {
      // Choosing the current row changes nothing and notifies nobody, but the list still closes.
      SetValue(i);
      Hide();
    }));
    content->AddChild(std::move(item));
  }

  // Each opening gets its own flag. The earlier blocker's subscription holds the earlier flag, so
  // its late teardown cannot mark the new list as gone.
  listAlive = std::make_shared<bool>(true);
  shade->Keep(Subscription([alive = listAlive] { *alive = false; }));
  blockerObject = root->AddChild(std::move(blocker));
  listObject = list;
}

void Dropdown::Hide() {
  // The list, content and rows are descendants of the blocker and go with it. Calling this while
  // closed only clears the pointers.
  if (IsExpanded()) GameObject::Destroy(blockerObject);
  listAlive.reset();
  blockerObject = nullptr;
  listObject = nullptr;
}

}  // namespace engine
