#include "app/ui/text_fit.h"

#include "app/ui/panel_frame.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace app {

void TextFit::LateUpdate() {
  auto* text = gameObject()->GetComponent<engine::Text>();
  if (!text || text->text == fitted_) return;
  if (baseSize_ == 0) baseSize_ = text->fontSize;
  fitted_ = text->text;
  const auto area = engine::Layout::CanvasRectOf(*gameObject());
  if (area.width <= 0 || area.height <= 0) return;
  text->fontSize = baseSize_;
  PanelFrame::FitText(text, {area.width, area.height}, oneLineShrink);
}

}  // namespace app
