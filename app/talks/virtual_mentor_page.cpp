/*
 * Assembles the mentor page and stacks its rows in a scrolled column. Template adds the rows as
 * children of one content object and hands each component the objects it drives. Start then places
 * the rows, and places them again a frame later and once the talk cards are built, since rows may
 * be hidden or change height in between. The order in which Template adds rows is their order on
 * the screen.
 */
#include "app/talks/virtual_mentor_page.h"

#include "app/talks/online_listeners.h"
#include "app/talks/online_therapy_category_block.h"
#include "app/talks/online_therapy_splash.h"
#include "app/talks/psychology_categories_list.h"
#include "app/talks/psychology_empty_message.h"
#include "app/talks/psychology_item.h"
#include "app/ui/app_menu.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/core/awaitables.h"

namespace app {

void VirtualMentorPage::Start() {
  AppMenu::onPageChange.Invoke(AppMenuItem::Mentor);
  // The list has no height until its delayed build ends; without this call the rows below would
  // not move down to make room for the cards.
  if (talks) talks->OnBuilt = [this] { StackRows(); };
  // This pass places the rows at once, and the routine repeats it after the empty message has had
  // its chance to hide its row.
  StackRows();
  StartRoutine(StackRowsNextFrame());
}

engine::Routine VirtualMentorPage::StackRowsNextFrame() {
  // The rows decide whether they show in their own first frame.
  co_await engine::NextFrame();
  StackRows();
}

// Can be run at any time and any number of times: it works out every position afresh from the
// rows' present heights and visibility.
void VirtualMentorPage::StackRows() {
  if (!content) return;
  // The list row is sized first, because the loop below reads its height. The zero width means no
  // difference from the content's width, which the row is anchored across.
  if (talks && talks->gameObject()->rect) talks->gameObject()->rect->SetSize({0, talks->ContentHeight()});
  float top = 0;
  for (const auto& child : content->Children()) {
    // Hidden rows are passed over without a gap, so the rows after them close up.
    if (child->IsDestroyed() || !child->ActiveSelf() || !child->rect) continue;
    // The rows are anchored to the content's top edge at both ends, so the vertical size delta is
    // the plain height.
    const float height = child->rect->SizeDelta().y;
    *child->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -top - height}, {0, -top}};
    // The header of 132 puts the list at 150; with four cards, 488 high, the next visible row
    // starts at 150 + 488 + 18 = 656.
    top += height + RowGap;
  }
  // The total includes the gap after the last row, which leaves a margin at the end of the scroll.
  if (content->rect) content->rect->SetSize({0, top});
}

namespace {

// Only the height matters here; StackRows sets the row's final place and keeps that height.
engine::GameObject* AddRow(engine::GameObject* parent, const std::string& name, float height) {
  auto* row = parent->AddChild(name);
  row->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {0, -height}, {0, 0}};
  return row;
}

// A raised card with a heading, a line of text and a button.
engine::Button* AddLinkBlock(engine::GameObject* row, const std::string& heading, const std::string& text,
                             const std::string& label) {
  auto* card =
      PanelFrame::AddImage(row, "Card", engine::RectTransform::Stretch(), theme::SurfaceRaised, theme::CornerRadius);
  card->raycastTarget = false;
  PanelFrame::AddText(card->gameObject(), "Heading", heading, {{0, 1}, {1, 1}, {0.5f, 1}, {18, -40}, {-18, -12}},
                      theme::BodySize, theme::TextPrimary)
      ->alignment = engine::TextAlignment::Left;
  // In a row of 170 the heading takes the strip from 12 to 40 below the top and the button 12 to
  // 56 above the bottom, which leaves 170 - 44 - 64 = 62 for this text.
  auto* body =
      PanelFrame::AddText(card->gameObject(), "Text", text, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {18, 64}, {-18, -44}},
                          theme::CaptionSize + 1, theme::TextSecondary);
  body->alignment = engine::TextAlignment::Left;
  body->raycastTarget = false;
  // The button is returned unbound; the caller hands it to the component of the row.
  return PanelFrame::AddButton(card->gameObject(), "Button", label, {{0, 0}, {1, 0}, {0.5f, 0}, {18, 12}, {-18, 56}},
                               false);
}

}  // namespace

