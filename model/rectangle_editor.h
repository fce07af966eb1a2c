// RectangleEditor: the panel of a clip page that edits a rectangle stored as four key-framed edge variables
// (source, destination or effect rectangle) by dragging its corners, edges and body and by a menu of exact
// placements; the program-wide rectangle clipboard; and the headless way to run a menu command on a clip.
// Drawing belongs to the page; the layout fields here are what the page sets and the input reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/element.h"
#include "app/ids.h"
#include "model/timed_object.h"
#include "platform/dialogs.h"

namespace corvex {

class Clip;

/// A rectangle as fractions of a reference area: 0 the left or top edge of the frame, 1 the right or
/// bottom edge; values outside 0 … 1 lie outside the frame.
struct FractionRect {
  double left = 0;
  double top = 0;
  double right = 1;
  double bottom = 1;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  friend bool operator==(const FractionRect&, const FractionRect&) = default;
};

/// The program-wide rectangle clipboard that "Copy" fills and "Paste" and "Paste Aspect Ratio" read.
struct RectangleClipboard {
  bool filled = false;
  FractionRect rect;
  Rect pixels;
  /// Pixel width / pixel height; 0 when the copied pixel rectangle had no width or no height (then there is
  /// no aspect ratio to paste).
  double ratio = 0;
  /// True when the ratio is a positive, finite number that "Paste Aspect Ratio" can use.
  bool HasRatio() const;
};
/// The one clipboard of this run.
RectangleClipboard& RectClipboard();

/// The editor of one rectangle of a `TimedObject`.
class RectangleEditor : public Control {
 public:
  /// What the mouse grabbed or points at.
  enum class Part {
    kNone,
    kTopLeft,
    kTopRight,
    kBottomLeft,
    kBottomRight,
    kLeft,
    kRight,
    kTop,
    kBottom,
    kBody,
  };
  /// The handle rectangles, in the order of `Handles()`: the four corners, then the four edges.
  enum Handle {
    kHandleTopLeft,
    kHandleTopRight,
    kHandleBottomLeft,
    kHandleBottomRight,
    kHandleLeft,
    kHandleRight,
    kHandleTop,
    kHandleBottom,
    kHandleCount
  };
  /// The buttons embedded in the editor, each sending its caption id to the editor as a command.
  enum Button { kButtonOptions, kButtonPreviousKey, kButtonNextKey, kButtonCount };
  /// Which layout conditions of the menu apply: the page's (the window) or none (the headless commands,
  /// where "Move Outside" and the snaps are always offered).
  enum class Conditions { kPage, kHeadless };

  RectangleEditor();

  // Binding and the rectangle.
  /// Binds the editor to `owner`'s four edge variables and reads the rectangle from them at the owner's
  /// current time; `owner` nullptr detaches it (it then ignores all input). Any drag ends.
  void Bind(TimedObject* owner, StringId left, StringId top, StringId right, StringId bottom);
  TimedObject* Owner() const { return owner_; }
  bool IsBound() const { return owner_ != nullptr; }
  /// The edge variable ids: left, top, right, bottom (0 when unbound).
  const std::array<StringId, 4>& EdgeIds() const { return edge_ids_; }
  /// Reads the rectangle from the four edge variables at the owner's current time (nothing when unbound).
  void ReadFromOwner();
  const FractionRect& Rectangle() const { return rect_f_; }
  void SetRectangle(const FractionRect& r) { rect_f_ = r; }
  /// When bound: writes the four edges as key frames at the owner's current time, makes the left-edge
  /// variable the owner's selected variable and returns ProcessResult(0x10); otherwise (or when the owner
  /// declares none of the four) ProcessResult(0).
  int Commit();
  /// Moves the rectangle so its left-top corner is at (x, y), size kept.
  void MoveTo(double x, double y);

  // Layout (set by the page; tests set them directly).
  const Rect& ReferenceArea() const { return reference_; }
  void SetReferenceArea(const Rect& r) { reference_ = r; }
  const Rect& OuterArea() const { return outer_; }
  void SetOuterArea(const Rect& r) { outer_ = r; }
  const std::array<Rect, kHandleCount>& Handles() const { return handles_; }
  void SetHandle(int handle, const Rect& r);
  /// Places the eight handles as squares of `half_size` around the corners and edge midpoints of the
  /// current pixel rectangle (the page may place them otherwise).
  void PlaceHandles(int half_size);
  PushButton& EmbeddedButton(int button) { return buttons_[static_cast<std::size_t>(button)]; }
  /// The pixel rectangle of the rectangle in the reference area, each edge truncated.
  Rect PixelRect() const;
  /// The part under (x, y): the corner handles first, then the left, right, top and bottom edge handles,
  /// then the interior of the pixel rectangle.
  Part PartAt(int x, int y) const;
  /// The part held by the drag in progress (kNone without a drag).
  Part Grabbed() const { return grabbed_; }
  /// The pixel rectangle when the drag in progress started.
  const Rect& DragStartPixels() const { return start_pixels_; }

