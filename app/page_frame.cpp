/*
 * Draws the root page's frame: the background colour and picture, the logo, the caller's content,
 * the status line and a tooltip box. ShowTooltip and TrackMouse only record tooltip state in tip_,
 * which Paint then reads. Repaint opens a painter on the window's page, paints, and then asks the
 * window to redraw.
 */
#include "app/page_frame.h"

#include <algorithm>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/surface_manager.h"
#include "app/version.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "platform/system.h"

namespace corvex {

namespace {
constexpr std::uint32_t kPageColour = 0xFF181C24u;
constexpr std::uint32_t kStatusColour = 0xFF0C0E12u;
constexpr std::uint32_t kTipColour = 0xFFFFFFE1u;
constexpr int kStatusHeight = 24;

// kNoColour gives the fallback; any other value gets a full alpha byte, so 0x102030 becomes
// 0xFF102030.
std::uint32_t Opaque(std::int32_t rgb, std::uint32_t fallback) {
  return rgb == kNoColour ? fallback : 0xFF000000u | static_cast<std::uint32_t>(rgb);
}
}  // namespace

bool PageFrame::ShowTooltip(HostWindow* window, StringId text, const Rect& r) {
  // A tip is stored only when tips are enabled, a window is given and the rectangle is not empty;
  // otherwise it is cleared and painting shows none.
  if (Settings().Flag(pref::kUseToolTips) && window && !r.IsEmpty()) {
    tip_.rect = r;
    tip_.text = text;
    return true;
  }
  tip_.rect = Rect{};
  tip_.text = 0;
  return false;
}

void PageFrame::TrackMouse(bool is_move) {
  // The time of the latest move is recorded only while tips are enabled; any other call ends the
  // moving state.
  if (is_move && Settings().Flag(pref::kUseToolTips)) {
    tip_.move_time = TickCount();
    tip_.moving = true;
  } else {
    tip_.moving = false;
  }
}

void PageFrame::Paint(PagePainter& painter, PageSurface& page, SurfaceManager* surfaces,
                      const std::function<void(PagePainter&)>& content) const {
  const Rect all{0, 0, page.Width(), page.Height()};
  GlobalSettings& s = Settings();
  painter.FillRect(all, Opaque(s.SkinColour(kPictureBackground, pref::kSkinBackground), kPageColour));
  Surface* background = surfaces ? surfaces->Picture(kPictureBackground) : nullptr;
  if (background) {
    DrawPicture(page, *background, 0, 0, all.right, all.bottom - kStatusHeight);
  } else {
    // Without a background picture the empty page carries the product's name, quietly.
    painter.DrawText(Rect{0, 0, all.right, all.bottom - kStatusHeight}, BuildTitle(), 0xFF3A4250u, TextAlign::kCenter,
                     22);
  }
  if (Surface* logo = surfaces ? surfaces->Picture(kPictureLogo) : nullptr) {
    DrawPicture(page, *logo, all.right - logo->Width() - 8, 8, logo->Width(), logo->Height());
  }
  // Content is drawn after the background and logo but before the status line and tooltip, so
  // those stay on top.
  if (content) content(painter);
  const Rect status{0, all.bottom - kStatusHeight, all.right, all.bottom};
  painter.FillRect(status, kStatusColour);
  const bool progress = s.Flag(pref::kShowStatusMessages) && !status_text_.empty();
  painter.DrawText(Rect{status.left + 8, status.top, status.right - 8, status.bottom},
                   progress ? status_text_ : s.Text(help_topic_), 0xFFD0D4DCu);
  if (tip_.text != 0 && !tip_.rect.IsEmpty()) {
    // Below the pointed-at rectangle, moved left or up where it would leave the page.
    constexpr int kTipWidth = 220;
    constexpr int kTipHeight = 20;
    // On an 800-wide page, a tip at left 700 moves to 580 so the 220-pixel box ends at the edge. A
    // rectangle whose bottom is within 22 pixels of the status line gets the box above it instead.
    const int left = std::max(0, std::min(tip_.rect.left, all.right - kTipWidth));
    const int top =
        tip_.rect.bottom + 2 + kTipHeight <= status.top ? tip_.rect.bottom + 2 : tip_.rect.top - 2 - kTipHeight;
    const Rect box{left, std::max(0, top), left + kTipWidth, std::max(0, top) + kTipHeight};
    painter.FillRect(box, kTipColour);
    painter.FrameRect(box, 0xFF000000u);
    painter.DrawText(Rect{box.left + 4, box.top, box.right - 4, box.bottom}, s.Text(tip_.text), 0xFF000000u);
  }
}

void PageFrame::Repaint(HostWindow* window, SurfaceManager* surfaces,
                        const std::function<void(PagePainter&)>& content) const {
  if (!window) return;
  PageSurface& page = window->Page();
  {
    PagePainter painter(page);
    // The painter's block closes before Redraw, so painting is finished before the page is shown.
    if (!painter.IsActive()) return;
    Paint(painter, page, surfaces, content);
  }
  window->Redraw();
}

}  // namespace corvex
