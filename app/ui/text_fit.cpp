#include "app/ui/text_fit.h"

#include "app/ui/panel_frame.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace app {

void TextFit::LateUpdate() {
  auto* text = gameObject()->GetComponent<engine::Text>();
  if (!text || text->text == fitted) return;
  if (baseSize == 0) baseSize = text->fontSize;
  fitted = text->text;
  const auto area = engine::Layout::CanvasRectOf(*gameObject());
  if (area.width <= 0 || area.height <= 0) return;
  text->fontSize = baseSize;
  PanelFrame::FitText(text, {area.width, area.height}, oneLineShrink);
}

}  // namespace app
