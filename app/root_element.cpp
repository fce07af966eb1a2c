#include "app/root_element.h"

#include "app/global_settings.h"
#include "app/surface_manager.h"
#include "app/version.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "platform/system.h"

namespace corvex {

namespace {
constexpr int kTimerId = 1;
constexpr int kTimerPeriodMs = 500;
constexpr std::uint32_t kPageColour = 0xFF181C24u;
constexpr std::uint32_t kStatusColour = 0xFF0C0E12u;
constexpr std::uint32_t kTipColour = 0xFFFFFFE1u;
constexpr int kStatusHeight = 24;
constexpr StringId kSkinPictures[] = {555, 560, 556, 593};

std::uint32_t Opaque(std::int32_t rgb, std::uint32_t fallback) {
  return rgb == kNoColour ? fallback : 0xFF000000u | static_cast<std::uint32_t>(rgb);
}
}  // namespace

RootElement::RootElement(HostWindow* window, SurfaceManager* surfaces, Application* application,
                         const std::function<void(StringId)>& report) {
  window_ = window;
  SetServices(surfaces, application);
  valid_ = true;
  caption_ = 331;
  help_ = 591;
  // Texts and preferences come first, so that the start-up lines from here on are in the user's language.
  Settings().LoadDefaults();
  for (StringId step : {574, 323, 584}) report(step);
  for (StringId picture : kSkinPictures) {
    report(picture);
    const std::string path = Settings().SkinPicture(picture);
    if (!path.empty() && surfaces) surfaces->LoadPicture(picture, path);
  }
  if (window_) window_->StartTimer(kTimerId, kTimerPeriodMs);
  report(220);
}

RootElement::~RootElement() {
  if (window_) window_->StopTimer(kTimerId);
}

bool RootElement::ShowTooltip(StringId text, int left, int top, int right, int bottom) {
  const Rect r{left, top, right, bottom};
  if (Settings().Flag(312) && window_ && !r.IsEmpty()) {
    tip_.rect = r;
    tip_.text = text;
    return true;
  }
  tip_.rect = Rect{};
  tip_.text = 0;
  return false;
}

int RootElement::ShowHelp(StringId topic) {
  help_topic_ = topic;
  Repaint();
  return topic;
}

void RootElement::TrackMouse(bool is_move) {
  if (is_move && Settings().Flag(312)) {
    tip_.move_time = TickCount();
    tip_.moving = true;
  } else {
    tip_.moving = false;
  }
}

Rect RootElement::Layout(int left, int top, int right, int bottom) {
  rect_ = Rect{left, top, right, bottom};
  Repaint();
  return rect_;
}

int RootElement::ProcessResult(int flags) {
  flags = Panel::ProcessResult(flags);
  if (flags & kResultPageChanged) {
    Layout(rect_.left, rect_.top, rect_.right, rect_.bottom);
  } else if (flags & kResultRedraw) {
    Repaint();
  }
  return flags;
}

void RootElement::Repaint() {
  if (!window_) return;
  PageSurface& page = window_->Page();
  {
    PagePainter painter(page);
    if (!painter.IsActive()) return;
    Paint(painter);
  }
  window_->Redraw();
}

int RootElement::Paint(PagePainter& painter) {
  const Rect all{0, 0, window_->Page().Width(), window_->Page().Height()};
  GlobalSettings& s = Settings();
  painter.FillRect(all, Opaque(s.SkinColour(555, 619), kPageColour));
  const PageSurface* background = surface_manager_ ? surface_manager_->Picture(555) : nullptr;
  if (background) {
    DrawPicture(window_->Page(), *background, 0, 0, all.right, all.bottom - kStatusHeight);
  } else {
    // Without a background picture the empty page carries the product's name, quietly.
    painter.DrawText(Rect{0, 0, all.right, all.bottom - kStatusHeight}, BuildTitle(), 0xFF3A4250u,
                     TextAlign::kCenter, 22);
  }
  if (surface_manager_) {
    if (const PageSurface* logo = surface_manager_->Picture(556)) {
      DrawPicture(window_->Page(), *logo, all.right - logo->Width() - 8, 8, logo->Width(), logo->Height());
    }
  }
  Panel::Paint(painter);
  const Rect status{0, all.bottom - kStatusHeight, all.right, all.bottom};
  painter.FillRect(status, kStatusColour);
  painter.DrawText(Rect{status.left + 8, status.top, status.right - 8, status.bottom}, s.Text(help_topic_),
                   0xFFD0D4DCu);
  if (tip_.text != 0 && !tip_.rect.IsEmpty()) {
    const Rect box{tip_.rect.left, tip_.rect.bottom + 2, tip_.rect.left + 220, tip_.rect.bottom + 22};
    painter.FillRect(box, kTipColour);
    painter.FrameRect(box, 0xFF000000u);
    painter.DrawText(Rect{box.left + 4, box.top, box.right - 4, box.bottom}, s.Text(tip_.text), 0xFF000000u);
  }
  return 1;
}

}  // namespace corvex
