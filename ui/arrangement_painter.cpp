/*
 * Draws an ArrangementPage from the areas its last layout pass placed: the composite frame, value
 * fields, effect and link buttons, alternating lanes with one strip per sub-clip, the envelope,
 * both rulers, the make strip, locators, the slider, the scroller and the time cursor. Every shape
 * is given in layout pixels to a LayoutPainter built over the page's scale. Only clip pictures are
 * converted to client pixels and drawn on the raw page. Colours come from settings through
 * PrefColour, forced opaque, and Shade derives the lighter and darker tones. PaintArrangement
 * paints in a fixed order, so the envelope, rulers and time cursor lie over the lanes and strips.
 */
#include "ui/arrangement_painter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/time_math.h"
#include "model/clip.h"
#include "platform/page_painter.h"
#include "platform/picture_file.h"
#include "ui/arrangement_page.h"
#include "ui/page_scale.h"
#include "ui/project_commands.h"

namespace corvex {

namespace {

constexpr std::uint32_t kLocatorColour = 0xFF58C4F0u;
constexpr std::uint32_t kMutedShade = 0xFF5A5F68u;
constexpr std::uint32_t kLinkColour = 0xFF7FB2FFu;
constexpr std::uint32_t kEnvelopeColour = 0xFFF0D060u;
/// Ruler ticks stand at least this far apart (layout pixels).
constexpr int kMinTickSpacing = 70;
constexpr int kRulerLabelHeight = 13;

// Keeps the low 24 bits of the setting and sets alpha to 0xFF, so a stored value with stray high
// bits still paints opaque.
std::uint32_t Opaque(std::int32_t rgb) {
  return 0xFF000000u | (static_cast<std::uint32_t>(rgb) & 0xFFFFFFu);
}

std::uint32_t PrefColour(StringId id) {
  return Opaque(Settings().Value(id));
}

/// A lighter or darker shade of a colour: each channel moved `percent` of the way to white (positive) or
/// black (negative).
std::uint32_t Shade(std::uint32_t argb, int percent) {
  // Alpha is copied unchanged; the loop moves blue, green and red at shifts 0, 8 and 16. Example:
  // a channel of 100 at +25 becomes 100 + 155*25/100 = 138, and at -40 becomes 100 - 100*40/100 =
  // 60.
  std::uint32_t out = argb & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = static_cast<int>((argb >> shift) & 0xFFu);
    const int to = percent >= 0 ? 255 : 0;
    const int v = c + (to - c) * std::abs(percent) / 100;
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

/// The tick step of a ruler: the smallest of 1, 2 and 5 times a power of ten (ms) that keeps ticks apart.
std::int64_t TickStep(std::int32_t span, int width) {
  // A zero-width ruler gets one step covering the whole span, or 1 for a zero span, so the tick
  // loop in DrawRuler still advances.
  if (width <= 0) return span > 0 ? span : 1;
  // Example: 9000 ms over 700 px wants 9000*70/700 = 900 ms; 1, 2 and 5 times 1, 10 and 100 all
  // fall short, so the step is 1000.
  const std::int64_t wanted = std::max<std::int64_t>(1, static_cast<std::int64_t>(span) * kMinTickSpacing / width);
  for (std::int64_t power = 1;; power *= 10) {
    for (std::int64_t m : {1, 2, 5}) {
      if (m * power >= wanted) return m * power;
    }
  }
}

/// An address as a link shows it: without the scheme and the closing slash.
std::string ShownAddress(std::string_view address) {
  // Drops everything up to and including the first "://", then at most one trailing slash.
  if (const auto scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  if (address.ends_with('/')) address.remove_suffix(1);
  return std::string(address);
}

void DrawField(LayoutPainter& lp, const Rect& r, StringId label, const std::string& value) {
  lp.Fill(r, palette::kField);
  lp.Frame(r, palette::kEdge);
  // The label fills the top 13-pixel row in small text, and the value takes the rest of the field
  // from top+14.
  lp.Text(Rect{r.left + 4, r.top + 1, r.right - 2, r.top + 14}, Text(label), palette::kDimText, TextAlign::kLeft,
          palette::kSmallTextSize);
  lp.Text(Rect{r.left + 4, r.top + 14, r.right - 2, r.bottom - 1}, value, palette::kText, TextAlign::kLeft, 13);
}

void DrawButton(LayoutPainter& lp, const Rect& r, const std::string& label, std::uint32_t face) {
  lp.Fill(r, face);
  lp.Frame(r, palette::kEdge);
  lp.Text(Rect{r.left + 4, r.top, r.right - 4, r.bottom}, label, palette::kText, TextAlign::kCenter,
          palette::kSmallTextSize);
}

/// The kind's icon: a small drawing at the left of a strip.
void DrawKindIcon(LayoutPainter& lp, const Rect& r, StripKind kind) {
  const std::uint32_t ink = 0xE6FFFFFFu;
  switch (kind) {
    case StripKind::kMovie:
      lp.Frame(r, ink);
      // Sprocket marks run every 3 px down both sides of the frame.
      for (int y = r.top + 1; y + 2 <= r.bottom; y += 3) {
        lp.Fill(Rect{r.left + 1, y, r.left + 3, y + 1}, ink);
        lp.Fill(Rect{r.right - 3, y, r.right - 1, y + 1}, ink);
      }
      break;
    case StripKind::kSound: {
      // Six bars with fixed heights, centred on the middle row; an odd height puts its extra pixel
      // below the middle.
      const int heights[] = {3, 7, 5, 9, 4, 6};
      const int mid = (r.top + r.bottom) / 2;
      for (int i = 0; i < 6; ++i) {
        const int x = r.left + 1 + 2 * i;
        lp.Fill(Rect{x, mid - heights[i] / 2, x + 1, mid + (heights[i] + 1) / 2}, ink);
      }
      break;
    }
    case StripKind::kPicture:
      lp.Frame(r, ink);
      lp.Fill(Rect{r.left + 2, r.bottom - 4, r.left + 6, r.bottom - 2}, ink);
      lp.Fill(Rect{r.left + 6, r.bottom - 6, r.right - 2, r.bottom - 2}, ink);
      break;
    case StripKind::kGenerated: lp.Text(r, "T", ink, TextAlign::kCenter, 12); break;
    case StripKind::kArrangement:
      lp.Frame(r, ink);
      lp.Frame(Rect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, ink);
      break;
  }
}

void DrawRuler(LayoutPainter& lp, const ArrangementPage& page, const Rect& ruler) {
  lp.Fill(ruler, PrefColour(pref::kColourRulers));
  const std::int32_t start = page.ViewStart();
  const std::int32_t span = page.ViewSpan();
  const std::int64_t step = TickStep(span, ruler.Width());
  // The first tick is the first multiple of step at or after start. Start 1500 with step 1000
  // gives 2499/1000*1000 = 2000, and start -1500 gives -(1500/1000)*1000 = -1000.
  const std::int64_t first = (start >= 0 ? (start + step - 1) / step : -(-start / step)) * step;
  // The loop counts in 64 bits, so start+span and t+step cannot overflow the 32-bit times.
  for (std::int64_t t = first; t <= static_cast<std::int64_t>(start) + span; t += step) {
    const int x = page.XOfTime(static_cast<std::int32_t>(t));
    lp.VLine(x, ruler.top, ruler.top + 5, palette::kDimText);
    const Rect label{x + 3, ruler.top + 1, x + kMinTickSpacing, ruler.top + 1 + kRulerLabelHeight};
    // A label that would run past the ruler's right edge is left out, but its tick is still drawn.
    if (label.right <= ruler.right) {
      lp.Text(label, FormatTime(static_cast<std::int32_t>(t)), palette::kDimText, TextAlign::kLeft,
              palette::kSmallTextSize);
    }
  }
}

void DrawStrip(LayoutPainter& lp, const ArrangementPage& page, const StripAreas& s, bool thumbnails) {
  // PaintArrangement passes only strips with a non-empty body.
  const Clip& clip = *s.clip;
  const Clip& container = page.Container();
  const StripKind kind = KindOf(clip);
  const bool selected = container.IsSelected(&clip);
  const bool current = container.CurrentClip() == &clip;
  std::uint32_t face = StripColour(kind);
  // A clip whose every part is switched off is shown grey.
  const bool has_any = clip.HasPicture() || clip.HasSound();
  // Grey means the clip has at least one part and every part it has is muted. A sound-only clip
  // with its audio muted is grey; a clip with neither part never is.
  const bool muted =
      has_any && (clip.Record().video_mute || !clip.HasPicture()) && (clip.Record().audio_mute || !clip.HasSound());
  if (muted) face = kMutedShade;
  lp.Fill(s.body, face);
  lp.Fill(s.start_handle, Shade(face, 25));
  lp.Fill(s.end_handle, Shade(face, 25));
  lp.Frame(s.body, selected ? PrefColour(pref::kColourSelected) : Shade(face, -40));
  if (current)
    lp.Frame(Rect{s.body.left + 1, s.body.top + 1, s.body.right - 1, s.body.bottom - 1},
             PrefColour(pref::kColourSelected));

  // The clip to the body keeps the buttons, picture, icon and name from spilling onto neighbouring
  // strips.
  lp.Clip(s.body);
  // x walks rightwards from the start handle past the buttons, picture and icon; the name gets
  // whatever is left.
  int x = s.start_handle.right + 2;
  const int h = s.body.Height();
  if (!s.info.IsEmpty()) {
    const Rect buttons[] = {s.info, s.audio_mute, s.video_mute};
    const char* labels[] = {"i", "A", "V"};
    // The info button is never drawn as switched off.
    const bool off[] = {false, clip.Record().audio_mute != 0, clip.Record().video_mute != 0};
    for (int i = 0; i < 3; ++i) {
      lp.Fill(buttons[i], off[i] ? 0xFF202020u : Shade(face, -30));
      lp.Text(buttons[i], labels[i], off[i] ? 0xFF808080u : palette::kText, TextAlign::kCenter,
              palette::kSmallTextSize);
    }
    x = s.video_mute.right + 2;
  }
  // A picture of the clip where the lane has room for one.
  if (thumbnails && h >= 24 && clip.Picture() && !clip.IsContainer()) {
    Surface* picture = clip.Picture();
    const int th = h - 4;
    // The width keeps the picture's aspect. A lane of 40 gives th 36, and a 320x240 picture gives
    // tw 36*320/240 = 48. A picture of height 0 is drawn square.
    const int tw = picture->Height() > 0 ? th * picture->Width() / picture->Height() : th;
    // The picture is drawn only if at least 20 px of the body remain to its right.
    if (x + tw + 20 < s.body.right) {
      // DrawPicture works on the raw page in client pixels, so the layout rectangle is converted
      // first.
      const Rect t = page.ToClient(Rect{x, s.body.top + 2, x + tw, s.body.top + 2 + th});
      DrawPicture(lp.Raw().Page(), *picture, t.left, t.top, t.Width(), t.Height());
      x += tw + 3;
    }
  }
  if (h >= 14 && s.body.right - x > 16) {
    const int icon = std::min(12, h - 4);
    const int iy = s.body.top + (h - icon) / 2;
    DrawKindIcon(lp, Rect{x, iy, x + icon, iy + icon}, kind);
    x += icon + 4;
  }
  if (s.body.right - x > 12) {
    lp.Text(Rect{x, s.body.top, s.end_handle.left - 2, s.body.bottom}, clip.Name(), palette::kText, TextAlign::kLeft,
            h >= 14 ? palette::kTextSize : std::max(7, h - 3));
  }
  lp.NoClip();
}

/// The envelope strip: the envelope's value from 0 (bottom) to 1 (top) along the visible times, and a mark
/// at each key.
void DrawEnvelope(LayoutPainter& lp, const ArrangementPage& page) {
  const Rect& e = page.Layout().envelope;
  if (e.IsEmpty()) return;
  lp.Fill(e, palette::kField);
  const Variable& envelope = page.Container().Envelope();
  if (envelope.KeyCount() == 0) {
    lp.Text(Rect{e.left + 6, e.top, e.right, e.bottom}, Text(kTextEnvelope), palette::kDimText, TextAlign::kLeft,
            palette::kSmallTextSize);
    return;
  }
  // A 2-pixel margin is kept at top and bottom. y_of clamps the value to 0..1 and rounds, so 0
  // lands on e.bottom-2 and 1 on e.bottom-2-height.
  const int height = e.Height() - 4;
  auto y_of = [&e, height](double v) {
    return e.bottom - 2 - static_cast<int>(std::clamp(v, 0.0, 1.0) * height + 0.5);
  };
  // One value every two pixels is finer than the strip shows.
  constexpr int kStep = 2;
  // The curve is sampled at layout x through TimeOfX, and the samples are joined by line segments.
  Point last{e.left, y_of(envelope.ValueAt(page.TimeOfX(e.left)))};
  for (int x = e.left + kStep; x <= e.right; x += kStep) {
    const Point next{x, y_of(envelope.ValueAt(page.TimeOfX(x)))};
    lp.Line(last, next, kEnvelopeColour);
    last = next;
  }
  for (int i = 0; i < envelope.KeyCount(); ++i) {
    const KeyFrame& k = envelope.KeyAt(i);
    const int x = page.XOfTime(k.time);
    // A key whose x falls outside the strip gets no mark.
    if (x < e.left || x >= e.right) continue;
    const int y = y_of(k.value);
    lp.Fill(Rect{x - 2, y - 2, x + 3, y + 3}, kEnvelopeColour);
  }
}

}  // namespace

StripKind KindOf(const Clip& clip) {
  // The order decides ties: a container wins over a generator. A movie or AVI source counts as a
  // movie only with a picture, and a sound-only clip is a sound. Everything else is a picture.
  if (clip.IsContainer()) return StripKind::kArrangement;
  if (clip.Generator()) return StripKind::kGenerated;
  if ((clip.MovieSource() || clip.AviSource()) && clip.HasPicture()) return StripKind::kMovie;
  if (clip.HasSound() && !clip.HasPicture()) return StripKind::kSound;
  return StripKind::kPicture;
}

std::uint32_t StripColour(StripKind kind) {
  switch (kind) {
    case StripKind::kMovie: return PrefColour(pref::kColourMovie);
    case StripKind::kSound: return PrefColour(pref::kColourSound);
    case StripKind::kPicture: return PrefColour(pref::kColourPicture);
    case StripKind::kGenerated: return PrefColour(pref::kColourGenerated);
    case StripKind::kArrangement: return PrefColour(pref::kColourArrangement);
  }
  // Reached only for a kind value outside the listed enumerators.
  return PrefColour(pref::kColourPicture);
}

std::string FormatTime(std::int32_t ms) {
  // The value is widened before negation, so even the most negative 32-bit time has a magnitude.
  // Example: -61234 gives "-1:01.234". Minutes never roll into hours, so 3600000 gives
  // "60:00.000".
  const std::int64_t v = ms;
  const std::int64_t a = v < 0 ? -v : v;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld.%03lld", v < 0 ? "-" : "", static_cast<long long>(a / 60000),
                static_cast<long long>(a / 1000 % 60), static_cast<long long>(a % 1000));
  return buf;
}

void PaintArrangement(PagePainter& painter, const ArrangementPage& page) {
  LayoutPainter lp(painter, page.Scale());
  const PageLayout& l = page.Layout();
  const Clip& container = page.Container();
  const Clip* current = container.CurrentClip();
  const bool root = container.IsRoot();

  lp.Fill(l.composite, 0xFF000000u);
  lp.Frame(l.composite, palette::kEdge);
  DrawField(lp, l.time_field, root ? kTextGlobalTime : kTextClipTime, FormatTime(container.CurrentTime()));
  DrawField(lp, l.start_field, kTextStartTime, current ? FormatTime(current->GetStart()) : "");
  DrawField(lp, l.size_field, kTextSizeField, current ? FormatTime(current->GetLength()) : "");
  DrawField(lp, l.offset_field, kTextClipOffset, current ? FormatTime(current->Offset()) : "");
  DrawButton(lp, l.audio_effects, Text(kCmdAddAudioEffect), 0xFF2F4A3Au);
  DrawButton(lp, l.video_effects, Text(kCmdAddVideoEffect), 0xFF2F3F5Au);
  for (const EffectButton& b : l.effect_buttons) {
    const TimedObject* effect = container.Effects(b.video).At(b.index);
    if (effect) DrawButton(lp, b.rect, Text(effect->Type()), b.video ? 0xFF3A4A6Au : 0xFF3A5A4Au);
  }
  if (!l.web_link.IsEmpty()) lp.Text(l.web_link, ShownAddress(kMakerAddress), kLinkColour, TextAlign::kRight);
  if (!l.upgrade.IsEmpty()) DrawButton(lp, l.upgrade, Text(kTextCheckForUpgrade), 0xFF3A4250u);
  if (!l.back.IsEmpty()) {
    // If the parent is not a Clip, the back button shows the arrow alone.
    const auto* parent = dynamic_cast<const Clip*>(container.Parent());
    DrawButton(lp, l.back, "\u25C0 " + (parent ? parent->Name() : std::string()), 0xFF3A4250u);
  }

  // The lanes, every other one a little lighter, and the strips on them.
  const Rect& a = l.arrangement;
  const std::uint32_t lanes = PrefColour(pref::kColourLanes);
  lp.Fill(a, lanes);
  const int lane_height = page.LaneHeight();
  // Bands start at a.top, and the last band is cut at a.bottom. Adding FirstLane ties the shading
  // to the lane number rather than the screen row, so the pattern stays with the lanes when they
  // scroll.
  for (int lane = 0; a.top + lane * lane_height < a.bottom; ++lane) {
    if ((lane + page.FirstLane()) % 2 == 1) {
      lp.Fill(Rect{a.left, a.top + lane * lane_height, a.right, std::min(a.bottom, a.top + (lane + 1) * lane_height)},
              Shade(lanes, 6));
    }
  }
  // While the worker makes or plays, it holds the pictures; the strips then do without them.
  Clip* root_clip = const_cast<Clip&>(container).RootClip();
  // Any bit set in the root clip's busy bits counts as busy, and strips then skip their pictures.
  const bool idle = root_clip->BusyBits().load() == 0;
  // Strips partly outside the lane area are cut at its edges.
  lp.Clip(a);
  for (const StripAreas& s : l.strips) {
    if (!s.body.IsEmpty()) DrawStrip(lp, page, s, idle);
  }
  lp.NoClip();
  // The right-click hint is shown only on an empty root arrangement.
  if (container.SubClipCount() == 0 && root) {
    lp.Text(a, Text(kTextWhereToRightClick), palette::kDimText, TextAlign::kCenter, 14);
  }

  DrawEnvelope(lp, page);
  DrawRuler(lp, page, l.top_ruler);
  DrawRuler(lp, page, l.bottom_ruler);
  // The make strip in the bottom ruler, its handles lighter.
  const std::uint32_t make = PrefColour(pref::kColourMakeStrip);
  // The body is darkened while the container auto-adjusts.
  lp.Fill(l.make_strip, container.AutoAdjust() ? Shade(make, -25) : make);
  lp.Fill(l.make_start, Shade(make, 40));
  lp.Fill(l.make_end, Shade(make, 40));
  for (int i = 0; i < kLocatorCount; ++i) {
    const Rect& m = l.locators[static_cast<std::size_t>(i)];
    if (m.IsEmpty()) continue;
    lp.Fill(m, kLocatorColour);
    // Locators are labelled from 1, matching their index plus one.
    lp.Text(m, std::to_string(i + 1), 0xFF000000u, TextAlign::kCenter, 9);
  }

  // The slider shows the visible part of the whole length; the scroller the lane height.
  lp.Fill(l.slider, palette::kField);
  // The length is at least 1 so the divisions below cannot be by zero. Example: a 200 px slider,
  // length 10000, offset 0, view start 2500 and span 5000 give a thumb from left+50 that is 100 px
  // wide.
  const std::int32_t length = std::max(container.GetLength(), 1);
  const int thumb_left =
      l.slider.left +
      static_cast<int>(static_cast<std::int64_t>(page.ViewStart() - container.Offset()) * l.slider.Width() / length);
  const int thumb_width =
      std::max(6, static_cast<int>(static_cast<std::int64_t>(page.ViewSpan()) * l.slider.Width() / length));
  // The thumb is at least 6 px wide and is cut at the slider's right edge.
  lp.Fill(Rect{thumb_left, l.slider.top + 2, std::min(thumb_left + thumb_width, l.slider.right), l.slider.bottom - 2},
          palette::kEdge);
  lp.Fill(l.scroller, palette::kField);
  // The fill grows in proportion to the lane height between its limits. A 100 px scroller at
  // height 40 gives 100*30/502 = 5 px. At least 4 px is always drawn.
  const int filled = l.scroller.Height() * (lane_height - kMinLaneHeight) / (kMaxLaneHeight - kMinLaneHeight);
  lp.Fill(Rect{l.scroller.left + 2, l.scroller.bottom - std::max(filled, 4), l.scroller.right - 2, l.scroller.bottom},
          palette::kEdge);

  // The current time across the rulers and lanes.
  const std::int32_t now = container.CurrentTime();
  // The cursor is drawn only when the current time lies within the visible span, both ends
  // included.
  if (now >= page.ViewStart() && now <= TimeSum(page.ViewStart(), page.ViewSpan())) {
    lp.VLine(page.XOfTime(now), l.top_ruler.top, l.bottom_ruler.bottom, palette::kTimeCursor);
  }
}

}  // namespace corvex
