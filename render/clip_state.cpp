/*
 * Keeps each clip's render state attached to the clip and builds it on first use. Status text is
 * read and written under a mutex, and a root clip's state holds one set of work pictures for each
 * nesting depth of arrangements.
 */
#include "render/clip_state.h"

#include <memory>

namespace corvex {

namespace {
// Null when the clip has no state yet, so the read-only accessors below never create one.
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

// Depth counts ancestors: an arrangement directly under the root gets set 1. Nested arrangements
// therefore draw into separate pictures.
WorkPictures* WorkPicturesFor(Clip& arrangement) {
  int depth = 0;
  for (const Element* e = arrangement.Parent(); e; e = e->Parent()) ++depth;
  std::deque<WorkPictures>& pool = RenderStateOf(*arrangement.RootClip()).work_by_depth;
  // Growing a deque at its end keeps references to existing sets valid.
  if (pool.size() <= static_cast<std::size_t>(depth)) pool.resize(static_cast<std::size_t>(depth) + 1);
  WorkPictures& set = pool[static_cast<std::size_t>(depth)];
  const int w = arrangement.FrameRect().Width();
  const int h = arrangement.FrameRect().Height();
  for (std::unique_ptr<Surface>* picture : {&set.composite, &set.work_a, &set.work_b}) {
    // Arrangements at one depth mostly share a size; a different one makes the picture again.
    if (*picture && (*picture)->Width() == w && (*picture)->Height() == h) continue;
    *picture = Surface::Create(w, h);
    // On a failed allocation, pictures already remade stay in the set.
    if (!*picture) return nullptr;
  }
  return &set;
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
