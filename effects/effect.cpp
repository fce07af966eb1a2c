/*
 * Clips areas of locked surfaces into pixel blocks and gives the Effect base its defaults. Process
 * leaves the pixels alone and reports success, and ProcessAudio writes nothing. LayoutControl
 * takes no control space, so Paint draws nothing and the mouse goes to TimedObject unless a
 * capture is held.
 */
#include "effects/effect.h"

#include <algorithm>

#include "model/clip.h"

namespace corvex {

PixelBlock AreaOf(const SurfaceLock& lock, int left, int top, int right, int bottom) {
  // Clamps to the lock's bounds: area (−5, 2, 12, 6) on an 8-pixel-wide lock becomes columns 0 …
  // 7, a width of 8.
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, lock.width);
  bottom = std::min(bottom, lock.height);
  // An unlocked surface or a fully clipped area gives an empty block, which IsEmpty reports.
  if (!lock.Locked() || left >= right || top >= bottom) return PixelBlock{};
  return PixelBlock{lock.Row(top) + left, lock.pixel_pitch, right - left, bottom - top};
}

bool AreaLiesOnBoth(const SurfaceLock& a, const SurfaceLock& b, int left, int top, int right, int bottom) {
  return left >= 0 && top >= 0 && right <= a.width && bottom <= a.height && right <= b.width && bottom <= b.height;
}

Effect::Effect(StringId type, Clip* owner) : owner_(owner) {
  type_ = type;
  if (owner) {
    parent_ = owner;
    SetServices(owner->Surfaces(), owner->App());
  }
}

int Effect::Save(std::FILE* file) {
  return variables_.Save(file) ? 1 : 0;
}

int Effect::Load(std::FILE* file) {
  return variables_.Load(file) ? 1 : 0;
}

int Effect::Paint(PagePainter& painter) {
  if (!control_rect_.IsEmpty()) PaintControl(painter);
  return 1;
}

Rect Effect::Layout(int left, int top, int right, int bottom) {
  rect_ = Rect{left, top, right, bottom};
  return LayoutControl(rect_);
}

int Effect::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  if (control_captured_ || control_rect_.Contains(x, y)) return MouseControl(window, message, x, y, keys);
  return TimedObject::OnMouse(window, message, x, y, keys);
}

int Effect::Process(Surface*, Surface*, int, int, int, int) {
  return 1;
}

int Effect::ProcessAudio(const std::int16_t*, std::int16_t*, std::size_t) {
  return 0;
}

bool Effect::DrawOverlay(PagePainter&, const Rect&) {
  return false;
}

int Effect::MouseControl(HostWindow*, std::uint32_t, int, int, WParam) {
  return 0;
}

void Effect::PaintControl(PagePainter&) {}

Rect Effect::LayoutControl(const Rect& r) {
  // Clearing control_rect_ here keeps Paint from calling PaintControl and keeps OnMouse from
  // routing into MouseControl unless the control holds a capture.
  control_rect_ = Rect{};
  return r;
}

}  // namespace corvex
