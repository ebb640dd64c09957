/*
 * Shows one of a fixed set of picture files in a rounded frame. Create builds the frame with a
 * plain colour and fills in the default paths, and SetImage later swaps in the picture at the
 * talk's index.
 */
#include "app/talks/psychology_image.h"

#include "app/app_settings.h"
#include "app/ui/panel_frame.h"
#include "app/ui/theme.h"
#include "engine/files/files.h"

namespace app {

namespace {
constexpr int TalkPictureCount = 6;
}

void PsychologyImage::SetImage(int icon) {
  if (!iconImage || icon < 0 || icon >= static_cast<int>(icons.size())) return;
  iconImage->source = icons[icon];
  // White replaces the surface colour that Create gave the empty frame, so the picture is not
  // tinted by it.
  iconImage->color = engine::Color{1, 1, 1, 1};
}

std::vector<std::string> PsychologyImage::DefaultIcons() {
  std::vector<std::string> icons;
  const std::string folder = engine::JoinPath(settings::PicturesDir, "talks");
  // The file name is the index itself, so the order of this list must match the image_id values of
  // the talks.
  for (int i = 0; i < TalkPictureCount; ++i) icons.push_back(engine::JoinPath(folder, std::to_string(i) + ".jpg"));
  return icons;
}

PsychologyImage* PsychologyImage::Create(engine::GameObject* parent, engine::RectTransform rect, float cornerRadius) {
  // Until a talk sets it, the frame shows a plain raised surface.
  auto* image = PanelFrame::AddImage(parent, "PsychologyImage", rect, theme::SurfaceRaised, cornerRadius);
  image->raycastTarget = false;
  auto* picture = image->gameObject()->AddComponent<PsychologyImage>();
  picture->iconImage = image;
  picture->icons = DefaultIcons();
  return picture;
}

}  // namespace app
