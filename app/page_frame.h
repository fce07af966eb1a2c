// What the root of the page keeps for the whole window: the tool tip, the help line, and the drawing of
// the page's frame around its content.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/ids.h"
#include "app/string_table.h"
#include "platform/geometry.h"
#include "platform/host_window.h"

namespace corvex {

class PagePainter;
class SurfaceManager;

/// The tool tip the page shows: a rectangle and a text id, and whether the pointer is moving.
struct ToolTip {
  Rect rect;
  StringId text = 0;
  bool moving = false;
  std::uint32_t move_time = 0;  ///< system milliseconds of the last move
};

/// Tool tip, help line and frame drawing of the page; owned by the root of the element tree.
class PageFrame {
 public:
  /// Keeps the tip when tool tips are on, there is a window and the rectangle is not empty; otherwise
  /// clears it and returns false.
  bool ShowTooltip(HostWindow* window, StringId text, const Rect& r);
  /// Told of every mouse message: a move (with tool tips on) records its time and sets the moving mark.
  void TrackMouse(bool is_move);
  const ToolTip& Tip() const { return tip_; }
  StringId HelpTopic() const { return help_topic_; }
  void SetHelpTopic(StringId topic) { help_topic_ = topic; }
  /// A progress line shown in place of the help line while "Show Status Messages" is on.
  void SetStatusText(std::string text) { status_text_ = std::move(text); }

  /// Draws the page: background (skin picture or colour), `content`, the help line and the tool tip.
  void Paint(PagePainter& painter, PageSurface& page, SurfaceManager* surfaces,
             const std::function<void(PagePainter&)>& content) const;
  /// Paints into the window's page and asks the window to show it.
  void Repaint(HostWindow* window, SurfaceManager* surfaces, const std::function<void(PagePainter&)>& content) const;

 private:
  ToolTip tip_;
  StringId help_topic_ = kHelpUseF1;
  std::string status_text_;
};

}  // namespace corvex
