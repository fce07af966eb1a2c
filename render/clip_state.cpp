#include "render/clip_state.h"

#include <memory>

namespace corvex {

namespace {
const ClipRenderState* KeptStateOf(const Clip& clip) {
  return static_cast<const ClipRenderState*>(clip.Rendering());
}
}  // namespace

void ClipRenderState::SetStatus(std::string text) {
  std::lock_guard<std::mutex> lock(status_mutex_);
  status_ = std::move(text);
}

std::string ClipRenderState::Status() const {
  std::lock_guard<std::mutex> lock(status_mutex_);
  return status_;
}

ClipRenderState& RenderStateOf(Clip& clip) {
  if (RendererState* kept = clip.Rendering()) return *static_cast<ClipRenderState*>(kept);
  return *static_cast<ClipRenderState*>(clip.AdoptRendering(std::make_unique<ClipRenderState>()));
}

std::string StatusTextOf(const Clip& clip) {
  const ClipRenderState* state = KeptStateOf(clip);
  return state ? state->Status() : std::string();
}

Rect WorkRectOf(const Clip& clip) {
  const ClipRenderState* state = KeptStateOf(clip);
  return state ? state->work : Rect{};
}

}  // namespace corvex