engine::ObjectTemplate VirtualMentorPage::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<VirtualMentorPage>("VirtualMentorPage", PanelFrame::Kind::Page,
                                                     PanelFrame::Tr("mentor_page", "Mentor"));
    auto* page = root->GetComponent<VirtualMentorPage>();
    auto* body = PanelFrame::Content(*root);
    auto* scroll = PanelFrame::AddVerticalScroll(body, "Scroll", engine::RectTransform::Stretch(), "Content");
    scroll->horizontal = false;
    page->content = scroll->content;

    // The psychologist's heading and the count of people listening now.
    auto* header = AddRow(page->content, "Header", 132);
    PanelFrame::AddText(header, "Title", PanelFrame::Tr("psychologist_title", "Talks with a psychologist"),
                        {{0, 1}, {1, 1}, {0.5f, 1}, {4, -36}, {-4, 0}}, theme::BodySize + 4, theme::TextPrimary)
        ->alignment = engine::TextAlignment::Left;
    auto* description = PanelFrame::AddText(
        header, "Description",
        PanelFrame::Tr("psychologist_description", "Guided audio talks for moments of anxiety, doubt and fatigue."),
        {{0, 1}, {1, 1}, {0.5f, 1}, {4, -92}, {-4, -40}}, theme::CaptionSize + 1, theme::TextSecondary);
    description->alignment = engine::TextAlignment::Left;
    description->raycastTarget = false;
    auto* listenersObject = header->AddChild("OnlineListeners");
    // The strip fills the lowest 32 of the header's 132, so it starts 100 below the top, clear of
    // the description that ends at 92.
    listenersObject->rect = engine::RectTransform{{0, 0}, {1, 0}, {0.5f, 0}, {4, 0}, {-4, 32}};
    auto* listeners = listenersObject->AddComponent<OnlineListeners>();
    auto* block = listenersObject->AddChild("Counter");
    block->rect = engine::RectTransform::Stretch();
    // The rectangle assigned here replaces the position passed to AddShape and pins the dot to the
    // left edge, centred in height.
    PanelFrame::AddShape(block, "Dot", {10, 10}, {-200, 0}, theme::Accent, 5)->gameObject()->rect =
        engine::RectTransform{{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {0, -5}, {10, 5}};
    // The number has a fixed column from 18 to 66 and the label starts at 70, so the label does
    // not shift when the count changes.
    listeners->counter = PanelFrame::AddText(block, "ListenersCount", "", {{0, 0}, {0, 1}, {0, 0.5f}, {18, 0}, {66, 0}},
                                             theme::BodySize, theme::Accent);
    listeners->counter->alignment = engine::TextAlignment::Left;
    listeners->counter->wrap = false;
    auto* label = PanelFrame::AddText(
        block, "Label",
        PanelFrame::Tr("people", "people") + " " + PanelFrame::Tr("listening_with_you", "are listening with you"),
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {70, 0}, {0, 0}}, theme::CaptionSize + 1, theme::TextSecondary);
    label->alignment = engine::TextAlignment::Left;
    label->raycastTarget = false;
    listeners->block = block;
    listeners->label = label;

    // Height zero is only a start: StackRows takes the real height from ContentHeight.
    auto* list = AddRow(page->content, "PsychologyCategoriesList", 0);
    page->talks = list->AddComponent<PsychologyCategoriesList>();
    page->talks->categoryItem = PsychologyItem::Template();
    // The loading mark is a direct child of the content and so counts as a row of 40. The list
    // hides it before calling OnBuilt, and the restacking that follows closes its place.
    auto* loading =
        PanelFrame::AddText(page->content, "LoadingBar", "\u2022 \u2022 \u2022",
                            {{0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {0, 0}}, theme::TitleSize, theme::TextSecondary);
    loading->raycastTarget = false;
    page->talks->LoadingBar = loading->gameObject();

    auto* emptyRow = AddRow(page->content, "PsychologyEmptyMessage", 60);
    auto* empty = emptyRow->AddComponent<PsychologyEmptyMessage>();
    auto* emptyText = PanelFrame::AddText(
        emptyRow, "Message", PanelFrame::Tr("psychology_empty", "No talks yet: they come with the next update."),
        engine::RectTransform::Stretch(), theme::BodySize - 2, theme::TextSecondary);
    emptyText->raycastTarget = false;
    // The message object is the whole row, so hiding it also takes its height out of the stack.
    empty->message = emptyRow;

    auto* splashRow = AddRow(page->content, "OnlineTherapySplash", 170);
    splashRow->AddComponent<OnlineTherapySplash>()->button = AddLinkBlock(
        splashRow, PanelFrame::Tr("online_therapy", "Talk to a therapist"),
        PanelFrame::Tr("online_therapy_text", "Our site lists therapists who work online, in your language."),
        PanelFrame::Tr("online_therapy_open", "Open the site"));

    auto* blockRow = AddRow(page->content, "OnlineTherapyCategoryBlock", 170);
    blockRow->AddComponent<OnlineTherapyCategoryBlock>()->button =
        AddLinkBlock(blockRow, PanelFrame::Tr("online_therapy_group", "Group sessions"),
                     PanelFrame::Tr("online_therapy_group_text", "Small groups with a therapist, by video."),
                     PanelFrame::Tr("coming_soon", "Coming soon"));
    return root;
  });
}

}  // namespace app
