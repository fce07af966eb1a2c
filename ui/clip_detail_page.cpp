/*
 * Lays out, hit-tests and handles the input of the detail page of one clip. The page has a header
 * with the way back and key-frame steps, two rectangle editors (destination in the output frame,
 * source in the clip's picture), buttons for the audio and video effect chains, and a column of
 * variable rows for the clip and its selected effect. LayOut fills layout_ in layout pixels
 * through scale_, then calls PlaceEditors and PlaceRows. HitTest turns a point into a DetailArea
 * that AreaName, MouseDown and Hover read. Input converts client pixels to layout pixels and
 * routes each message. captured_ names the part that owns a drag until MouseUp clears it.
 */
#include "ui/clip_detail_page.h"

#include <algorithm>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/result_flags.h"
#include "app/time_math.h"
#include "effects/chain.h"
#include "effects/effect.h"
#include "model/clip.h"
#include "platform/dialogs.h"
#include "ui/arrangement_page.h"
#include "ui/clip_page.h"

namespace corvex {

namespace {

// Placement of the page in layout pixels; the sizes are ours.
constexpr int kMargin = 8;
constexpr int kStatusReserve = 28;  // the frame's help line below the page
constexpr int kHeaderHeight = 26;
constexpr int kCaptionHeight = 16;
constexpr int kChainRowHeight = 24;
constexpr int kChainLabelWidth = 48;
constexpr int kEffectButtonWidth = 96;
constexpr int kAddButtonWidth = 24;
// PlaceRows clamps the computed row height between this and kMaxRowHeight; rows that still do not
// fit at this height are dropped.
constexpr int kMinRowHeight = 11;
constexpr int kMaxRowHeight = 22;
constexpr int kRowCaptionHeight = 15;
constexpr int kValueWidth = 52;
constexpr int kKeyStripWidth = 110;
// Passed to each editor's PlaceHandles once its areas and rectangle are set.
constexpr int kHandleHalf = 4;
constexpr int kHelpHeight = 120;
// Keeps the next-key button left of the logo, and the variables column starts no higher than this.
constexpr int kLogoReserve = 80;

/// The edge variables of the two editors: the source and the destination rectangle.
constexpr StringId kEdges[2][4] = {{kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom},
                                   {kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom}};
// Indexed like kEdges and the editors: 0 is the source, 1 the destination. AreaName also returns
// these as help topics.
constexpr StringId kEditorCaptions[2] = {kHeadingSourceRectangle, kHeadingDestinationRectangle};

// A left double click counts as a press, and MouseDown then treats it as a left press because only
// WM_RBUTTONDOWN is taken as right.
bool IsMouseDown(std::uint32_t m) {
  return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK;
}

/// The largest rectangle of `w` × `h`'s shape centred in `box`.
Rect FitShape(const Rect& box, int w, int h) {
  // An empty box or shape returns the box unchanged, so the division below never divides by zero.
  if (box.Width() <= 0 || box.Height() <= 0 || w <= 0 || h <= 0) return box;
  // Example: a 200×100 box and a 4×3 shape give scale min(50, 33.3) = 33.3, so the result is
  // 133×100, shifted 33 pixels right to centre it.
  const double scale = std::min(static_cast<double>(box.Width()) / w, static_cast<double>(box.Height()) / h);
  const int fw = std::max(1, static_cast<int>(w * scale));
  const int fh = std::max(1, static_cast<int>(h * scale));
  const int left = box.left + (box.Width() - fw) / 2;
  const int top = box.top + (box.Height() - fh) / 2;
  return Rect{left, top, left + fw, top + fh};
}

// The command id doubles as the text id, so the id that PopupMenu returns can be matched against
// kEntries directly.
void AddEntry(std::vector<MenuItem>& menu, StringId id) {
  menu.emplace_back(id, Text(id));
}

}  // namespace

// An effect panel of 0 means no effect is shown; 2 selects the video chain and any other non-zero
// value the audio chain.
TimedObject* ClipDetailPage::SelectedEffect() const {
  const int panel = clip_.EffectPanel();
  if (panel == 0) return nullptr;
  return clip_.Effects(panel == 2).Current();
}

// Index 0 edits the source rectangle and 1 the destination, matching kEdges and layout_.editors.
RectangleEditor& ClipDetailPage::Editor(int i) const {
  return clip_.RectEditor(i);
}

std::int32_t ClipDetailPage::StripStart() const {
  return clip_.Offset();
}

std::int32_t ClipDetailPage::StripEnd() const {
  // The length is taken as at least 1, so a clip of zero length still gets a span and XOfKeyTime
  // does not fall back to the strip's left edge.
  return TimeSum(clip_.Offset(), std::max(clip_.GetLength(), 1));
}

// ---------------------------------------------------------------------------------------------------------
// Layout

void ClipDetailPage::LayOut(int client_width, int client_height) {
  // From here on, every rectangle is in layout pixels; ToClient and ToLayout convert through
  // scale_.
  scale_.Set(client_width, client_height);
  DetailLayout& l = layout_;
  l.width = scale_.layout_width;
  l.height = scale_.layout_height;
  const int w = l.width;
  // Everything below the header ends here, leaving room for the frame's help line.
  const int bottom = l.height - kStatusReserve;

  // The header: the way back, the clip's name, its time and the key frame steps.
  l.back = Rect{kMargin, kMargin, kMargin + 180, kMargin + kHeaderHeight};
  // The skin's logo keeps the top right corner.
  l.next_key = Rect{w - kLogoReserve - 34, kMargin, w - kLogoReserve, kMargin + kHeaderHeight};
  // The header is built right to left from the logo: the two key buttons are 34 wide each, the
  // time field 110, and the title takes whatever is left between the way back and the time field.
  l.previous_key = Rect{l.next_key.left - 38, kMargin, l.next_key.left - 4, kMargin + kHeaderHeight};
  l.time_field = Rect{l.previous_key.left - 116, kMargin, l.previous_key.left - 6, kMargin + kHeaderHeight};
  l.title = Rect{l.back.right + 10, kMargin, l.time_field.left - 10, kMargin + kHeaderHeight};

  // Left the pictures with the editors and the chains under them, right the variables and the help.
  const int top = l.back.bottom + kMargin;
  // The left column takes 55% of the width, but at least 208. Example: w = 1000 gives a split at
  // 550.
  const int split = std::max(kMargin + 200, w * 11 / 20);
  const int chains_height = 2 * kChainRowHeight + 6;
  l.chains = Rect{kMargin, bottom - chains_height, split, bottom};
  l.audio_row = Rect{l.chains.left, l.chains.top, l.chains.right, l.chains.top + kChainRowHeight};
  l.video_row = Rect{l.chains.left, l.audio_row.bottom + 6, l.chains.right, l.chains.bottom};
  const int editors_bottom = l.chains.top - kMargin;
  // The destination editor gets 3/5 of the height between the header and the chains, at least 40.
  // Example: top 42 and editors_bottom 400 give 358 * 3 / 5 = 214, so dest_bottom is 256.
  const int dest_bottom = top + std::max(40, (editors_bottom - top) * 3 / 5);
  l.editors[1] = EditorPanel{kEditorCaptions[1], Rect{kMargin, top, split, dest_bottom}, Rect{}, Rect{}};
  l.editors[0] = EditorPanel{
      kEditorCaptions[0],
      Rect{kMargin, dest_bottom + kMargin, (kMargin + split) / 2 + 40, std::max(dest_bottom + kMargin, editors_bottom)},
      Rect{}, Rect{}};

  const int right = split + 2 * kMargin;
  // The help box is the bottom kHelpHeight of the right column, never starting above the header's
  // bottom edge.
  l.help = Rect{right, std::max(top, bottom - kHelpHeight), w - kMargin, bottom};
  const int variables_top = std::max(top, kLogoReserve);
  l.variables = Rect{right, variables_top, w - kMargin, std::max(variables_top, l.help.top - kMargin)};

  l.chain_buttons.clear();
  for (bool video : {false, true}) {
    const Rect& row = video ? l.video_row : l.audio_row;
    int x = row.left + kChainLabelWidth;
    const EffectChain& chain = clip_.Effects(video);
    for (int i = 0; i < chain.Count(); ++i) {
      // Each effect button needs room for itself plus the add button. Effects that do not fit get
      // no button, so the add button can still be placed after the last one.
      if (x + kEffectButtonWidth + kAddButtonWidth + 4 > row.right) break;
      l.chain_buttons.push_back(ChainButton{Rect{x, row.top, x + kEffectButtonWidth, row.bottom}, video, i});
      x += kEffectButtonWidth + 4;
    }
    // Index -1 marks the add button; HitTest reports it as kAddEffect instead of kEffectButton.
    if (x + kAddButtonWidth <= row.right) {
      l.chain_buttons.push_back(ChainButton{Rect{x, row.top, x + kAddButtonWidth, row.bottom}, video, -1});
    }
  }
  // Both calls read rectangles set above: PlaceEditors uses the editor panels, and PlaceRows uses
  // l.variables.
  PlaceEditors();
  PlaceRows();
}

void ClipDetailPage::PlaceEditors() {
  // The destination is placed in the output frame, which it may leave: the frame is drawn inside a margin.
  Clip& root = *clip_.RootClip();
  const Surface* output = root.FrameBuffer(kFrameOutput);
  // The frame size comes from the root's output buffer if it has one, otherwise from its frame
  // rectangle; if neither is positive, a 4:3 shape is used.
  int frame_w = output ? output->Width() : root.FrameRect().Width();
  int frame_h = output ? output->Height() : root.FrameRect().Height();
  if (frame_w <= 0 || frame_h <= 0) {
    frame_w = 4;
    frame_h = 3;
  }
  const Surface* picture = clip_.Picture();
  // Without a picture of positive size, the source editor takes the output frame's shape.
  const int source_w = picture && picture->Width() > 0 ? picture->Width() : frame_w;
  const int source_h = picture && picture->Height() > 0 ? picture->Height() : frame_h;
  for (int i = 0; i < 2; ++i) {
    EditorPanel& e = layout_.editors[static_cast<std::size_t>(i)];
    // The drawing area lies below the panel's caption and inside a 1-pixel border.
    const Rect inner{e.panel.left + 1, e.panel.top + kCaptionHeight, e.panel.right - 1, e.panel.bottom - 1};
    // For the destination, the frame is inset by 1/8 on each side, so the rectangle can be dragged
    // past the frame while staying inside the panel. For the source, the outer area is the fitted
    // picture itself.
    if (i == 1) {
      e.outer = inner;
      const int mx = inner.Width() / 8;
      const int my = inner.Height() / 8;
      e.reference =
          FitShape(Rect{inner.left + mx, inner.top + my, inner.right - mx, inner.bottom - my}, frame_w, frame_h);
    } else {
      e.reference =
          FitShape(Rect{inner.left + 6, inner.top + 6, inner.right - 6, inner.bottom - 6}, source_w, source_h);
      e.outer = e.reference;
    }
    RectangleEditor& editor = Editor(i);
    // A clip that declares the edges has them edited here, also when nothing bound the editor before.
    if (!editor.IsBound() && clip_.Variables().FindById(kEdges[i][0]) >= 0) {
      editor.Bind(&clip_, kEdges[i][0], kEdges[i][1], kEdges[i][2], kEdges[i][3]);
    }
    // While a part is grabbed, the editor keeps its own rectangle instead of re-reading the
    // owner's values halfway through a drag.
    if (editor.Grabbed() == RectangleEditor::Part::kNone) editor.ReadFromOwner();
    editor.SetReferenceArea(e.reference);
    editor.SetOuterArea(e.outer);
    editor.SetRect(e.panel);
    editor.PlaceHandles(kHandleHalf);
  }
}

void ClipDetailPage::PlaceRows() {
  DetailLayout& l = layout_;
  // The rows, the captions and the effect section are rebuilt from scratch on every layout, so
  // none of them survives a change to the effect chain.
  l.rows.clear();
  l.captions.clear();
  l.effect_section = Rect{};
  TimedObject* effect = SelectedEffect();
  // First what there is to show, then how high a row can be so that everything fits.
  struct Item {
    TimedObject* owner;
    StringId id;
    // True for heading variables and for the selected effect's title. Captions take
    // kRowCaptionHeight and never shrink.
    bool caption;
  };
  std::vector<Item> items;
  auto collect = [&items](TimedObject* owner) {
    const VariableSet& set = owner->Variables();
    for (int i = 0; i < set.Count(); ++i) {
      const Variable& v = set.At(i);
      if (v.Kind() == kVarHeading) {
        items.push_back(Item{owner, v.Id(), true});
      } else if (!IsHiddenKind(v.Kind())) {
        items.push_back(Item{owner, v.Id(), false});
      }
    }
  };
  collect(&clip_);
  // The index of the effect's title item, where the effect's part of the column starts.
  const std::size_t effect_from = items.size();
  if (effect) {
    items.push_back(Item{effect, effect->Type(), true});
    collect(effect);
  }
  const Rect& area = l.variables;
  int effect_top = area.bottom;
  const int captions =
      static_cast<int>(std::count_if(items.begin(), items.end(), [](const Item& i) { return i.caption; }));
  const int rows = static_cast<int>(items.size()) - captions;
  // An Effect gets one extra maximum-height row set aside for its own control.
  const int control_room = dynamic_cast<Effect*>(effect) ? kMaxRowHeight + 4 : 0;
  const int room = area.Height() - captions * kRowCaptionHeight - control_room;
  // Example: an area 400 high with 3 captions (45) and a control (26) leaves 329. Twenty rows give
  // 16 each; forty rows would give 8, which is raised to 11, and the rows past the bottom are then
  // dropped.
  const int row_height = rows > 0 ? std::clamp(room / rows, kMinRowHeight, kMaxRowHeight) : kMaxRowHeight;
  int y = area.top;
  // The name takes a third of the width, clamped between 90 and 170.
  const int label_width = std::clamp(area.Width() * 33 / 100, 90, 170);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    // Only an Effect takes this path. Any other TimedObject's title falls through and is placed as
    // an ordinary caption.
    if (i == effect_from && effect) {
      effect_top = y;
      // The effect lays out its own control (the colour picker) at the top of its part of the page.
      if (auto* e = dynamic_cast<Effect*>(effect)) {
        const Rect caption{area.left, y, area.right, y + kRowCaptionHeight};
        l.captions.push_back(RowCaption{caption, it.id});
        y = caption.bottom;
        // The effect lays itself out in client pixels. Its returned remainder is converted back to
        // layout pixels so the rows can continue 2 below the control, if it has one.
        const Rect given = ToClient(Rect{area.left, y, area.right, area.bottom});
        const Rect rest = e->Layout(given.left, given.top, given.right, given.bottom);
        if (!e->ControlRect().IsEmpty()) y = std::max(y, ToLayout(rest.left, rest.top).y + 2);
        continue;
      }
    }
    if (it.caption) {
      const Rect caption{area.left, y, area.right, y + kRowCaptionHeight};
      // A caption that does not fit is not recorded, but y still advances, so everything after it
      // is also past the bottom.
      if (caption.bottom <= area.bottom) l.captions.push_back(RowCaption{caption, it.id});
      y = caption.bottom;
      continue;
    }
    const Rect row{area.left, y, area.right, y + row_height};
    y = row.bottom;
    // Rows that find no room are left out rather than drawn over the help.
    if (row.bottom > area.bottom) continue;
    const Variable* v = it.owner->Variables().ById(it.id);
    VariableRow r;
    r.owner = it.owner;
    r.id = it.id;
    r.is_switch = v && IsSwitchKind(v->Kind());
    r.row = row;
    r.label = Rect{row.left + 4, row.top, row.left + label_width, row.bottom};
    // From the right edge inward: the key strip 110 wide, then the value field 52 wide, then the
    // control filling the space up to the name.
    r.keys = Rect{row.right - kKeyStripWidth, row.top + 2, row.right - 2, row.bottom - 2};
    r.value = Rect{r.keys.left - 6 - kValueWidth, row.top, r.keys.left - 6, row.bottom};
    const int bar_height = std::max(4, row_height - 8);
    const int mid = (row.top + row.bottom) / 2;
    if (r.is_switch) {
      // A switch gets a square box beside its name instead of a bar.
      const int box = std::max(6, row_height - 6);
      r.control = Rect{r.label.right + 4, mid - box / 2, r.label.right + 4 + box, mid - box / 2 + box};
    } else {
      r.control = Rect{r.label.right + 4, mid - bar_height / 2, r.value.left - 6, mid - bar_height / 2 + bar_height};
    }
    l.rows.push_back(r);
  }
  // The section runs from the effect's title to the last row placed, clipped to the area's bottom.
  if (effect) l.effect_section = Rect{area.left, effect_top, area.right, std::min(y, area.bottom)};
}

