// ClipPage: the page of a clip in the window: its push buttons, the elements shown on it (effects, the
// generator), the composite view of the root, its layout, input, questions and commands.
#pragma once

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/element.h"
#include "app/help_viewer.h"
#include "app/page_frame.h"
#include "app/preferences.h"
#include "model/clip.h"
#include "model/clip_view.h"
#include "ui/arrangement_page.h"
#include "ui/clip_detail_page.h"

namespace corvex {

/// Elements a page shows at most besides its own buttons.
inline constexpr int kMaxClipChildren = 256;
/// The push buttons of a container's page.
inline constexpr int kClipPageControlCount = static_cast<int>(std::size(kClipPageCaptions));

/// The page of one clip.
class ClipPage : public ClipView {
 public:
  explicit ClipPage(Clip& clip) : clip_(clip) {}

  void AttachControls(SurfaceManager* surfaces, Application* application) override;
  bool AddChild(Element* child) override;
  void ForgetChild(Element* child) override;
  void ForgetEffects() override;
  bool ShowTooltip(StringId text, const Rect& r) override;
  bool ShowHelp(StringId topic) override;
  Rect Layout(const Rect& r) override;
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;
  int AfterResult(int flags) override;
  PageFrame* Frame() override { return clip_.IsRoot() ? &frame_ : nullptr; }

  /// The program's help viewer, on the root's page only; nullptr elsewhere.
  HelpViewer* Help() const { return help_.get(); }
  int ChildCount() const { return child_count_; }
  Element* Child(int i) const { return children_[static_cast<std::size_t>(i)]; }
  /// Draws the page into the window's page picture and asks the window to show it (with a window only).
  /// Every page draws through the root's, which shows the clip the user opened.
  void Repaint();
  /// The time line of a container's page; nullptr for a plain clip.
  ArrangementPage* Arrangement();
  /// The page of a plain clip: its rectangles, variables and effect chains; nullptr for a container.
  ClipDetailPage* Detail();
  /// On the root's page: the clip whose page the window shows (the root unless a sub-arrangement was
  /// opened); a clip that left the tree gives the root again.
  Clip& Shown();
  /// On the root's page: shows the page of `clip`, a clip of this tree (its time line for a container, its
  /// detail for a plain clip); returns result flags (0 for a clip whose page cannot be shown).
  int Open(Clip* clip);
  /// Where the composite view lies on the window's page, in client pixels; empty without a window.
  Rect CompositeRect();

  // The commands that ask before they act; each returns result flags.
  /// "Make Start" / "Make End": asks for the time and sets the make range when it fits.
  int AskMakeRange(StringId command);
  /// The video format, audio format and frame rate menus.
  int ChooseFormat(StringId command);
  /// "New Media Clip": offers a text string, a gradient or a sub-arrangement and adds the new clip at the
  /// current time on lane 0.
  int NewMediaClip();
  /// The menu of locator `index` (0 … 7): "Set Locator" stores the current time, "Goto Location" moves the
  /// root time there. 0 for an index outside the locators.
  int LocatorMenu(int index);
  /// The offset menu of this clip: "Reset" and "Set To Current Time" as offered; runs the choice.
  int OffsetMenu();

  // The envelope of an arrangement; each returns result flags, 0 when nothing was offered or done.
  /// The envelope's context menu: "Invert", "Full Range" and "Get Audio Envelope" as offered; runs the choice.
  int EnvelopeMenu();
  /// After a horizontal drag of `dx` pixels on the envelope strip, `width` pixels wide: keeps the release time
  /// the drag stands for at the strip's time scale and offers the three releases, which use it.
  int EnvelopeDragMenu(int dx, int width);
  /// The envelope entries of a sub-clip's context menu: "From Clip Strip", "To Clip Strip" and "Reset
  /// Envelope" as offered for `sub`; runs the choice on it.
  int SubClipEnvelopeMenu(Clip& sub);
  /// The release time of the last drag on the envelope strip (ms), which the release commands use.
  std::int32_t ReleaseTime() const { return release_time_; }
  /// The time the envelope strip's full width stands for: the visible span of the time line, or the
  /// arrangement's length while it has none.
  std::int32_t StripSpan() const;

 private:
  /// Draws the root's output into `view` of the page when the worker is not making it right now; otherwise
  /// the picture shown last stands in for it.
  void DrawComposite(PageSurface& page, Surface& output, const Rect& view);

  Clip& clip_;
  int child_count_ = 0;
  std::array<Element*, kMaxClipChildren> children_{};
  std::array<PushButton, kClipPageControlCount> controls_;
  PageFrame frame_;
  std::unique_ptr<HelpViewer> help_;
  std::int32_t release_time_ = 0;
  std::unique_ptr<ArrangementPage> arrangement_;
  std::unique_ptr<ClipDetailPage> detail_;
  Clip* shown_ = nullptr;
  std::vector<std::uint32_t> composite_shown_;
  Rect composite_shown_rect_;
};

/// The parts of the window's pages that are not written yet; empty when every page is whole.
std::vector<std::string> UnwrittenPageParts();

/// Makes every clip's page a ClipPage and gives the grid panel its questions (the program and the window's
/// tests call it once at start).
void RegisterClipPages();
/// The page of `clip`; nullptr when the clip has no ClipPage.
ClipPage* PageOf(const Clip& clip);

}  // namespace corvex
