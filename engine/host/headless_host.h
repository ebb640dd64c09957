#pragma once

#include <memory>
#include <string>

#include "engine/render/bitmap.h"
#include "engine/render/renderer.h"

namespace engine {

// Renders the loaded scenes offscreen when asked, at Screen::width() x
// Screen::height(), exactly as the window host would show them.
class HeadlessHost {
 public:
  HeadlessHost();
  explicit HeadlessHost(std::unique_ptr<Renderer> renderer);
  ~HeadlessHost();
  HeadlessHost(const HeadlessHost&) = delete;
  HeadlessHost& operator=(const HeadlessHost&) = delete;

  // The current frame on an opaque black screen, as a window displays it.
  Bitmap Capture();
  // Captures and writes a PNG (temporary name, then renamed); throws engine::Error.
  void Screenshot(const std::string& file);
  Renderer& renderer() { return *renderer_; }

  // The one the automation driver and unattended runs use, made on first use.
  static HeadlessHost& Shared();

 private:
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace engine