// ---------------------------------------------------------------------------------------------------------
// Hit tests

DetailHit ClipDetailPage::HitTest(Point p) const {
  const DetailLayout& l = layout_;
  // The first match wins. The effect control is tested before the rows because it lies inside the
  // variables area.
  if (l.back.Contains(p.x, p.y)) return DetailHit{DetailArea::kBack, -1};
  if (l.previous_key.Contains(p.x, p.y)) return DetailHit{DetailArea::kPreviousKey, -1};
  if (l.next_key.Contains(p.x, p.y)) return DetailHit{DetailArea::kNextKey, -1};
  for (std::size_t i = 0; i < l.chain_buttons.size(); ++i) {
    const ChainButton& b = l.chain_buttons[i];
    if (b.rect.Contains(p.x, p.y)) {
      return DetailHit{b.index < 0 ? DetailArea::kAddEffect : DetailArea::kEffectButton, static_cast<int>(i)};
    }
  }
  if (auto* e = dynamic_cast<Effect*>(SelectedEffect())) {
    const Rect control = e->ControlRect();
    if (!control.IsEmpty()) {
      // The control's rectangle is the effect's, in client pixels.
      const Rect c = ToClient(Rect{p.x, p.y, p.x + 1, p.y + 1});
      if (control.Contains(c.left, c.top)) return DetailHit{DetailArea::kEffectControl, -1};
    }
  }
  for (std::size_t i = 0; i < l.rows.size(); ++i) {
    const VariableRow& r = l.rows[i];
    if (!r.row.Contains(p.x, p.y)) continue;
    const int index = static_cast<int>(i);
    // The whole width between the name and the value drives the slider, so a thin bar is easy to catch.
    const Rect control{r.control.left, r.row.top, r.control.right, r.row.bottom};
    if (control.Contains(p.x, p.y)) return DetailHit{DetailArea::kRowControl, index};
    // Points between the control and the key strip (the value field) fall through to the label,
    // like the name does.
    if (r.keys.left <= p.x) return DetailHit{DetailArea::kRowKeys, index};
    return DetailHit{DetailArea::kRowLabel, index};
  }
  for (int i = 0; i < 2; ++i) {
    const EditorPanel& e = l.editors[static_cast<std::size_t>(i)];
    // An unbound editor's panel is not a target at all.
    if (e.panel.Contains(p.x, p.y) && Editor(i).IsBound()) return DetailHit{DetailArea::kEditor, i};
  }
  return DetailHit{};
}

