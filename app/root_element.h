// The plain root of the page: what the application holds when no project tree is built on top of it
// (tests of the frame, and start-up before the project layer).
#pragma once

#include <functional>

#include "app/element.h"
#include "app/help_viewer.h"
#include "app/page_frame.h"

namespace corvex {

/// A panel at the root of the element tree that owns the window's page.
class RootElement : public Panel {
 public:
  /// Builds the root for `window` and tells each start-up step to `report`.
  RootElement(HostWindow* window, SurfaceManager* surfaces, Application* application,
              const std::function<void(StringId)>& report);
  ~RootElement() override;

  bool ShowTooltip(StringId text, int left, int top, int right, int bottom) override;
  int ShowHelp(StringId topic) override;
  Rect Layout(int left, int top, int right, int bottom) override;
  int ProcessResult(int flags) override;
  /// The help commands: 591 "Help Home", 642 "Back" and 224 "Edit" while a topic is shown.
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;

  PageFrame& Frame() { return frame_; }
  HelpViewer& Help() { return viewer_; }
  /// Draws the page into the window's page picture and asks the window to show it.
  void Repaint();

 private:
  PageFrame frame_;
  HelpViewer viewer_;
};

/// The picture file shipped beside the program for a skin picture (556 logo, 555 background, 593 help
/// background), or an empty text when there is none.
std::string DefaultSkinPicture(StringId picture);

/// The first start-up step of every root: the texts and the stored preferences. It comes before the root's
/// controls are attached, so that they find the skin pictures stored for them.
void LoadRootSettings();
/// The start-up steps every root goes through after LoadRootSettings: the skin pictures, then the window's
/// timer. Reports each step.
void StartRoot(HostWindow* window, SurfaceManager* surfaces, const std::function<void(StringId)>& report);

}  // namespace corvex