  // The menu.
  /// The rectangle menu as it would be shown now.
  std::vector<MenuItem> BuildMenu() const;
  /// True when `command` is offered now under `conditions` (headless: the snaps and "Move Outside" are
  /// always offered, every other condition applies).
  bool Offers(StringId command, Conditions conditions) const;
  /// True for the commands of the menu's entries (57–69, 156, 157, 221, 222, 262–265, 474, 36, 233, 234).
  static bool IsMenuCommand(StringId command);
  /// Those commands.
  static std::vector<StringId> MenuCommands();
  /// Runs a menu command on the rectangle as it is, without the menu: its flags, or nothing when the editor
  /// is unbound, the command is no rectangle command, it is not offered under the headless conditions
  /// (Paste with an empty clipboard, Delete without a key of the left edge now, …) or its own condition
  /// fails (To Width of a rectangle without width or height, Goto without a key, …).
  std::optional<int> Run(StringId command);

  // Control operations.
  /// Joins the editor and its buttons (375, 613, 612) to the page.
  bool Attach(Element* parent, SurfaceManager* surfaces, Application* application, StringId caption,
              StringId help) override;
  bool AddChild(Element* child) override;
  /// 375 the menu, 612 / 613 the next / previous key frame of the left edge (0x40 added), every menu
  /// command directly (the embedded buttons send them); the skin commands as every control. An unbound
  /// editor handles no rectangle command.
  bool OnCommand(HostWindow* window, StringId command, int* out_flags) override;
  int OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) override;

 private:
  /// When a menu entry is offered.
  enum class Offer {
    kAlways,
    kClipboard,    ///< the clipboard is filled
    kAspectRatio,  ///< the clipboard holds a usable aspect ratio
    kKeyNow,       ///< the left edge has a key frame at the owner's current time
    kLeftInside,   ///< the pixel left edge is not the reference area's (page conditions only)
    kTopInside,
    kRightInside,
    kBottomInside,
    kOutside,  ///< the outer area differs from the reference area (page conditions only)
  };
  /// One menu command: when it is offered and what it does (its flags; nothing when it could not act).
  struct Action {
    StringId command;
    Offer offer;
    std::optional<int> (*run)(RectangleEditor& editor);
  };
  /// Every menu command, one row each.
  static std::span<const Action> Actions();
  static const Action* FindAction(StringId command);
  bool Offered(Offer offer, Conditions conditions) const;

  /// The menu and the choice; the chosen command's flags, 0x80 when dismissed.
  int ShowMenu(HostWindow* window);
  // The actions; each ends with Commit unless it says otherwise.
  std::optional<int> Place(const FractionRect& r);
  std::optional<int> Move(double x, double y);
  /// A rectangle of that size centred in the frame.
  std::optional<int> Centre(double width, double height);
  /// "To Width" (`width`) or "To Height": the shape kept, the rectangle fills the frame's width (height).
  std::optional<int> Fill(bool width);
  /// Fills the clipboard; no commit.
  std::optional<int> Copy();
  std::optional<int> PasteAspectRatio();
  /// After the owner's time moved to a key (`flags` 0: there was none); no commit.
  std::optional<int> AfterOwnerMove(int flags);
  /// Runs an owner operation on each edge variable; no commit.
  std::optional<int> OnEachEdge(int (TimedObject::*operation)(StringId));
  /// Converts a pixel rectangle (in doubles) to fractions of the reference area; false when it is empty.
  bool ToFractions(double left, double top, double right, double bottom, FractionRect* out) const;
  double ToFractionX(double x) const;
  double ToFractionY(double y) const;
  int DragTo(int x, int y);
  /// The four edge variables after something other than the editor changed them (deletion, time).
  int AfterOwnerChange(int flags);

  TimedObject* owner_ = nullptr;
  std::array<StringId, 4> edge_ids_{};
  FractionRect rect_f_;
  Rect reference_;
  Rect outer_;
  std::array<Rect, kHandleCount> handles_{};
  // The drag state.
  Part grabbed_ = Part::kNone;
  Point grab_point_;
  Rect start_pixels_;
  FractionRect start_rect_;
  double anchor_x_ = 0;
  double anchor_y_ = 0;
  std::array<PushButton, kButtonCount> buttons_;
};

/// Runs rectangle command `command` (57–69, 156, 157, 221, 222, 262–265, 474, 36, 233, 234) on the first
/// rectangle editor of `clip` without showing the menu. The rectangle is the four edge variables' values
/// at the clip's current time; the snaps and "Move Outside" are always offered (there is no page layout),
/// every other condition applies (Paste needs a filled clipboard, Delete a key of the left edge at the
/// current time, …). Without a page layout the reference area is the clip's frame rectangle, so pixel
/// ratios are the picture's. True when the command was offered and done; `out_flags` gets its flags.
bool RunRectangleCommand(Clip& clip, StringId command, int* out_flags = nullptr);

}  // namespace corvex
