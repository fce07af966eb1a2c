// ClipDetailPage: the page of a plain clip (not a container) in the window: the rectangle editors of its
// source and destination over pictures that stand for the clip's picture and the output frame, its
// variables panel (one row per visible variable of the clip and of the selected effect, with the key marks
// of each row along a small time strip), its two effect chains and the way back to the parent arrangement.
// It lays the page out in layout pixels, hit-tests the pointer and carries out the mouse and key rules;
// ui/clip_detail_painter draws it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/string_table.h"
#include "platform/geometry.h"
#include "platform/host_window.h"
#include "platform/messages.h"
#include "ui/page_scale.h"

namespace corvex {

class Clip;
class PageFrame;
class TimedObject;
class RectangleEditor;

/// What lies under a point of a clip's page.
enum class DetailArea {
  kNone,
  kBack,
  kPreviousKey,
  kNextKey,
  kEditor,         ///< one of the two rectangle editors
  kRowControl,     ///< the slider or check box of a variable's row
  kRowKeys,        ///< the time strip with the key marks of a row
  kRowLabel,       ///< the name of a row's variable
  kEffectButton,   ///< an effect of one of the chains
  kAddEffect,      ///< the button that adds an effect to a chain
  kEffectControl,  ///< the selected effect's own control (the key colour picker)
};

/// One row of the variables panel: the variable `id` of `owner` (the clip or its selected effect).
struct VariableRow {
  TimedObject* owner = nullptr;
  StringId id = 0;
  bool is_switch = false;
  Rect row;
  Rect label;
  Rect control;  ///< the slider's bar, or the check box
  Rect value;    ///< the value's text
  Rect keys;     ///< the row's time strip
};

/// A caption between rows: a group heading or the name of the selected effect.
struct RowCaption {
  Rect rect;
  StringId text = 0;
};

/// A button of an effect chain; `index` −1 is the chain's add button.
struct ChainButton {
  Rect rect;
  bool video = false;
  int index = -1;
};

/// One rectangle editor's part of the page.
struct EditorPanel {
  StringId caption = 0;
  Rect panel;      ///< the whole panel with its caption
  Rect outer;      ///< where the rectangle may be dragged to
  Rect reference;  ///< the area that stands for the whole frame
};

/// Every area of a clip's page in layout pixels, as the last layout pass placed them.
struct DetailLayout {
  int width = 0;
  int height = 0;
  Rect title;
  Rect back;
  Rect time_field;
  Rect previous_key;
  Rect next_key;
  std::array<EditorPanel, 2> editors{};  ///< the source, then the destination rectangle
  Rect chains;                           ///< the two chains' rows
  Rect audio_row;
  Rect video_row;
  std::vector<ChainButton> chain_buttons;
  Rect variables;       ///< the variables panel
  Rect effect_section;  ///< the selected effect's part of the panel (empty without one)
  Rect help;            ///< where the help viewer is shown
  std::vector<RowCaption> captions;
  std::vector<VariableRow> rows;  ///< the clip's rows, then the selected effect's
};

/// What a hit test found: the area and, for rows, editors and chain buttons, which one.
struct DetailHit {
  DetailArea area = DetailArea::kNone;
  int index = -1;
};

/// The page of one plain clip.
class ClipDetailPage {
 public:
  explicit ClipDetailPage(Clip& clip) : clip_(clip) {}

  Clip& Shown() const { return clip_; }
  /// The effect whose variables the panel shows under the clip's; nullptr when none is selected.
  TimedObject* SelectedEffect() const;
  /// The rectangle editor of panel `i` (0 source, 1 destination).
  RectangleEditor& Editor(int i) const;

  /// Sets the layout size from the client size, places every area and hands the editors their areas.
  void LayOut(int client_width, int client_height);
  const DetailLayout& Layout() const { return layout_; }
  const PageScale& Scale() const { return scale_; }
  Point ToLayout(int x, int y) const { return scale_.ToLayout(x, y); }
  Rect ToClient(const Rect& r) const { return scale_.ToClient(r); }
  int ClientWidth() const { return scale_.client_width; }
  int ClientHeight() const { return scale_.client_height; }

  /// The area under a layout position.
  DetailHit HitTest(Point p) const;
  /// The name F1 shows (and the help line names) for the pointer at a layout position.
  StringId AreaName(Point p) const;
  /// The value a pointer at layout x stands for on the slider of row `row`, within the variable's bounds.
  double ValueAtX(int row, int x) const;
  /// The x of an owner's local time on a row's time strip, and the time under an x.
  int XOfKeyTime(const Rect& strip, std::int32_t t) const;
  std::int32_t KeyTimeOfX(const Rect& strip, int x) const;
  /// The clip's local times the rows' time strips span.
  std::int32_t StripStart() const;
  std::int32_t StripEnd() const;

  /// A mouse or key message with the pointer in client pixels; returns result flags.
  int Input(HostWindow* window, std::uint32_t message, int x, int y, WParam keys);
  /// True while a drag (slider, rectangle, the effect's control) holds the mouse.
  bool Capturing() const { return captured_ != DetailArea::kNone; }

 private:
  int MouseDown(HostWindow* window, std::uint32_t message, Point p, int x, int y, WParam keys);
  int MouseMove(HostWindow* window, Point p, int x, int y, WParam keys);
  int MouseUp(HostWindow* window, std::uint32_t message, Point p, int x, int y, WParam keys);
  int Hover(HostWindow* window, Point p, WParam keys);
  int RowMenu(const VariableRow& row);
  int SetFromSlider(int x);
  void PlaceEditors();
  void PlaceRows();
  PageFrame* Frame() const;

  Clip& clip_;
  DetailLayout layout_;
  PageScale scale_;
  DetailArea captured_ = DetailArea::kNone;
  int captured_index_ = -1;
  // The slider being dragged: its owner and variable (the rows are placed again while it moves).
  TimedObject* drag_owner_ = nullptr;
  StringId drag_id_ = 0;
  Rect drag_bar_;
};

}  // namespace corvex
