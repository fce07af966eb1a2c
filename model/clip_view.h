// ClipView: how a clip is shown and commanded, its page. The model keeps what a clip is; the window layer
// gives every clip a page through ClipViews(), as the renderer gives the model its factories. Without a
// page (headless commands, tests of the model) a clip shows nothing and takes only the commands every
// control takes.
#pragma once

#include <cstdint>
#include <memory>

#include "app/element.h"
#include "app/page_frame.h"

namespace corvex {

class Clip;

/// The page of one clip: its controls and the elements shown on it (effects, the generator), its layout,
/// drawing, input, questions and commands.
class ClipView {
 public:
  virtual ~ClipView() = default;

  /// The clip became a container with these services: its page gets its controls.
  virtual void AttachControls(SurfaceManager* surfaces, Application* application) = 0;
  /// Shows `child` on the page; false when the page is full.
  virtual bool AddChild(Element* child) = 0;
  /// Takes an element off the page before it goes.
  virtual void ForgetChild(Element* child) = 0;
  /// Takes every effect off the page (the chains are about to be emptied).
  virtual void ForgetEffects() = 0;
  virtual bool ShowTooltip(StringId text, const Rect& r) = 0;
  /// Shows a help topic; false when the page cannot (the parent is asked then).
  virtual bool ShowHelp(StringId topic) = 0;
  virtual Rect Layout(const Rect& r) = 0;
  virtual int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) = 0;
  /// A command of the clip's page; true when handled, with the result flags in `out_flags`.
  virtual bool OnCommand(HostWindow* window, StringId command, int* out_flags) = 0;
  /// What the page does with result flags the clip has processed: previews and redraws.
  virtual int AfterResult(int flags) = 0;
  /// The root's page frame (tool tip, help line); nullptr for other clips.
  virtual PageFrame* Frame() = 0;
};

/// Makes the page of `clip` (called once the clip knows whether it is the root and a container).
using ClipViewMaker = std::unique_ptr<ClipView> (*)(Clip& clip);
/// The maker in use; nullptr until the window layer installs one.
ClipViewMaker& ClipViews();

}  // namespace corvex
