#include "effects/keys.h"

#include <algorithm>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/result_flags.h"
#include "platform/page_painter.h"

namespace corvex {

namespace {

bool IsMouseMessage(std::uint32_t message) {
  return message >= WM_MOUSEMOVE && message <= WM_RBUTTONUP;
}

// A variable of the key colour and where its channel lies in a pixel.
struct KeyChannel {
  StringId id;
  int shift;
};
constexpr KeyChannel kKeyChannels[] = {{kVarKeyRed, 16}, {kVarKeyGreen, 8}, {kVarKeyBlue, 0}};

}  // namespace

std::uint32_t KeyColourEffect::KeyColour() const {
  std::uint32_t colour = PackPixel(255, 0, 0, 0);
  for (const KeyChannel& c : kKeyChannels) {
    colour |= static_cast<std::uint32_t>(ChannelByte(GetValue(c.id))) << c.shift;
  }
  return colour;
}

Rect KeyColourEffect::LayoutControl(const Rect& r) {
  control_rect_ = Rect{r.left, r.top, r.right, std::min(r.bottom, r.top + kColourPickerHeight)};
  return Rect{r.left, control_rect_.bottom, r.right, r.bottom};
}

void KeyColourEffect::PaintControl(PagePainter& painter) {
  const std::uint32_t colour = KeyColour();
  painter.FillRect(control_rect_, colour);
  painter.DrawText(control_rect_, Text(kTextColourPicker), 0xFF000000u | (~colour & 0x00FFFFFFu), TextAlign::kCenter);
}

int KeyColourEffect::PickAt(HostWindow* window, int x, int y) {
  if (!window) return 0;
  const std::uint32_t p = window->Page().PixelAt(x, y);
  const std::int32_t t = current_time_;
  for (const KeyChannel& c : kKeyChannels) {
    variables_.SetKey(c.id, t, static_cast<double>((p >> c.shift) & 0xFF) / 255.0);
  }
  return kResultChanged | kResultInvalidate;
}

int KeyColourEffect::MouseControl(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  HostWindow* host = HostFor(window);
  if (control_captured_) {
    if (!IsMouseMessage(message)) return 0;
    int flags = PickAt(host, x, y);
    if (message == WM_LBUTTONUP) {
      control_captured_ = false;
      if (host) host->ReleaseCapture();
      flags |= kResultRelease;
    }
    return ProcessResult(flags);
  }
  if (!control_rect_.Contains(x, y)) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      control_captured_ = true;
      // The drag leaves the swatch to reach the colour it picks; the window must keep sending the mouse here.
      if (host) host->SetCapture();
      return ProcessResult(kResultCapture);
    case WM_MOUSEMOVE:
      if (host) host->SetCursor(CursorShape::kPick);
      ShowTooltip(kTextColourPickerTip, control_rect_.left, control_rect_.top, control_rect_.right,
                  control_rect_.bottom);
      return 0;
    case WM_KEYUP:
      if (keys != VK_F1) return 0;
      ShowHelp(kTextColourPicker);
      return kResultRedraw;
    default: return 0;
  }
}

}  // namespace corvex