// Returns the help topic for a point. Outside any hit area it tries the row captions, and
// otherwise uses the page's own topic.
StringId ClipDetailPage::AreaName(Point p) const {
  const DetailHit hit = HitTest(p);
  switch (hit.area) {
    case DetailArea::kBack: return kCmdBack;
    case DetailArea::kPreviousKey: return kCmdPreviousKeyFrame;
    case DetailArea::kNextKey: return kCmdNextKeyFrame;
    case DetailArea::kEditor: return kEditorCaptions[hit.index];
    case DetailArea::kRowControl:
    case DetailArea::kRowKeys:
    case DetailArea::kRowLabel: return layout_.rows[static_cast<std::size_t>(hit.index)].id;
    case DetailArea::kEffectButton: {
      const ChainButton& b = layout_.chain_buttons[static_cast<std::size_t>(hit.index)];
      const TimedObject* e = clip_.Effects(b.video).At(b.index);
      // An index with no effect behind it falls back to the page's topic.
      return e ? e->Type() : kTopicClipPage;
    }
    case DetailArea::kAddEffect:
      return layout_.chain_buttons[static_cast<std::size_t>(hit.index)].video ? kCmdAddVideoEffect : kCmdAddAudioEffect;
    case DetailArea::kEffectControl: return kTextColourPicker;
    case DetailArea::kNone: break;
  }
  for (const RowCaption& c : layout_.captions) {
    if (c.rect.Contains(p.x, p.y)) return c.text;
  }
  return kTopicClipPage;
}

