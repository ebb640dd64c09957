/*
 * Shows one article for reading and stacks its picture, title and text to fit the view's width.
 * SetArticle fills the elements and marks the arrangement as outdated; LateUpdate arranges them
 * once the view has a width, and again when the width or the text changes. Template creates the
 * elements with placeholder rects that Arrange replaces.
 */
#include "app/pages/article_modal.h"

#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/render/text_measure.h"

namespace app {
namespace {

constexpr float Side = 20;
constexpr float Gap = 18;
constexpr float PictureAspect = 16.0f / 9.0f;
constexpr float HeaderSize = theme::TitleSize - 4;
constexpr float BottomRoom = 48;

// Places a full-width element of the content at `top` units below its top edge.
void PlaceRow(engine::GameObject* row, float top, float height) {
  row->rect = engine::RectTransform{{0, 1}, {1, 1}, {0.5f, 1}, {Side, -top - height}, {-Side, -top}};
}

}  // namespace

void ArticleModal::SetArticle(const Article& article) {
  if (Header) Header->text = article.title;
  if (ArticleText) ArticleText->text = article.text;
  if (ArticleImage) ArticleImage->SetImage(article.icon);
  // Forces a new arrangement, as a real width is above 0. Comparing the text alone would miss an
  // article that differs only in its title, whose height may change.
  arrangedWidth = 0;
  if (scroll) {
    // Stopped before the content is moved to the top, or the remaining scroll speed would carry
    // the new article away from its start.
    scroll->StopMovement();
    if (scroll->content && scroll->content->rect) scroll->content->rect->SetAnchoredPosition({0, 0});
  }
}

void ArticleModal::LateUpdate() {
  if (!scroll) return;
  const float width = scroll->ViewBounds().width;
  // Before the first layout the view has no width; the next frame tries again.
  if (width <= 0) return;
  if (width == arrangedWidth && ArticleText && ArticleText->text == arrangedText && Header) return;
  Arrange(width);
}

void ArticleModal::Arrange(float width) {
  arrangedWidth = width;
  arrangedText = ArticleText ? ArticleText->text : std::string();
  const float inner = width - 2 * Side;
  float top = Gap;
  if (ArticleImage) {
    // A view 360 wide leaves 320 between the sides, so the picture is 320 / (16 / 9) = 180 high
    // and the title starts at 18 + 180 + 18 = 216.
    const float height = inner / PictureAspect;
    PlaceRow(ArticleImage->gameObject(), top, height);
    top += height + Gap;
  }
  if (Header) {
    const float height = engine::MeasureText(Header->text, Header->fontSize, inner).y + 4;
    PlaceRow(Header->gameObject(), top, height);
    top += height + Gap;
  }
  if (ArticleText) {
    const float height = engine::MeasureText(ArticleText->text, ArticleText->fontSize, inner).y + 4;
    PlaceRow(ArticleText->gameObject(), top, height);
    top += height;
  }
  // The content's height decides how far it scrolls; the extra 48 units keep the last line off the
  // bottom edge.
  if (scroll->content && scroll->content->rect) scroll->content->rect->SetSize({0, top + BottomRoom});
}

engine::ObjectTemplate ArticleModal::Template() {
  return engine::ObjectTemplate([] {
    auto root = PanelFrame::Build<ArticleModal>("ArticleModal", PanelFrame::Kind::Sheet,
                                                PanelFrame::Tr("articles", "Articles"));
    auto* panel = root->GetComponent<ArticleModal>();
    panel->scroll = PanelFrame::AddVerticalScroll(PanelFrame::Content(*root), "ScrollView",
                                                  engine::RectTransform::Stretch(), "scroll");
    auto* content = panel->scroll->content;

    auto* picture = PanelFrame::AddImage(content, "ArticleImage", engine::RectTransform::Stretch(),
                                         theme::SurfaceRaised, theme::CornerRadius);
    picture->raycastTarget = false;
    picture->preserveAspect = true;
    // The app:: is needed: inside this class the plain name ArticleImage means the member, not the
    // type.
    panel->ArticleImage = picture->gameObject()->AddComponent<app::ArticleImage>();
    panel->ArticleImage->iconImage = picture;
    panel->ArticleImage->icons = app::ArticleImage::ContentIcons();

    panel->Header =
        PanelFrame::AddText(content, "Header", "", engine::RectTransform::Stretch(), HeaderSize, theme::TextPrimary);
    panel->Header->alignment = engine::TextAlignment::Left;
    panel->Header->raycastTarget = false;
    panel->ArticleText = PanelFrame::AddText(content, "ArticleText", "", engine::RectTransform::Stretch(),
                                             theme::BodySize, theme::TextSecondary);
    panel->ArticleText->alignment = engine::TextAlignment::Left;
    panel->ArticleText->raycastTarget = false;
    return root;
  });
}

}  // namespace app
