/*
 * Edits a rectangle kept as four keyed variables of a TimedObject, held in rect_f_ as fractions of
 * the pixel reference area. Bind names the edges and ReadFromOwner loads them; mouse drags and
 * menu actions change rect_f_, and Commit writes all four edges as keys at the owner's current
 * time. Actions() is the one table behind the popup menu, the OnCommand entries and the headless
 * RunRectangleCommand, and each command is checked through Offers before it runs. A single
 * RectangleClipboard, shared by every editor, carries Copy's rectangle to the pastes.
 */
#include "model/rectangle_editor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "app/global_settings.h"
#include "app/message_box.h"
#include "model/clip.h"

namespace corvex {

namespace {

/// A pixel coordinate from a double, truncated toward zero and kept inside the int32 range.
int TruncPixel(double v) {
  // NaN has no place on the integer scale and becomes 0; infinities clamp to the int32 ends.
  if (std::isnan(v)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  return static_cast<int>(std::trunc(std::clamp(v, kLow, kHigh)));
}

/// The item of `id` with its text.
MenuItem Item(StringId id) {
  return MenuItem{id, Text(id)};
}

/// The page's own shape for each part under the pointer.
CursorShape CursorFor(RectangleEditor::Part part) {
  using Part = RectangleEditor::Part;
  switch (part) {
    case Part::kTopLeft:
    case Part::kTopRight:
    case Part::kBottomLeft:
    case Part::kBottomRight: return CursorShape::kPick;
    case Part::kLeft:
    case Part::kRight: return CursorShape::kHorizontalResize;
    case Part::kTop:
    case Part::kBottom: return CursorShape::kVerticalResize;
    case Part::kBody: return CursorShape::kFourWay;
    case Part::kNone: break;
  }
  return CursorShape::kArrow;
}

// These are the messages an embedded button may be given while the pointer is over it; all others
// go to the editor's own switch.
bool IsMouseMessage(std::uint32_t message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return true;
    default: return false;
  }
}

}  // namespace

bool RectangleClipboard::HasRatio() const {
  // Copy stores a ratio of 0 for a rectangle without width or height, and this refuses it, as it
  // refuses an infinite or NaN ratio.
  return filled && std::isfinite(ratio) && ratio > 0;
}

RectangleClipboard& RectClipboard() {
  // A function-local static: one clipboard for all editors, made on first use.
  static RectangleClipboard clipboard;
  return clipboard;
}

// ---------------------------------------------------------------------------------------------------------
// Binding and the rectangle

RectangleEditor::RectangleEditor() = default;

void RectangleEditor::Bind(TimedObject* owner, StringId left, StringId top, StringId right, StringId bottom) {
  // Binding anew drops any drag in progress and the capture the editor itself held, so a drag
  // cannot carry over to the new owner.
  grabbed_ = Part::kNone;
  if (captured_child_ == this) captured_child_ = nullptr;
  owner_ = owner;
  // Without an owner the edge ids are zeroed and the rectangle reset, so an unbound editor keeps
  // nothing of its former owner.
  edge_ids_ = owner ? std::array<StringId, 4>{left, top, right, bottom} : std::array<StringId, 4>{};
  if (owner) {
    ReadFromOwner();
  } else {
    rect_f_ = FractionRect{};
  }
}

void RectangleEditor::ReadFromOwner() {
  if (!owner_) return;
  // The edge order is left, top, right, bottom, the order Bind took them in.
  rect_f_ = FractionRect{owner_->GetValue(edge_ids_[0]), owner_->GetValue(edge_ids_[1]), owner_->GetValue(edge_ids_[2]),
                         owner_->GetValue(edge_ids_[3])};
}

int RectangleEditor::Commit() {
  if (!owner_) return ProcessResult(0);
  // All four edges are keyed at the same time, even those whose value did not change.
  const std::int32_t t = owner_->CurrentTime();
  VariableSet& set = owner_->Variables();
  const double values[4] = {rect_f_.left, rect_f_.top, rect_f_.right, rect_f_.bottom};
  bool written = false;
  for (std::size_t i = 0; i < 4; ++i) {
    // `written` turns true as soon as any one of the four edges is stored.
    if (set.SetKey(edge_ids_[i], t, values[i])) written = true;
  }
  // An owner that declares none of the edges has nothing that changed.
  if (!written) return ProcessResult(0);
  // The left edge becomes the owner's current variable.
  set.SetCurrentVariable(edge_ids_[0]);
  return ProcessResult(kResultChanged);
}

void RectangleEditor::MoveTo(double x, double y) {
  // Width and height are kept, even when negative for a turned-round rectangle: {0.2, 0.1, 0.6,
  // 0.5} moved to (0, 0.1) becomes {0, 0.1, 0.4, 0.5}.
  const double w = rect_f_.Width();
  const double h = rect_f_.Height();
  rect_f_.left = x;
  rect_f_.right = x + w;
  rect_f_.top = y;
  rect_f_.bottom = y + h;
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void RectangleEditor::SetHandle(int handle, const Rect& r) {
  // Handle indices outside 0 … kHandleCount - 1 are ignored.
  if (handle < 0 || handle >= kHandleCount) return;
  handles_[static_cast<std::size_t>(handle)] = r;
}

void RectangleEditor::PlaceHandles(int half_size) {
  const Rect p = PixelRect();
  // Each handle is a square of side 2 × half_size centred on its point.
  const auto around = [half_size](int x, int y) {
    return Rect{x - half_size, y - half_size, x + half_size, y + half_size};
  };
  // The centre uses integer halves, so left 10 and right 25 give cx 17.
  const int cx = p.left + (p.right - p.left) / 2;
  const int cy = p.top + (p.bottom - p.top) / 2;
  handles_[kHandleTopLeft] = around(p.left, p.top);
  handles_[kHandleTopRight] = around(p.right, p.top);
  handles_[kHandleBottomLeft] = around(p.left, p.bottom);
  handles_[kHandleBottomRight] = around(p.right, p.bottom);
  handles_[kHandleLeft] = around(p.left, cy);
  handles_[kHandleRight] = around(p.right, cy);
  handles_[kHandleTop] = around(cx, p.top);
  handles_[kHandleBottom] = around(cx, p.bottom);
}

Rect RectangleEditor::PixelRect() const {
  const double w = reference_.Width();
  const double h = reference_.Height();
  // Fraction 0 is the reference area's left or top edge and 1 its right or bottom. With a
  // reference left of 100 and width 400, a left fraction of 0.25 maps to pixel 200.
  return Rect{TruncPixel(reference_.left + rect_f_.left * w), TruncPixel(reference_.top + rect_f_.top * h),
              TruncPixel(reference_.left + rect_f_.right * w), TruncPixel(reference_.top + rect_f_.bottom * h)};
}

RectangleEditor::Part RectangleEditor::PartAt(int x, int y) const {
  // kHandleParts is read by handle index, so its order must follow the indices PlaceHandles fills.
  // Handles are tried before the body and in that order, so a corner wins where the handles of a
  // small rectangle overlap. A handle also catches the pointer just outside the rectangle.
  static constexpr Part kHandleParts[kHandleCount] = {Part::kTopLeft,     Part::kTopRight, Part::kBottomLeft,
                                                      Part::kBottomRight, Part::kLeft,     Part::kRight,
                                                      Part::kTop,         Part::kBottom};
  for (int i = 0; i < kHandleCount; ++i) {
    if (handles_[static_cast<std::size_t>(i)].Contains(x, y)) return kHandleParts[i];
  }
  return PixelRect().Contains(x, y) ? Part::kBody : Part::kNone;
}

double RectangleEditor::ToFractionX(double x) const {
  // This divides by the reference width, so callers check for an empty reference first, as
  // ToFractions and DragTo do.
  return (x - reference_.left) / reference_.Width();
}

double RectangleEditor::ToFractionY(double y) const {
  return (y - reference_.top) / reference_.Height();
}

bool RectangleEditor::ToFractions(double left, double top, double right, double bottom, FractionRect* out) const {
  // With an empty reference no fraction can be formed, and *out is left as it was.
  if (reference_.IsEmpty()) return false;
  *out = FractionRect{ToFractionX(left), ToFractionY(top), ToFractionX(right), ToFractionY(bottom)};
  return true;
}

// ---------------------------------------------------------------------------------------------------------
// The menu

std::span<const RectangleEditor::Action> RectangleEditor::Actions() {
  using E = RectangleEditor;
  // Each entry pairs a command with the condition under which it is offered and the action that
  // runs it. An action returns nullopt when it declines, else the result flags.
  static constexpr Action kActions[] = {
      {rect::kReset, Offer::kAlways,
       [](E& e) {
         // Reset fills the whole reference area.
         return e.Place(FractionRect{0, 0, 1, 1});
       }},
      {rect::kLeftToLeft, Offer::kLeftInside, [](E& e) { return e.Move(0, e.rect_f_.top); }},
      {rect::kTopToTop, Offer::kTopInside, [](E& e) { return e.Move(e.rect_f_.left, 0); }},
      {rect::kRightToRight, Offer::kRightInside, [](E& e) { return e.Move(1 - e.rect_f_.Width(), e.rect_f_.top); }},
      {rect::kBottomToBottom, Offer::kBottomInside,
       [](E& e) { return e.Move(e.rect_f_.left, 1 - e.rect_f_.Height()); }},
      {rect::kBeyondLeft, Offer::kOutside, [](E& e) { return e.Move(-e.rect_f_.Width(), e.rect_f_.top); }},
      {rect::kBeyondTop, Offer::kOutside, [](E& e) { return e.Move(e.rect_f_.left, -e.rect_f_.Height()); }},
      // The rectangle moves by its own size: its far edge becomes its near edge.
      {rect::kBeyondRight, Offer::kOutside, [](E& e) { return e.Move(e.rect_f_.right, e.rect_f_.top); }},
      {rect::kBeyondBottom, Offer::kOutside, [](E& e) { return e.Move(e.rect_f_.left, e.rect_f_.bottom); }},
      {rect::kBeyondTopLeft, Offer::kOutside, [](E& e) { return e.Move(-e.rect_f_.Width(), -e.rect_f_.Height()); }},
      {rect::kBeyondTopRight, Offer::kOutside, [](E& e) { return e.Move(e.rect_f_.right, -e.rect_f_.Height()); }},
      {rect::kBeyondBottomLeft, Offer::kOutside, [](E& e) { return e.Move(-e.rect_f_.Width(), e.rect_f_.bottom); }},
      {rect::kBeyondBottomRight, Offer::kOutside, [](E& e) { return e.Move(e.rect_f_.right, e.rect_f_.bottom); }},
      {rect::kToCenter, Offer::kAlways, [](E& e) { return e.Centre(e.rect_f_.Width(), e.rect_f_.Height()); }},
      {rect::kToWidth, Offer::kAlways, [](E& e) { return e.Fill(true); }},
      {rect::kToHeight, Offer::kAlways, [](E& e) { return e.Fill(false); }},
      {rect::kCopy, Offer::kAlways, [](E& e) { return e.Copy(); }},
      {rect::kPaste, Offer::kClipboard, [](E& e) { return e.Place(RectClipboard().rect); }},
      {rect::kPasteAspectRatio, Offer::kAspectRatio, [](E& e) { return e.PasteAspectRatio(); }},
      {rect::kGotoNext, Offer::kAlways, [](E& e) { return e.AfterOwnerMove(e.owner_->GotoNextKey(e.edge_ids_[0])); }},
      {rect::kGotoPrevious, Offer::kAlways,
       [](E& e) { return e.AfterOwnerMove(e.owner_->GotoPreviousKey(e.edge_ids_[0])); }},
      {rect::kUseStartToEnd, Offer::kAlways,
       [](E& e) {
         // The start-to-end command runs on all four edges, and then the rectangle is read back
         // from the owner.
         for (StringId id : e.edge_ids_) e.owner_->RunVariableCommand(id, VariableCommand::kUseValueStartToEnd);
         return std::optional<int>(e.AfterOwnerChange(kResultChanged));
       }},
      // Each deletion passes its result through the owner's ProcessResult.
      {rect::kDelete, Offer::kKeyNow, [](E& e) { return e.OnEachEdge(&TimedObject::DeleteKey); }},
      {rect::kDeletePrevious, Offer::kKeyNow, [](E& e) { return e.OnEachEdge(&TimedObject::DeletePreviousKeys); }},
      {rect::kDeleteFollowing, Offer::kKeyNow, [](E& e) { return e.OnEachEdge(&TimedObject::DeleteFollowingKeys); }},
  };
  // The array is static, so the span stays valid after return.
  return kActions;
}

const RectangleEditor::Action* RectangleEditor::FindAction(StringId command) {
  // A linear search in which the first entry with the command wins.
  for (const Action& a : Actions()) {
    if (a.command == command) return &a;
  }
  return nullptr;
}

bool RectangleEditor::IsMenuCommand(StringId command) {
  return FindAction(command) != nullptr;
}

std::vector<StringId> RectangleEditor::MenuCommands() {
  std::vector<StringId> ids;
  for (const Action& a : Actions()) ids.push_back(a.command);
  return ids;
}

bool RectangleEditor::Offered(Offer offer, Conditions conditions) const {
  // Headless runs have no pixel layout, so every snap and move-outside entry is offered there. On
  // a page, a snap is offered only when that pixel edge is not already on the reference edge, and
  // a move outside only when the outer area differs from the reference area.
  const bool headless = conditions == Conditions::kHeadless;
  switch (offer) {
    case Offer::kAlways: return true;
    case Offer::kClipboard: return RectClipboard().filled;
    // A copy without a width or a height has no aspect ratio to paste.
    case Offer::kAspectRatio: return RectClipboard().HasRatio();
    // Only the left edge's key is asked about; the other edges are not checked.
    case Offer::kKeyNow: return owner_ && owner_->HasKeyAt(edge_ids_[0]);
    case Offer::kLeftInside: return headless || PixelRect().left != reference_.left;
    case Offer::kTopInside: return headless || PixelRect().top != reference_.top;
    case Offer::kRightInside: return headless || PixelRect().right != reference_.right;
    case Offer::kBottomInside: return headless || PixelRect().bottom != reference_.bottom;
    case Offer::kOutside: return headless || !(outer_ == reference_);
  }
  return false;
}

bool RectangleEditor::Offers(StringId command, Conditions conditions) const {
  const Action* action = FindAction(command);
  // An unbound editor offers nothing, whatever the command.
  return owner_ && action && Offered(action->offer, conditions);
}

std::vector<MenuItem> RectangleEditor::BuildMenu() const {
  // The menu in rows: the submenu of an entry (0: the menu itself), the entry (0: a separator) and, for a
  // separator, when it shows. An entry shows when its command is offered, a submenu when it holds an entry.
  struct Row {
    StringId submenu;
    StringId entry;
    Offer separator = Offer::kAlways;
  };
  // The rows of one submenu stay together, so each submenu's header is added once, by its first
  // shown row.
  static constexpr Row kRows[] = {
      {rect::kEditMenu, rect::kCopy},
      {rect::kEditMenu, rect::kPaste},
      {rect::kEditMenu, rect::kPasteAspectRatio},
      {rect::kEditMenu, 0},
      {rect::kEditMenu, rect::kGotoPrevious},
      {rect::kEditMenu, rect::kGotoNext},
      {rect::kEditMenu, 0},
      {rect::kEditMenu, rect::kUseStartToEnd},
      {rect::kEditMenu, 0, Offer::kKeyNow},
      {rect::kEditMenu, rect::kDelete},
      {rect::kEditMenu, rect::kDeletePrevious},
      {rect::kEditMenu, rect::kDeleteFollowing},
      {rect::kSnapMenu, rect::kLeftToLeft},
      {rect::kSnapMenu, rect::kRightToRight},
      {rect::kSnapMenu, rect::kTopToTop},
      {rect::kSnapMenu, rect::kBottomToBottom},
      {rect::kSnapMenu, 0},
      {rect::kSnapMenu, rect::kToCenter},
      {rect::kSnapMenu, 0},
      {rect::kSnapMenu, rect::kToWidth},
      {rect::kSnapMenu, rect::kToHeight},
      {rect::kMoveOutsideMenu, rect::kBeyondLeft},
      {rect::kMoveOutsideMenu, rect::kBeyondRight},
      {rect::kMoveOutsideMenu, rect::kBeyondTop},
      {rect::kMoveOutsideMenu, rect::kBeyondBottom},
      {rect::kMoveOutsideMenu, 0},
      {rect::kMoveOutsideMenu, rect::kBeyondTopLeft},
      {rect::kMoveOutsideMenu, rect::kBeyondTopRight},
      {rect::kMoveOutsideMenu, rect::kBeyondBottomLeft},
      {rect::kMoveOutsideMenu, rect::kBeyondBottomRight},
      {0, rect::kReset},
      {0, 0},
  };
  std::vector<MenuItem> menu;
  for (const Row& row : kRows) {
    // Entries are judged on the page's conditions; a separator row shows by its own Offer, so the
    // one before the deletions shows only when they can be offered.
    const bool shown =
        row.entry == 0 ? Offered(row.separator, Conditions::kPage) : Offers(row.entry, Conditions::kPage);
    if (!shown) continue;
    std::vector<MenuItem>* into = &menu;
    if (row.submenu != 0) {
      // A header is made only when a row of its submenu shows, so hidden rows before it leave no
      // trace.
      if (menu.empty() || menu.back().id != row.submenu) menu.push_back(Item(row.submenu));
      into = &menu.back().submenu;
    }
    into->push_back(row.entry == 0 ? MenuItem{} : Item(row.entry));
  }
  // Drops a submenu left with separators only, such as the move-outside submenu when every move
  // outside is hidden and only its separator remains.
  std::erase_if(menu, [](const MenuItem& item) {
    return !item.submenu.empty() &&
           std::all_of(item.submenu.begin(), item.submenu.end(), [](const MenuItem& i) { return i.IsSeparator(); });
  });
  return menu;
}

int RectangleEditor::ShowMenu(HostWindow*) {
  // A choice of 0 counts as no choice.
  const int chosen = AppDialogs().PopupMenu(BuildMenu());
  // Only what the menu offered runs (a scripted answer may name anything).
  if (chosen == 0 || !Offers(chosen, Conditions::kPage)) return kResultRedraw;
  // An action that declines still asks for a redraw.
  return Run(chosen).value_or(kResultRedraw);
}

std::optional<int> RectangleEditor::Run(StringId command) {
  // The headless conditions are the looser ones, so Run alone lets snaps run whatever the layout;
  // the page path has already checked the stricter ones in ShowMenu.
  if (!Offers(command, Conditions::kHeadless)) return std::nullopt;
  return FindAction(command)->run(*this);
}

// ---------------------------------------------------------------------------------------------------------
// The actions

std::optional<int> RectangleEditor::Place(const FractionRect& r) {
  rect_f_ = r;
  return Commit();
}

std::optional<int> RectangleEditor::Move(double x, double y) {
  MoveTo(x, y);
  return Commit();
}

std::optional<int> RectangleEditor::Centre(double width, double height) {
  // Centres a box of the given fractional size on (0.5, 0.5): width 0.4 and height 0.2 give {0.3,
  // 0.4, 0.7, 0.6}.
  return Place(FractionRect{0.5 - width / 2, 0.5 - height / 2, 0.5 + width / 2, 0.5 + height / 2});
}

std::optional<int> RectangleEditor::Fill(bool width) {
  const double w = rect_f_.Width();
  const double h = rect_f_.Height();
  // A rectangle without width or height has no ratio to keep, and the action declines.
  if (w == 0 || h == 0) return std::nullopt;
  // The size of a turned-round rectangle counts; the result is always the right way round.
  if (width) {
    // The fractional ratio is kept: width 0.5 and height 0.25 give half 0.25 and the rectangle {0,
    // 0.25, 1, 0.75}.
    const double half = std::fabs(h / w) / 2;
    return Place(FractionRect{0, 0.5 - half, 1, 0.5 + half});
  }
  const double half = std::fabs(w / h) / 2;
  return Place(FractionRect{0.5 - half, 0, 0.5 + half, 1});
}

std::optional<int> RectangleEditor::Copy() {
  RectangleClipboard& clipboard = RectClipboard();
  const Rect pixels = PixelRect();
  clipboard.filled = true;
  clipboard.rect = rect_f_;
  clipboard.pixels = pixels;
  // The ratio comes from pixels, not fractions, so it describes the shape on screen: 200 × 100
  // pixels give 2.0, and a zero width or height gives 0.
  clipboard.ratio = pixels.Width() != 0 && pixels.Height() != 0
                        ? static_cast<double>(pixels.Width()) / static_cast<double>(pixels.Height())
                        : 0.0;
  return kResultRedraw;
}

std::optional<int> RectangleEditor::PasteAspectRatio() {
  const Rect p = PixelRect();
  // An empty reference or pixel rectangle leaves nothing to fit, so the action declines. The ratio
  // is positive and finite, because the action is offered only when HasRatio holds.
  if (reference_.IsEmpty() || p.IsEmpty()) return std::nullopt;
  const double ratio = RectClipboard().ratio;
  double pw = p.Width();
  double ph = p.Height();
  // The largest rectangle of that ratio inside the pixel rectangle; where it lies "To Center" decides.
  if (pw > ph * ratio) {
    // A 400 × 300 pixel rectangle with ratio 1 is wider than 300 × 1, so its width becomes 300,
    // giving 300 × 300.
    pw = ph * ratio;
  } else {
    ph = pw / ratio;
  }
  // The pixel size is turned back into fractions of the reference area before centring.
  return Centre(pw / reference_.Width(), ph / reference_.Height());
}

std::optional<int> RectangleEditor::AfterOwnerMove(int flags) {
  if (flags == 0) return std::nullopt;  // no key to go to
  return AfterOwnerChange(flags);
}

std::optional<int> RectangleEditor::OnEachEdge(int (TimedObject::*operation)(StringId)) {
  // The operations' own return values are not used here; the result is always kResultChanged after
  // the edges are read back.
  for (StringId id : edge_ids_) (owner_->*operation)(id);
  return AfterOwnerChange(kResultChanged);
}

int RectangleEditor::AfterOwnerChange(int flags) {
  // Rereading keeps rect_f_ in step with keys the owner has just changed or moved to.
  ReadFromOwner();
  return flags;
}

// ---------------------------------------------------------------------------------------------------------
// Control operations

bool RectangleEditor::Attach(Element* parent, SurfaceManager* surfaces, Application* application, StringId caption,
                             StringId help) {
  // The three buttons are attached only after the control itself; each uses its command id as both
  // caption and help.
  if (!Control::Attach(parent, surfaces, application, caption, help)) return false;
  static constexpr StringId kButtonIds[kButtonCount] = {rect::kOptions, rect::kPreviousKeyFrame, rect::kNextKeyFrame};
  for (int i = 0; i < kButtonCount; ++i) {
    buttons_[static_cast<std::size_t>(i)].Attach(this, surfaces, application, kButtonIds[i], kButtonIds[i]);
  }
  return true;
}

bool RectangleEditor::AddChild(Element* child) {
  // Only the editor's own buttons are accepted as children.
  for (const PushButton& b : buttons_) {
    if (child == &b) return true;
  }
  return false;
}

bool RectangleEditor::OnCommand(HostWindow* window, StringId command, int* out_flags) {
  // Commands the editor does not own go to the base control, even when no owner is bound.
  const bool own = command == rect::kOptions || command == rect::kNextKeyFrame || command == rect::kPreviousKeyFrame ||
                   IsMenuCommand(command);
  if (!own) return Control::OnCommand(window, command, out_flags);
  if (!owner_) return false;  // an unbound editor ignores its menus
  int flags = 0;
  if (command == rect::kOptions) {
    flags = ShowMenu(window);
  } else if (command == rect::kNextKeyFrame) {
    // Unlike the menu's goto entries, the buttons reread the owner even when there is no key to go
    // to, and they always add kResultPageChanged.
    flags = AfterOwnerChange(owner_->GotoNextKey(edge_ids_[0])) | kResultPageChanged;
  } else if (command == rect::kPreviousKeyFrame) {
    flags = AfterOwnerChange(owner_->GotoPreviousKey(edge_ids_[0])) | kResultPageChanged;
  } else {
    // A declined menu command gives flags 0 but is still reported as handled.
    flags = Run(command).value_or(0);
  }
  if (out_flags) *out_flags = flags;
  return true;
}

int RectangleEditor::OnMouse(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  if (!owner_) return 0;
  // The embedded buttons: the one holding the capture gets everything, a free one what happens over it.
  if (captured_child_ && captured_child_ != this) {
    // While a button holds the capture, it gets every message, wherever the pointer is.
    return DelegateMouse(captured_child_, captured_child_, window, message, x, y, keys);
  }
  if (grabbed_ == Part::kNone && IsMouseMessage(message)) {
    for (PushButton& b : buttons_) {
      // Buttons are skipped during a drag, so dragging the rectangle over a button keeps moving
      // the rectangle.
      if (b.IsValid() && b.GetRect().Contains(x, y)) return DelegateMouse(&b, &b, window, message, x, y, keys);
    }
  }

  switch (message) {
    case WM_LBUTTONDOWN: {
      // A second press during a drag is ignored.
      if (grabbed_ != Part::kNone) return 0;
      const Part part = PartAt(x, y);
      if (part == Part::kNone) return ProcessResult(0);
      grabbed_ = part;
      grab_point_ = Point{x, y};
      start_pixels_ = PixelRect();
      start_rect_ = rect_f_;
      // The anchor is the rectangle's centre in unrounded pixels; corner drags scale around it.
      anchor_x_ = reference_.left + (rect_f_.left + rect_f_.right) / 2 * reference_.Width();
      anchor_y_ = reference_.top + (rect_f_.top + rect_f_.bottom) / 2 * reference_.Height();
      // Marking itself as the captured child keeps the buttons from taking messages while the drag
      // lasts.
      captured_child_ = this;
      if (HostWindow* host = HostFor(window)) host->SetCapture();
      return ProcessResult(kResultCapture | kResultRedraw);
    }
    case WM_MOUSEMOVE: {
      if (grabbed_ != Part::kNone) return DragTo(x, y);
      // The tooltip covers the whole control, and the cursor follows the part under the pointer.
      ShowTooltip(caption_, rect_.left, rect_.top, rect_.right, rect_.bottom);
      if (HostWindow* host = HostFor(window)) host->SetCursor(CursorFor(PartAt(x, y)));
      return 0;
    }
    case WM_LBUTTONUP:
      if (grabbed_ == Part::kNone) return 0;
      // Ending the drag lets the buttons receive messages over them again.
      grabbed_ = Part::kNone;
      // The capture was taken on the window the press came through; ProcessResult releases the page's.
      if (HostWindow* host = HostFor(window)) host->ReleaseCapture();
      return ProcessResult(kResultRelease);
    case WM_RBUTTONDOWN:
      if (grabbed_ != Part::kNone) return 0;
      // A right click opens the menu, except during a drag.
      return ShowMenu(window);
    default: return Control::OnMouse(window, message, x, y, keys);
  }
}

int RectangleEditor::DragTo(int x, int y) {
  // With an empty reference, no pixel can be turned into a fraction.
  if (reference_.IsEmpty()) return 0;
  FractionRect next = rect_f_;
  switch (grabbed_) {
    case Part::kTopLeft:
    case Part::kTopRight:
    case Part::kBottomLeft:
    case Part::kBottomRight: {
      // The distance from the centre becomes the half size, so the opposite corner moves by the
      // same amount the other way, and the result is always the right way round.
      double half_w = std::fabs(x - anchor_x_);
      double half_h = std::fabs(y - anchor_y_);
      // The ratio is the one the drag started with: a ratio read again at every move would drift with the
      // pixels and be lost for good once the rectangle shrank to nothing. A rectangle without a ratio (no
      // width or no height) takes the whole box, so it can grow again.
      const double start_w = std::fabs(start_rect_.Width()) * reference_.Width();
      const double start_h = std::fabs(start_rect_.Height()) * reference_.Height();
      if (start_w > 0 && start_h > 0 && std::isfinite(start_w / start_h)) {
        const double ratio = start_w / start_h;
        // A drag that started at 200 × 100 pixels has ratio 2. A pointer 150 right of and 50 below
        // the centre gives half_w 150 > 100, so half_w becomes 100 and the rectangle stays 200 ×
        // 100, centred.
        if (half_w > half_h * ratio) {
          half_w = half_h * ratio;
        } else {
          half_h = half_w / ratio;
        }
      }
      if (!ToFractions(anchor_x_ - half_w, anchor_y_ - half_h, anchor_x_ + half_w, anchor_y_ + half_h, &next)) {
        return 0;
      }
      break;
    }
    // One edge moves; it stops at the opposite edge, and the other edges keep their exact values.
    case Part::kLeft: next.left = std::min(ToFractionX(x), rect_f_.right); break;
    // With left at 0.3 and the pointer at fraction 0.1, right becomes 0.3, leaving a width of 0.
    case Part::kRight: next.right = std::max(ToFractionX(x), rect_f_.left); break;
    case Part::kTop: next.top = std::min(ToFractionY(y), rect_f_.bottom); break;
    case Part::kBottom: next.bottom = std::max(ToFractionY(y), rect_f_.top); break;
    case Part::kBody: {
      // The offset is measured from the press and added to the rectangle as it was at the press,
      // so many moves do not pile up rounding.
      const double dx = static_cast<double>(x - grab_point_.x) / reference_.Width();
      const double dy = static_cast<double>(y - grab_point_.y) / reference_.Height();
      next = FractionRect{start_rect_.left + dx, start_rect_.top + dy, start_rect_.right + dx, start_rect_.bottom + dy};
      break;
    }
    case Part::kNone: return 0;
  }
  // Every move writes keys through Commit, not only the release.
  rect_f_ = next;
  return Commit();
}

// ---------------------------------------------------------------------------------------------------------
// Headless

bool RunRectangleCommand(Clip& clip, StringId command, int* out_flags) {
  // The flags are cleared first, so a refused command leaves 0.
  if (out_flags) *out_flags = 0;
  // Only the clip's first rectangle editor is used.
  RectangleEditor& editor = clip.RectEditor(0);
  if (!editor.IsBound() || !RectangleEditor::IsMenuCommand(command)) return false;
  // Without a page the reference area stands for the clip's frame in its own pixels.
  const Rect layout = editor.ReferenceArea();
  // Only an empty reference is replaced, so a layout a page has set stays in use.
  if (layout.IsEmpty()) {
    const Rect frame = clip.FrameRect();
    // A clip without a frame uses a 1000 × 1000 box, so fraction 0.25 maps to pixel 250.
    editor.SetReferenceArea(frame.IsEmpty() ? Rect{0, 0, 1000, 1000} : frame);
  }
  // The edges are read now, since the owner's keys may have changed since the editor last read
  // them.
  editor.ReadFromOwner();
  const std::optional<int> flags = editor.Run(command);
  // The earlier reference area is put back, empty or not, before the result is checked, so the run
  // leaves the layout as it found it.
  editor.SetReferenceArea(layout);
  if (!flags) return false;
  // The clip, not the editor, processes the flags, and its result is what the caller gets.
  const int processed = clip.ProcessResult(*flags);
  if (out_flags) *out_flags = processed;
  return true;
}

}  // namespace corvex