double ClipDetailPage::ValueAtX(int row, int x) const {
  const VariableRow& r = layout_.rows[static_cast<std::size_t>(row)];
  const Variable* v = r.owner->Variables().ById(r.id);
  if (!v) return 0;
  const int width = r.control.Width();
  // Example: a control 100 wide starting at 200 with x = 250 gives f = 0.5; for a range of 0 to 10
  // that is 5. Points outside the bar are clamped to its ends.
  const double f = width > 0 ? std::clamp(static_cast<double>(x - r.control.left) / width, 0.0, 1.0) : 0.0;
  return v->Minimum() + f * (v->Maximum() - v->Minimum());
}

int ClipDetailPage::XOfKeyTime(const Rect& strip, std::int32_t t) const {
  // 64-bit arithmetic keeps the product of time and width from overflowing.
  const std::int64_t span = static_cast<std::int64_t>(StripEnd()) - StripStart();
  if (span <= 0) return strip.left;
  const std::int64_t dt = std::clamp<std::int64_t>(static_cast<std::int64_t>(t) - StripStart(), 0, span);
  // Times are clamped into the clip's span and mapped onto left through left + width - 1. Example:
  // span 1000, strip 111 wide, t = start + 500 gives 500 * 110 / 1000 = 55.
  return strip.left + static_cast<int>(dt * (strip.Width() - 1) / span);
}

