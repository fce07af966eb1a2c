#include "effects/effect.h"

#include "model/clip.h"

namespace corvex {

Effect::Effect(StringId type, Clip* owner) : owner_(owner) {
  type_ = type;
  if (owner) {
    parent_ = owner;
    SetServices(owner->Surfaces(), owner->App());
  }
}

int Effect::Save(std::FILE* file) { return variables_.Save(file) ? 1 : 0; }

int Effect::Load(std::FILE* file) { return variables_.Load(file) ? 1 : 0; }

int Effect::Process(Surface*, Surface*, int, int, int, int) { return 1; }

int Effect::ProcessAudio(const std::int16_t*, std::int16_t*, std::size_t) { return 0; }

bool Effect::DrawOverlay(PagePainter&, const Rect&) { return false; }

int Effect::MouseControl(HostWindow*, std::uint32_t, int, int, WParam) { return 0; }

void Effect::PaintControl(PagePainter&) {}

Rect Effect::LayoutControl(const Rect& r) {
  control_rect_ = Rect{};
  return r;
}

}  // namespace corvex
