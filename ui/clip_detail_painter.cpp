/*
 * Draws a plain clip's page from the layout that ClipDetailPage last placed, working in layout
 * pixels through a LayoutPainter that scales to client pixels. PaintClipDetail calls the helpers
 * in a fixed order: the header, the two editor panels, the effect chains, then the variables panel
 * with its captions and rows. The selected effect paints its own control last, straight onto the
 * client-pixel painter. Every value is read from the clip, its variables and its effect chains at
 * paint time, so the painter keeps no state of its own.
 */
#include "ui/clip_detail_painter.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/global_settings.h"
#include "app/ids.h"
#include "effects/effect.h"
#include "model/clip.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "ui/arrangement_painter.h"
#include "ui/clip_detail_page.h"
#include "ui/page_scale.h"

namespace corvex {

namespace {

constexpr std::uint32_t kPanelColour = 0xFF1A1E26u;
constexpr std::uint32_t kAccent = 0xFF3D8BFDu;
constexpr std::uint32_t kKeyMark = 0xFFF2C14Eu;
constexpr std::uint32_t kSourceFrame = 0xFFF2C14Eu;
constexpr std::uint32_t kDestinationFrame = 0xFF4FC3F7u;
constexpr std::uint32_t kDimOutside = 0x99000000u;

void DrawButton(LayoutPainter& lp, const Rect& r, std::string_view label, std::uint32_t face,
                std::uint32_t edge = palette::kEdge) {
  // The face is filled before the edge is framed, so the frame stays visible; the label is inset 4
  // pixels on each side.
  lp.Fill(r, face);
  lp.Frame(r, edge);
  lp.Text(Rect{r.left + 4, r.top, r.right - 4, r.bottom}, label, palette::kText, TextAlign::kCenter,
          palette::kSmallTextSize);
}

void DrawHeader(LayoutPainter& lp, const ClipDetailPage& page) {
  const DetailLayout& l = page.Layout();
  const Clip& clip = page.Shown();
  // When the parent is missing or is not a Clip, the name is empty and the button falls back to
  // the Back command's text.
  const auto* parent = dynamic_cast<const Clip*>(clip.Parent());
  const std::string parent_name = parent ? parent->Name() : std::string();
  DrawButton(lp, l.back, "\u25C0 " + (parent_name.empty() ? Text(kCmdBack) : parent_name), 0xFF3A4250u);
  // The clip's kind as a chip of its time line colour, then its name.
  const Rect chip{l.title.left, l.title.top + 7, l.title.left + 12, l.title.top + 19};
  lp.Fill(chip, StripColour(KindOf(clip)));
  lp.Text(Rect{chip.right + 8, l.title.top, l.title.right, l.title.bottom}, clip.Name(), palette::kText,
          TextAlign::kLeft, 15);
  lp.Fill(l.time_field, palette::kField);
  lp.Frame(l.time_field, palette::kEdge);
  lp.Text(Rect{l.time_field.left + 4, l.time_field.top, l.time_field.right - 4, l.time_field.bottom},
          FormatTime(clip.CurrentTime()), palette::kText, TextAlign::kCenter, 13);
  DrawButton(lp, l.previous_key, "\u25C0\u25C6", palette::kField);
  DrawButton(lp, l.next_key, "\u25C6\u25B6", palette::kField);
}

void DrawHandles(LayoutPainter& lp, const RectangleEditor& editor) {
  for (const Rect& h : editor.Handles()) {
    lp.Fill(h, 0xFFFFFFFFu);
    lp.Frame(h, 0xFF101318u);
  }
}

void DrawEditor(LayoutPainter& lp, const ClipDetailPage& page, int i) {
  // Panel 0 is the source editor and panel 1 is the destination editor, matching the order of
  // DetailLayout::editors.
  const EditorPanel& e = page.Layout().editors[static_cast<std::size_t>(i)];
  const RectangleEditor& editor = page.Editor(i);
  Clip& clip = page.Shown();
  lp.Fill(e.panel, kPanelColour);
  lp.Frame(e.panel, palette::kEdge);
  lp.Text(Rect{e.panel.left + 6, e.panel.top, e.panel.right - 6, e.panel.top + 16}, Text(e.caption), palette::kDimText,
          TextAlign::kLeft, palette::kSmallTextSize);
  const bool source = i == 0;
  Surface* picture = source ? clip.Picture() : clip.RootClip()->FrameBuffer(kFrameOutput);
  // While the worker makes or plays, it holds the pictures; the page then does without them.
  const bool idle = clip.RootClip()->BusyBits().load() == 0;
  lp.Fill(e.reference, 0xFF000000u);
  // The source panel shows the clip's own picture and the destination panel shows the root's
  // output frame; a container's picture is never drawn here.
  if (picture && idle && !(source && clip.IsContainer())) lp.Picture(*picture, e.reference);
  lp.Frame(e.reference, palette::kEdge);
  // An unbound editor has no rectangle to show, so only a dash is drawn. The return comes before
  // lp.Clip, so no NoClip is needed on this path.
  if (!editor.IsBound()) {
    lp.Text(e.reference, "\u2014", palette::kDimText, TextAlign::kCenter, 14);
    return;
  }
  const Rect r = editor.PixelRect();
  const std::uint32_t ink = source ? kSourceFrame : kDestinationFrame;
  // Frames and handles that reach past the draggable area are cut off at `outer` until NoClip
  // below.
  lp.Clip(e.outer);
  if (source) {
    // What the source rectangle leaves out of the picture is shown dimmed.
    const Rect& ref = e.reference;
    // The four bands lie above, below, left of and right of r, each clamped to ref. For ref
    // {0,0,100,100} and r {20,30,80,90} they are {0,0,100,30}, {0,90,100,100}, {0,30,20,90} and
    // {80,30,100,90}. Where r reaches past ref, the band on that side has zero size.
    lp.Fill(Rect{ref.left, ref.top, ref.right, std::max(ref.top, r.top)}, kDimOutside);
    lp.Fill(Rect{ref.left, std::min(ref.bottom, r.bottom), ref.right, ref.bottom}, kDimOutside);
    lp.Fill(Rect{ref.left, std::max(ref.top, r.top), std::max(ref.left, r.left), std::min(ref.bottom, r.bottom)},
            kDimOutside);
    lp.Fill(Rect{std::min(ref.right, r.right), std::max(ref.top, r.top), ref.right, std::min(ref.bottom, r.bottom)},
            kDimOutside);
  } else {
    lp.Fill(r, 0x334FC3F7u);
  }
  lp.Frame(r, ink);
  // The second frame, 1 pixel inside the first, gives the rectangle a 2-pixel outline.
  lp.Frame(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, ink);
  DrawHandles(lp, editor);
  lp.NoClip();
}

void DrawChains(LayoutPainter& lp, const ClipDetailPage& page) {
  const DetailLayout& l = page.Layout();
  const Clip& clip = page.Shown();
  lp.Text(Rect{l.audio_row.left, l.audio_row.top, l.audio_row.left + 44, l.audio_row.bottom}, Text(kTextAudio),
          palette::kDimText, TextAlign::kLeft, palette::kSmallTextSize);
  lp.Text(Rect{l.video_row.left, l.video_row.top, l.video_row.left + 44, l.video_row.bottom}, Text(kTextVideo),
          palette::kDimText, TextAlign::kLeft, palette::kSmallTextSize);
  for (const ChainButton& b : l.chain_buttons) {
    // A negative index marks the chain's add button, which has no effect behind it.
    if (b.index < 0) {
      DrawButton(lp, b.rect, "+", palette::kField);
      continue;
    }
    const TimedObject* effect = clip.Effects(b.video).At(b.index);
    if (!effect) continue;
    // An effect is highlighted only when the clip's effect panel matches its chain (2 for video, 1
    // for audio) and it is that chain's current effect.
    const bool current = clip.EffectPanel() == (b.video ? 2 : 1) && clip.Effects(b.video).Current() == effect;
    DrawButton(lp, b.rect, Text(effect->Type()), current ? kAccent : (b.video ? 0xFF2F3F5Au : 0xFF2F4A3Au),
               current ? 0xFFBFD9FFu : palette::kEdge);
  }
}

void DrawRow(LayoutPainter& lp, const ClipDetailPage& page, const VariableRow& r) {
  // A row whose variable its owner no longer has is skipped altogether.
  const Variable* v = r.owner->Variables().ById(r.id);
  if (!v) return;
  const std::int32_t now = r.owner->CurrentTime();
  const bool keyed = v->HasKeyAt(now);
  const bool current = r.owner->Variables().CurrentVariable() == r.id;
  lp.Fill(r.row, keyed ? kKeyedRowColour : kRowColour);
  if (current) lp.Fill(Rect{r.row.left, r.row.top, r.row.left + 2, r.row.bottom}, kAccent);
  const std::uint32_t ink = VariableColour(v->Colour1());
  // Text follows the row height minus 6, kept between 8 and kTextSize; a 20-pixel row gives size
  // 14 if kTextSize allows it.
  const int text = std::clamp(r.row.Height() - 6, 8, palette::kTextSize);
  lp.Text(r.label, v->DisplayName(), keyed ? 0xFFFFE2A0u : palette::kText, TextAlign::kLeft, text);
  const double value = v->ValueAt(now);
  if (r.is_switch) {
    lp.Fill(r.control, palette::kField);
    lp.Frame(r.control, palette::kEdge);
    // A switch counts as on from 0.5 upward and is then shown with an inset fill in the variable's
    // colour.
    if (value >= 0.5) {
      lp.Fill(Rect{r.control.left + 2, r.control.top + 2, r.control.right - 2, r.control.bottom - 2}, ink);
    }
  } else {
    lp.Fill(r.control, palette::kField);
    const double span = v->Maximum() - v->Minimum();
    // Maps a value to an x on the bar. With min −1, max 1, a 100-pixel bar and value 0.5, f is
    // 0.75 and x is left+75. An empty or inverted range puts every value at the left edge.
    auto x_of = [&r, &v, span](double x) {
      const double f = span > 0 ? std::clamp((x - v->Minimum()) / span, 0.0, 1.0) : 0.0;
      return r.control.left + static_cast<int>(f * r.control.Width());
    };
    // The bar grows from 0 when the range holds it, otherwise from the minimum.
    const int from = x_of(v->Minimum() < 0 && v->Maximum() > 0 ? 0.0 : v->Minimum());
    const int to = x_of(value);
    // min/max order the ends, so the fill works for values on either side of the start. In the
    // example above the bar runs from left+50 to left+75.
    lp.Fill(Rect{std::min(from, to), r.control.top + 1, std::max(from, to), r.control.bottom - 1}, ink);
    lp.Frame(r.control, palette::kEdge);
    // The thumb is 3 pixels wide around the value's x and reaches one pixel past the bar at the
    // top and the bottom.
    lp.Fill(Rect{to - 1, r.control.top - 1, to + 2, r.control.bottom + 1}, 0xFFFFFFFFu);
  }
  lp.Text(r.value, FormatVariableValue(value), ink, TextAlign::kRight, text);

  // The row's time strip: the clip's span with the key marks and the current time.
  lp.Fill(r.keys, 0xFF14181Fu);
  for (int k = 0; k < v->KeyCount(); ++k) {
    const std::int32_t t = v->KeyAt(k).time;
    // Keys outside the clip's strip span have no place on the strip and are left out.
    if (t < page.StripStart() || t > page.StripEnd()) continue;
    const int x = page.XOfKeyTime(r.keys, t);
    const int mid = (r.keys.top + r.keys.bottom) / 2;
    // A 5×5 mark sits at the key's x, shown white when the key lies exactly at the current time.
    lp.Fill(Rect{x - 2, mid - 2, x + 3, mid + 3}, t == now ? 0xFFFFFFFFu : kKeyMark);
  }
  // The time cursor is drawn only when the current time falls within the strip.
  if (now >= page.StripStart() && now <= page.StripEnd()) {
    const int x = page.XOfKeyTime(r.keys, now);
    lp.Fill(Rect{x, r.keys.top, x + 1, r.keys.bottom}, palette::kTimeCursor);
  }
  lp.Frame(r.keys, 0xFF303746u);
}

}  // namespace

std::string FormatVariableValue(double value) {
  char buf[48];
  // Three decimals are always written; 0.5 becomes "0.500" and −2 becomes "-2.000".
  std::snprintf(buf, sizeof buf, "%01.3f", value);
  return buf;
}

std::uint32_t VariableColour(std::int32_t colour1) {
  if (colour1 == kNoVarColour) return kAccent;
  const auto c = static_cast<std::uint32_t>(colour1);
  // Swaps the low and high bytes and sets full alpha, so 0x00332211 becomes 0xFF112233.
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

void PaintClipDetail(PagePainter& painter, const ClipDetailPage& page) {
  LayoutPainter lp(painter, page.Scale());
  const DetailLayout& l = page.Layout();
  DrawHeader(lp, page);
  // The destination panel (1) is drawn before the source panel (0).
  for (int i = 1; i >= 0; --i) DrawEditor(lp, page, i);
  DrawChains(lp, page);

  lp.Fill(l.variables, kPanelColour);
  lp.Frame(l.variables, palette::kEdge);
  for (const RowCaption& c : l.captions) {
    lp.Text(Rect{c.rect.left + 6, c.rect.top, c.rect.right - 4, c.rect.bottom}, Text(c.text), palette::kDimText,
            TextAlign::kLeft, palette::kSmallTextSize);
    // Each caption gets a 1-pixel rule along its bottom edge, inset 4 pixels at both ends.
    lp.Fill(Rect{c.rect.left + 4, c.rect.bottom - 1, c.rect.right - 4, c.rect.bottom}, 0xFF303746u);
  }
  for (const VariableRow& r : l.rows) DrawRow(lp, page, r);
  // An empty section means no effect is selected, and then no frame is drawn.
  if (!l.effect_section.IsEmpty()) lp.Frame(l.effect_section, 0xFF33445Eu);
  // The selected effect draws its own control (the key colour picker) in client pixels.
  if (auto* effect = dynamic_cast<Effect*>(page.SelectedEffect())) effect->Paint(painter);
}

}  // namespace corvex