std::int32_t ClipDetailPage::KeyTimeOfX(const Rect& strip, int x) const {
  const std::int64_t span = static_cast<std::int64_t>(StripEnd()) - StripStart();
  // The inverse of XOfKeyTime; a strip of one pixel or less maps to the start time.
  if (strip.Width() <= 1) return StripStart();
  const std::int64_t dx = std::clamp(x - strip.left, 0, strip.Width() - 1);
  return static_cast<std::int32_t>(StripStart() + dx * span / (strip.Width() - 1));
}

PageFrame* ClipDetailPage::Frame() const {
  return clip_.RootClip()->Frame();
}

// ---------------------------------------------------------------------------------------------------------
// Input

int ClipDetailPage::Input(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  // Input that comes before any paint lays the page out from the window's client rectangle first.
  if (layout_.width == 0 && window) {
    const Rect client = window->ClientRect();
    LayOut(client.Width(), client.Height());
  }
  // A command of the last event may have added or removed effects without a redraw in between; the rows
  // are placed again so that none of them stands for an effect that is gone.
  if (captured_ == DetailArea::kNone && layout_.width > 0) LayOut(scale_.client_width, scale_.client_height);
  const Point p = ToLayout(x, y);
  if (message == WM_KEYUP) {
    // Only the F1 key-up is handled; it opens the help for the area under x, y.
    if (keys != VK_F1) return 0;
    clip_.ShowHelp(AreaName(p));
    return kResultRedraw;
  }
  // A press while a part is captured is ignored.
  if (IsMouseDown(message) && captured_ == DetailArea::kNone) return MouseDown(window, message, p, x, y, keys);
  if (message == WM_MOUSEMOVE) {
    return captured_ != DetailArea::kNone ? MouseMove(window, p, x, y, keys) : Hover(window, p, keys);
  }
  // Button-ups always reach MouseUp, which returns 0 when nothing is captured.
  if (message == WM_LBUTTONUP || message == WM_RBUTTONUP) return MouseUp(window, message, p, x, y, keys);
  return 0;
}

