// Effect: a key-framed operation a clip applies to its picture (video effects) or its sound (audio
// effects). Made only by the factories of the catalogue; saved as its variable set.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/timed_object.h"
#include "platform/surface.h"

namespace corvex {

class Clip;
class PagePainter;

/// A channel byte from a variable value: clamped to [0, 1], times 255, truncated.
inline int ChannelByte(double value) {
  return static_cast<int>(std::clamp(value, 0.0, 1.0) * 255.0);
}

/// Blue, green and red of `over` blended into `base` by `weight` (0 … 255): (over·weight + base·(255 − weight))
/// >> 8 for each; the alpha of `base`.
inline std::uint32_t BlendColours(std::uint32_t base, std::uint32_t over, std::uint32_t weight) {
  const std::uint32_t rest = 255 - weight;
  const std::uint32_t rb = (((over & 0x00FF00FFu) * weight + (base & 0x00FF00FFu) * rest) >> 8) & 0x00FF00FFu;
  const std::uint32_t g = (((over & 0x0000FF00u) * weight + (base & 0x0000FF00u) * rest) >> 8) & 0x0000FF00u;
  return (base & 0xFF000000u) | rb | g;
}

/// The pixels of an area of a locked surface: the first pixel, the pitch in pixels and the size. Kernels see
/// only this, so a slice of rows is a block as well.
struct PixelBlock {
  std::uint32_t* first = nullptr;
  int pixel_pitch = 0;
  int width = 0;
  int height = 0;

  std::uint32_t* Row(int y) const { return first + static_cast<std::ptrdiff_t>(y) * pixel_pitch; }
  bool IsEmpty() const { return first == nullptr || width <= 0 || height <= 0; }
  /// Rows `begin` … `end` − 1 of this block.
  PixelBlock Rows(int begin, int end) const { return PixelBlock{Row(begin), pixel_pitch, width, end - begin}; }
};

/// Four pixels side by side, one in each lane, for kernels that work on four at a time.
using PixelLanes = std::int32_t __attribute__((vector_size(16)));

/// Replaces the pixels of every row of the block four at a time by `four(lanes)`, and the last few of each
/// row one at a time by `one(pixel)`; the two must give the same pixels.
template <class Four, class One>
inline void TransformFourAtATime(const PixelBlock& block, Four four, One one) {
  for (int y = 0; y < block.height; ++y) {
    std::uint32_t* row = block.Row(y);
    int x = 0;
    for (; x + 4 <= block.width; x += 4) {
      PixelLanes p;
      std::memcpy(&p, row + x, sizeof p);
      const PixelLanes out = four(p);
      std::memcpy(row + x, &out, sizeof out);
    }
    for (; x < block.width; ++x) row[x] = one(row[x]);
  }
}

/// The area (right and bottom exclusive) of a locked surface, clipped to it; empty when nothing is left.
PixelBlock AreaOf(const SurfaceLock& lock, int left, int top, int right, int bottom);
/// Whether the area lies on both locked surfaces, so effects that read one and write the other stay on them.
bool AreaLiesOnBoth(const SurfaceLock& a, const SurfaceLock& b, int left, int top, int right, int bottom);

/// The base of every effect.
class Effect : public TimedObject {
 public:
  Effect(StringId type, Clip* owner);

  Clip* Owner() const { return owner_; }
  /// True for audio effects; they process sound blocks instead of pictures.
  virtual bool IsAudio() const { return false; }

  /// Writes the effect record: the variable set.
  int Save(std::FILE* file) override;
  /// Reads the effect record; false when the set record cannot be read.
  int Load(std::FILE* file) override;
  /// Paints the effect's own control when it has one.
  int Paint(PagePainter& painter) override;
  /// Remembers the page rectangle and gives the control its part; returns what is left for the variables.
  Rect Layout(int left, int top, int right, int bottom) override;
  /// The control gets the mouse while it holds the capture or the pointer is inside it.
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;

  /// The video algorithm: `source` and `destination` are surfaces of the same size that hold the same
  /// picture on entry; the effect writes only inside the area (right and bottom exclusive, already clipped).
  /// Returns 0 when a surface cannot be locked (the destination then still holds the copy).
  virtual int Process(Surface* source, Surface* destination, int left, int top, int right, int bottom);
  /// The audio algorithm: 16-bit stereo samples at 44,100 Hz; non-zero when the destination was written.
  virtual int ProcessAudio(const std::int16_t* source, std::int16_t* destination, std::size_t bytes);

  /// Draws a marker over the preview picture shown in `r`; false (only the rotator draws).
  virtual bool DrawOverlay(PagePainter& painter, const Rect& r);
  virtual bool CanEdit() { return true; }
  /// The effect's own control (the colour picker of key effects); default: none.
  virtual int MouseControl(HostWindow* window, std::uint32_t message, int x, int y, WParam keys);
  virtual void PaintControl(PagePainter& painter);
  /// Takes the control's part of the page rectangle and returns the rest; default: nothing taken.
  virtual Rect LayoutControl(const Rect& r);

  const Rect& ControlRect() const { return control_rect_; }
  bool ControlCaptured() const { return control_captured_; }

 protected:
  Clip* owner_;
  Rect control_rect_;
  bool control_captured_ = false;
};

}  // namespace corvex
