/*
 * Starts and runs the plain root of the page. LoadRootSettings loads texts and stored preferences,
 * then StartRoot loads the skin pictures and starts the window's timer, reporting each step. The
 * constructor runs these two in that order before it attaches the help viewer. Afterwards, layout,
 * help and result flags all end in Repaint, which has the page frame draw the panel's children as
 * the page content.
 */
#include "app/root_element.h"

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/surface_manager.h"
#include "platform/page_painter.h"
#include "platform/system.h"

namespace corvex {

namespace {
constexpr int kTimerId = 1;
constexpr int kTimerPeriodMs = 500;
constexpr StringId kSkinPictures[] = {kPictureBackground, kPictureBackgroundDark, kPictureLogo, kPictureHelpBackground};
}  // namespace

std::string DefaultSkinPicture(StringId picture) {
  // The darkened background has no shipped file, so it falls through to nullptr like any other id.
  const char* name = picture == kPictureLogo             ? "corvex.jpg"
                     : picture == kPictureBackground     ? "corvexpat.jpg"
                     : picture == kPictureHelpBackground ? "corvexhelp.jpg"
                                                         : nullptr;
  if (!name) return {};
  const std::string path = ProgramFolder() + name;
  // A shipped file that is absent gives an empty text, so the caller loads nothing.
  return FileExists(path) ? path : std::string();
}

void LoadRootSettings() {
  // Texts and preferences come first, so that the start-up lines from here on are in the user's language.
  Settings().LoadDefaults();
}

void StartRoot(HostWindow* window, SurfaceManager* surfaces, const std::function<void(StringId)>& report) {
  // The three opening steps are reported only; nothing further happens for them here.
  for (StringId step : {kTextInitializingRootClip, kTextInitializingWorker, kTextLoadingSkin}) report(step);
  // The background comes before its darkened copy, so a stored dark picture replaces the copy that
  // loading the background derives.
  for (StringId picture : kSkinPictures) {
    report(picture);
    std::string path = Settings().SkinPicture(picture);
    // Without a setting, the picture files shipped beside the program stand in.
    if (path.empty()) path = DefaultSkinPicture(picture);
    if (!path.empty() && surfaces) surfaces->LoadPicture(picture, path);
  }
  // Without a window no timer is started, and the destructor stops one only when a window is
  // present.
  if (window) window->StartTimer(kTimerId, kTimerPeriodMs);
  report(kTextDone);
}

RootElement::RootElement(HostWindow* window, SurfaceManager* surfaces, Application* application,
                         const std::function<void(StringId)>& report) {
  window_ = window;
  SetServices(surfaces, application);
  valid_ = true;
  caption_ = kHelpUseF1;
  help_ = kCmdHelpHome;
  LoadRootSettings();
  StartRoot(window, surfaces, report);
  // Attached last, after the stored preferences and skin pictures are in place.
  viewer_.AttachHelpViewer(this, surfaces, application, std::string(), ProgramFolder(), kPictureHelpBackground);
}

RootElement::~RootElement() {
  if (window_) window_->StopTimer(kTimerId);
}

bool RootElement::ShowTooltip(StringId text, int left, int top, int right, int bottom) {
  return frame_.ShowTooltip(window_, text, Rect{left, top, right, bottom});
}

int RootElement::ShowHelp(StringId topic) {
  frame_.SetHelpTopic(topic);
  viewer_.ShowTopic(topic);
  Repaint();
  // Returns the topic it was given, after the frame's help line and the viewer have both been
  // switched to it and the page has been drawn.
  return topic;
}

Rect RootElement::Layout(int left, int top, int right, int bottom) {
  rect_ = Rect{left, top, right, bottom};
  // The help viewer's area follows every new root rectangle before the page is drawn again.
  viewer_.SetPageArea(HelpPageArea(rect_));
  Repaint();
  return rect_;
}

int RootElement::ProcessResult(int flags) {
  flags = Panel::ProcessResult(flags);
  // A page change takes precedence because Layout repaints anyway, so the page is never drawn
  // twice for one result.
  if (flags & kResultPageChanged) {
    Layout(rect_.left, rect_.top, rect_.right, rect_.bottom);
  } else if (flags & kResultRedraw) {
    Repaint();
  }
  return flags;
}

bool RootElement::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  // Only these three commands go to the help viewer; all others are handled as for any panel.
  if (command == kCmdHelpHome || command == kCmdBack || command == kCmdEdit) {
    return viewer_.OnCommand(window, command, out_flags);
  }
  return Panel::OnCommand(window, command, out_flags);
}

void RootElement::Repaint() {
  // The panel's own painting is the content, which the frame draws between the background and the
  // help line and tool tip.
  frame_.Repaint(window_, surface_manager_, [this](PagePainter& p) { Panel::Paint(p); });
}

}  // namespace corvex