int ClipDetailPage::MouseDown(HostWindow* window, std::uint32_t message, Point p, int x, int y, WParam keys) {
  const DetailHit hit = HitTest(p);
  const bool left = message != WM_RBUTTONDOWN;
  switch (hit.area) {
    case DetailArea::kBack: {
      if (!left) return 0;
      ClipPage* page = PageOf(*clip_.RootClip());
      auto* parent = dynamic_cast<Clip*>(clip_.Parent());
      // Returns 0 when the root has no ClipPage or the parent is not a Clip.
      return page && parent ? page->Open(parent) : 0;
    }
    case DetailArea::kPreviousKey: return left ? clip_.GotoPreviousKeyFrame() | kResultRedraw : 0;
    case DetailArea::kNextKey: return left ? clip_.GotoNextKeyFrame() | kResultRedraw : 0;
    case DetailArea::kEffectButton: {
      const ChainButton& b = layout_.chain_buttons[static_cast<std::size_t>(hit.index)];
      // A right click opens the chain's menu. kResultPageChanged is added in case the menu changed
      // the chain.
      if (!left) return EffectChainMenu(clip_, b.video, b.index) | kResultRedraw | kResultPageChanged;
      clip_.SelectEffect(b.video, b.index);
      return kResultRedraw | kResultPageChanged;
    }
    case DetailArea::kAddEffect: {
      if (!left) return 0;
      int flags = 0;
      const bool video = layout_.chain_buttons[static_cast<std::size_t>(hit.index)].video;
      // The add command fills flags through its out-parameter; the page-changed bit is added so
      // the new button and rows get placed.
      clip_.OnCommand(window, video ? kCmdAddVideoEffect : kCmdAddAudioEffect, &flags);
      return flags | kResultPageChanged;
    }
    case DetailArea::kEffectControl: {
      auto* e = dynamic_cast<Effect*>(SelectedEffect());
      if (!e) return 0;
      // The effect works in client pixels, so it gets x, y and not p. The page only captures if
      // the effect reports that it holds its control.
      const int flags = e->OnMouse(window, message, x, y, keys);
      if (e->ControlCaptured()) captured_ = DetailArea::kEffectControl;
      return flags & ~kResultCapture;
    }
    case DetailArea::kEditor: {
      RectangleEditor& editor = Editor(hit.index);
      // A double click reaches the editor as a left press, in layout pixels.
      const int flags = editor.OnMouse(window, left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, p.x, p.y, keys);
      if (editor.Grabbed() != RectangleEditor::Part::kNone) {
        captured_ = DetailArea::kEditor;
        captured_index_ = hit.index;
      }
      return flags & ~kResultCapture;
    }
    case DetailArea::kRowControl: {
      const VariableRow& r = layout_.rows[static_cast<std::size_t>(hit.index)];
      if (!left) return RowMenu(r);
      // A switch flips at once and starts no drag.
      if (r.is_switch) return r.owner->ToggleSwitch(r.id) & ~kResultCapture;
      // The drag keeps its own copy of owner, id and bar, so SetFromSlider needs no row index. The
      // window capture keeps mouse moves arriving while the pointer is outside.
      drag_owner_ = r.owner;
      drag_id_ = r.id;
      drag_bar_ = r.control;
      captured_ = DetailArea::kRowControl;
      if (window) window->SetCapture();
      return SetFromSlider(p.x);
    }
    case DetailArea::kRowKeys:
    case DetailArea::kRowLabel: {
      const VariableRow& r = layout_.rows[static_cast<std::size_t>(hit.index)];
      if (!left) return RowMenu(r);
      // Every left click on a row selects its variable; a click on the name does nothing more.
      r.owner->Variables().SetCurrentVariable(r.id);
      if (hit.area == DetailArea::kRowLabel) return kResultRedraw;
      // A click on the time strip moves the time there; a key near the pointer is met exactly.
      std::int32_t t = KeyTimeOfX(r.keys, p.x);
      if (const Variable* v = r.owner->Variables().ById(r.id)) {
        for (int k = 0; k < v->KeyCount(); ++k) {
          // Of the keys within 2 pixels of the click, the last one found in key order decides the
          // time.
          if (std::abs(XOfKeyTime(r.keys, v->KeyAt(k).time) - p.x) <= 2) t = v->KeyAt(k).time;
        }
      }
      return clip_.MoveRootTime(TimeSum(t, 0, r.owner->CurrentTime())) | kResultRedraw;
    }
    case DetailArea::kNone: return 0;
  }
  return 0;
}

int ClipDetailPage::SetFromSlider(int x) {
  if (!drag_owner_) return 0;
  const Variable* v = drag_owner_->Variables().ById(drag_id_);
  if (!v) return 0;
  const int width = drag_bar_.Width();
  // The same linear mapping as ValueAtX, but on the bar saved at the press.
  const double f = width > 0 ? std::clamp(static_cast<double>(x - drag_bar_.left) / width, 0.0, 1.0) : 0.0;
  return drag_owner_->SetValueNow(drag_id_, v->Minimum() + f * (v->Maximum() - v->Minimum())) & ~kResultCapture;
}

int ClipDetailPage::MouseMove(HostWindow* window, Point p, int x, int y, WParam keys) {
  switch (captured_) {
    case DetailArea::kRowControl: return SetFromSlider(p.x);
    // The editor gets layout pixels and the effect client pixels, as in MouseDown.
    case DetailArea::kEditor: return Editor(captured_index_).OnMouse(window, WM_MOUSEMOVE, p.x, p.y, keys);
    case DetailArea::kEffectControl:
      if (auto* e = dynamic_cast<Effect*>(SelectedEffect())) return e->OnMouse(window, WM_MOUSEMOVE, x, y, keys);
      return 0;
    default: return 0;
  }
}

int ClipDetailPage::MouseUp(HostWindow* window, std::uint32_t message, Point p, int x, int y, WParam keys) {
  const DetailArea part = captured_;
  int flags = 0;
  // Only a captured drag is ended here. The slider has no handler of its own, so for it only the
  // window capture is released.
  if (part == DetailArea::kEditor) {
    flags = Editor(captured_index_).OnMouse(window, message, p.x, p.y, keys);
  } else if (part == DetailArea::kEffectControl) {
    if (auto* e = dynamic_cast<Effect*>(SelectedEffect())) flags = e->OnMouse(window, message, x, y, keys);
  } else if (part == DetailArea::kRowControl) {
    if (window) window->ReleaseCapture();
  } else {
    return 0;
  }
  captured_ = DetailArea::kNone;
  captured_index_ = -1;
  // With the owner cleared, a stray SetFromSlider returns 0 until the next drag starts.
  drag_owner_ = nullptr;
  return (flags & ~kResultCapture) | kResultRedraw | kResultRelease;
}

