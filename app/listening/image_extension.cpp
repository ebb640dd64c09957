/*
 * Writes an image's opacity straight into its colour, without clamping it.
 */
#include "app/listening/image_extension.h"

namespace app {

void ImageExtension::SetImageColor(engine::Image& image, float alphaValue) { image.color.a = alphaValue; }

}  // namespace app
