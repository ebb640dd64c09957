#include "app/ui/text_fit.h"

#include "app/ui/panel_frame.h"
#include "engine/ui/layout.h"
#include "engine/ui/text.h"

namespace app {

void TextFit::Awake() { text = gameObject()->GetComponent<engine::Text>(); }

void TextFit::Refit() { Wake(); }

void TextFit::LateUpdate() {
  // Once, at the end of the first frame (a translation has set its words by then), and again after
  // Refit: out of the frame's steps meanwhile, as a screen holds many of these.
  if (!text || text->text == fitted) {
    Sleep();
    return;
  }
  // Awake until its rectangle has a size to fit in.
  const auto area = engine::Layout::CanvasRectOf(*gameObject());
  if (area.width <= 0 || area.height <= 0) return;
  Sleep();
  if (baseSize == 0) baseSize = text->fontSize;
  fitted = text->text;
  text->fontSize = baseSize;
  PanelFrame::FitText(text, {area.width, area.height}, oneLineShrink);
}

}  // namespace app
