#pragma once

#include <memory>

#include "engine/render/renderer.h"

namespace engine {

// The renderer on Cairo (shapes, pictures, compositing) and Pango (text),
// drawing on the CPU into an image surface that is the frame itself.
class CairoRenderer : public Renderer {
 public:
  CairoRenderer();
  ~CairoRenderer() override;
  const Bitmap& Render() override;
  const std::vector<Rect>& Damage() const override;
  void SetIncremental(bool incremental) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine
