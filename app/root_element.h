// The top of the page: owns the window's drawing, the tool tip and the help line. The root clip takes
// this place once projects exist; until then the application holds this plain root.
#pragma once

#include <cstdint>
#include <functional>

#include "app/element.h"

namespace corvex {

/// The tool tip the page shows: a rectangle and a text id, and whether the pointer is moving.
struct ToolTip {
  Rect rect;
  StringId text = 0;
  bool moving = false;
  std::uint32_t move_time = 0;  ///< system milliseconds of the last move
};

/// The root of the element tree below the application; it owns the window's page.
class RootElement : public Panel {
 public:
  /// Builds the root for `window` and tells each start-up step to `report`.
  RootElement(HostWindow* window, SurfaceManager* surfaces, Application* application,
              const std::function<void(StringId)>& report);
  ~RootElement() override;

  bool ShowTooltip(StringId text, int left, int top, int right, int bottom) override;
  int ShowHelp(StringId topic) override;
  Rect Layout(int left, int top, int right, int bottom) override;
  int Paint(PagePainter& painter) override;
  int ProcessResult(int flags) override;

  /// Told of every mouse message by the window procedure.
  void TrackMouse(bool is_move);
  /// Draws the page into the window's page picture and asks the window to show it.
  void Repaint();

  const ToolTip& Tip() const { return tip_; }
  /// The help topic shown last (331, the default help text, until F1 is used).
  StringId HelpTopic() const { return help_topic_; }

 private:
  ToolTip tip_;
  StringId help_topic_ = 331;
};

}  // namespace corvex