int ClipDetailPage::Hover(HostWindow* window, Point p, WParam keys) {
  const DetailHit hit = HitTest(p);
  int flags = 0;
  PageFrame* frame = Frame();
  const StringId text = AreaName(p);
  // The help topic, and with it a redraw, changes only when the pointer moves onto a different
  // area.
  if (frame && text != frame->HelpTopic()) {
    frame->SetHelpTopic(text);
    flags |= kResultRedraw;
  }
  if (hit.area == DetailArea::kEditor) {
    // The editor shows its own cursor for the part under the pointer.
    return flags | (Editor(hit.index).OnMouse(window, WM_MOUSEMOVE, p.x, p.y, keys) & ~kResultCapture);
  }
  CursorShape cursor = CursorShape::kArrow;
  switch (hit.area) {
    case DetailArea::kBack:
    case DetailArea::kPreviousKey:
    case DetailArea::kNextKey:
    case DetailArea::kEffectButton:
    case DetailArea::kAddEffect:
    case DetailArea::kRowControl:
    // Clickable areas show a hand; names, the value field and the effect control keep the arrow.
    case DetailArea::kRowKeys: cursor = CursorShape::kHand; break;
    default: break;
  }
  if (window) window->SetCursor(cursor);
  return flags;
}

int ClipDetailPage::RowMenu(const VariableRow& row) {
  TimedObject& owner = *row.owner;
  owner.Variables().SetCurrentVariable(row.id);
  std::vector<MenuItem> menu;
  for (StringId id : {kCmdVarDefault, kCmdVarMinimum, kCmdVarMaximum}) AddEntry(menu, id);
  // The delete entries appear only when the owner reports a key for this variable.
  if (owner.HasKeyAt(row.id)) {
    menu.emplace_back();
    for (StringId id : {rect::kDelete, rect::kDeletePrevious, rect::kDeleteFollowing}) AddEntry(menu, id);
  }
  menu.emplace_back();
  AddEntry(menu, kCmdVarUseValueStartToEnd);
  menu.emplace_back();
  AddEntry(menu, kCmdVarPreviousKeyValue);
  AddEntry(menu, kCmdVarNextKeyValue);
  struct Entry {
    StringId id;
    VariableCommand command;
  };
  // Lookup is by id, so the order here need not match the menu's order, and entries that were not
  // offered can never be chosen.
  static constexpr Entry kEntries[] = {
      {kCmdVarDefault, VariableCommand::kDefault},
      {kCmdVarMinimum, VariableCommand::kMinimum},
      {kCmdVarMaximum, VariableCommand::kMaximum},
      {rect::kDelete, VariableCommand::kDelete},
      {rect::kDeletePrevious, VariableCommand::kDeletePrevious},
      {rect::kDeleteFollowing, VariableCommand::kDeleteFollowing},
      {kCmdVarUseValueStartToEnd, VariableCommand::kUseValueStartToEnd},
      {kCmdVarNextKeyValue, VariableCommand::kNextKeyValue},
      {kCmdVarPreviousKeyValue, VariableCommand::kPreviousKeyValue},
  };
  const StringId chosen = AppDialogs().PopupMenu(menu);
  for (const Entry& e : kEntries) {
    if (e.id != chosen) continue;
    const int flags = owner.RunVariableCommand(row.id, e.command);
    // The key commands change the picture; the steps only move the time.
    const bool step = e.command == VariableCommand::kNextKeyValue || e.command == VariableCommand::kPreviousKeyValue;
    // No flags from the command still yields a redraw. The key-step commands add a redraw and
    // every other command adds a change; the capture bit is always removed.
    return flags == 0 ? kResultRedraw : (flags | (step ? kResultRedraw : kResultChanged)) & ~kResultCapture;
  }
  // A dismissed menu, or an id that matches no entry, only redraws.
  return kResultRedraw;
}

}  // namespace corvex
