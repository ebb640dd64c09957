/*
 * Screenshot goes through Capture, which calls Render afresh each time on the one renderer the
 * host owns.
 */
#include "engine/host/headless_host.h"

#include "engine/render/cairo_renderer.h"

namespace engine {

HeadlessHost::HeadlessHost() : HeadlessHost(std::make_unique<CairoRenderer>()) {}
HeadlessHost::HeadlessHost(std::unique_ptr<Renderer> renderer) : renderer_(std::move(renderer)) {}
HeadlessHost::~HeadlessHost() = default;

Bitmap HeadlessHost::Capture() { return renderer_->Render().Flattened(); }

void HeadlessHost::Screenshot(const std::string& file) { Capture().WritePng(file); }

HeadlessHost& HeadlessHost::Shared() {
  // Concurrent first calls still construct one host; it is destroyed at program exit.
  static HeadlessHost host;
  return host;
}

}  // namespace engine
