/*
 * Turns an arrangement container into a clickable page. LayOut maps the window's client size to
 * layout pixels and places every area, from the composite view at the top to the lanes, rulers and
 * slider at the bottom. PlaceStrips then puts one strip per sub-clip on its lane. The view's span
 * and start live in the container's record, while lane height and first lane live in the page, and
 * together they map times to x and back. Input routes each message: HitTest names the area under
 * the point, MouseDown captures a part and saves its starting values in saved_, MouseMove edits
 * the model from the drag distance, and MouseUp applies the change and releases. Every handler
 * returns kResult… flags that tell the caller what to redraw or mark as changed.
 */
#include "ui/arrangement_page.h"

#include <algorithm>
#include <cmath>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/message_box.h"
#include "app/time_math.h"
#include "media/import.h"
#include "media/picture_commands.h"
#include "model/clip.h"
#include "model/envelope.h"
#include "platform/system.h"
#include "render/preview_playback.h"
#include "ui/clip_page.h"
#include "ui/internet_commands.h"
#include "ui/make_start.h"
#include "ui/project_commands.h"

namespace corvex {

namespace {

// Placement of the page in layout pixels. Only the order of the areas is fixed; the sizes are ours.
constexpr int kMargin = 8;
// The slider's bottom edge sits this far above the page's bottom, leaving the space free.
constexpr int kStatusReserve = 28;  // the frame's help line below the page
constexpr int kRulerHeight = 18;
constexpr int kBottomRulerHeight = 22;
constexpr int kSliderHeight = 12;
constexpr int kEnvelopeHeight = 28;
constexpr int kScrollerWidth = 12;
constexpr int kFieldHeight = 34;
constexpr int kFieldWidth = 96;
constexpr int kButtonHeight = 22;
constexpr int kEffectsButtonWidth = 118;
constexpr int kEffectButtonWidth = 92;
constexpr int kHandleWidth = 6;
constexpr int kInfoButton = 12;
constexpr int kLocatorMark = 10;

/// The keyboard directions of the number pad keys 1 … 9 (5 clears).
constexpr int kPadDirections[9] = {kDirectionLeft | kDirectionDown,
                                   kDirectionDown,
                                   kDirectionRight | kDirectionDown,
                                   kDirectionLeft,
                                   0,
                                   kDirectionRight,
                                   kDirectionLeft | kDirectionUp,
                                   kDirectionUp,
                                   kDirectionRight | kDirectionUp};

// The root page and detail pages each have their own setting for whether strips show their info
// and mute buttons; the same split holds for locators below.
bool ShowsInfoRow(const Clip& container) {
  return Settings().Flag(container.IsRoot() ? pref::kInfoInArrangement : pref::kInfoInDetail);
}
bool ShowsLocators(const Clip& container) {
  return Settings().Flag(container.IsRoot() ? pref::kLocatorsInRoot : pref::kLocatorsInDetail);
}

/// Whether a clip plays from a movie, AVI or sound file, which "Play" needs.
bool HasPlayableMedia(const Clip& clip) {
  return clip.MovieSource() || clip.AviSource() || clip.WaveSource();
}

// An empty menu is never shown and gives 0, which every caller treats as no choice; otherwise the
// chosen item's id is returned.
StringId Choose(std::vector<MenuItem> menu) {
  return menu.empty() ? 0 : AppDialogs().PopupMenu(menu);
}

void AddEntry(std::vector<MenuItem>& menu, StringId id) {
  menu.emplace_back(id, Text(id));
}

/// The project commands of the "File" submenu, in the order the page offers them.
std::vector<MenuItem> FileMenu() {
  std::vector<MenuItem> file;
  for (StringId id :
       {kCmdNewProject, kCmdOpenProject, kCmdOpenProjectUrl, kCmdSaveProject, kCmdSaveAs, kCmdRevertToSaved}) {
    AddEntry(file, id);
  }
  if (Settings().Flag(pref::kExampleProjectMenu)) AddEntry(file, kCmdExampleProject);
  return file;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// The view

std::int32_t ArrangementPage::FirstTime() const {
  // The container's span runs from its offset to offset plus length, and the view and the time
  // keys are clamped to it.
  return container_.Offset();
}
std::int32_t ArrangementPage::LastTime() const {
  return TimeSum(container_.Offset(), container_.GetLength());
}

// A stored span of 0 or less means the whole length. Otherwise the span stays between kMinViewSpan
// and the length, and a container shorter than kMinViewSpan still shows kMinViewSpan.
std::int32_t ArrangementPage::ViewSpan() const {
  const std::int32_t length = std::max(container_.GetLength(), kMinViewSpan);
  const std::int32_t span = container_.Record().view_span;
  return span <= 0 ? length : std::clamp(span, kMinViewSpan, length);
}

std::int32_t ArrangementPage::ViewStart() const {
  // The latest start lets the view end exactly at LastTime, and falls back to FirstTime when the
  // span is longer than the container. Example: offset 0, length 10000, span 4000 keeps starts
  // within 0 … 6000.
  const std::int32_t latest = std::max(FirstTime(), TimeSum(LastTime(), 0, ViewSpan()));
  return std::clamp(container_.Record().view_start, FirstTime(), latest);
}

// The span is stored before the start is read back through ViewStart, so the start is clamped
// against the new span; callers may pass any start.
void ArrangementPage::StoreView(std::int32_t start, std::int32_t span) {
  ClipRecord& r = container_.Record();
  r.view_span = span;
  r.view_start = start;
  r.view_start = ViewStart();
}

int ArrangementPage::ZoomIn() {
  const std::int32_t span = ViewSpan();
  if (span <= kMinViewSpan) return 0;
  // Halves the span, but not below kMinViewSpan and not past the length: 10000 becomes 5000.
  const std::int32_t zoomed = std::min(std::max(span / 2, kMinViewSpan), container_.GetLength());
  // Zooming keeps the current time where it was on the lanes' middle.
  StoreView(TimeSum(container_.CurrentTime(), 0, zoomed / 2), zoomed);
  return kResultRedraw;
}

int ArrangementPage::ZoomOut() {
  const std::int32_t length = container_.GetLength();
  const std::int32_t span = ViewSpan();
  if (span >= length) return 0;
  // The doubling is done in 64 bits, so a span near the int32 limit cannot overflow before it is
  // clamped to the length.
  const std::int32_t zoomed = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(2 * static_cast<std::int64_t>(span), kMinViewSpan), length));
  StoreView(TimeSum(container_.CurrentTime(), 0, zoomed / 2), zoomed);
  return kResultRedraw;
}

int ArrangementPage::FullView() {
  // The comparison is made before storing, so a redraw is asked for only when the view really
  // moves.
  const bool changed = ViewSpan() != container_.GetLength() || ViewStart() != FirstTime();
  StoreView(FirstTime(), container_.GetLength());
  return changed ? kResultRedraw : 0;
}

int ArrangementPage::BiggerLanes() {
  if (lane_height_ >= kMaxLaneHeight) return 0;
  // Doubles from any height and caps at kMaxLaneHeight; SmallerLanes halves toward kMinLaneHeight
  // the same way.
  lane_height_ = std::min(2 * lane_height_, kMaxLaneHeight);
  return kResultRedraw;
}

int ArrangementPage::SmallerLanes() {
  if (lane_height_ <= kMinLaneHeight) return 0;
  lane_height_ = std::max(lane_height_ / 2, kMinLaneHeight);
  return kResultRedraw;
}

int ArrangementPage::FitLanes() {
  // Before the page was laid out there is no area to fit.
  if (layout_.arrangement.Height() <= 0) return 0;
  // Divides the area by one more than LaneCount: a 300 pixel area with 4 lanes gives 60 pixel
  // lanes, which are then clamped to the allowed range.
  const double fitted = static_cast<double>(layout_.arrangement.Height()) / (container_.LaneCount() + 1);
  const int height = std::clamp(static_cast<int>(fitted), kMinLaneHeight, kMaxLaneHeight);
  // Fitting also scrolls back to the first lane, and only a change of either asks for a redraw.
  const bool changed = height != lane_height_ || first_lane_ != 0;
  lane_height_ = height;
  first_lane_ = 0;
  return changed ? kResultRedraw : 0;
}

// ---------------------------------------------------------------------------------------------------------
// Layout

int ArrangementPage::XOfTime(std::int32_t t) const {
  const Rect& a = layout_.arrangement;
  const std::int64_t dt = static_cast<std::int64_t>(t) - ViewStart();
  // The product is taken in 64 bits before the division. With the area at x 8, 800 pixels wide,
  // view start 0 and span 10000, time 2500 lands at 8 + 200 = 208. Times outside the view give an
  // x outside the area.
  return a.left + static_cast<int>(dt * a.Width() / ViewSpan());
}

std::int32_t ArrangementPage::TimeOfX(int x) const {
  const Rect& a = layout_.arrangement;
  // Before layout the area has no width, so the view start is returned rather than dividing by
  // zero.
  if (a.Width() <= 0) return ViewStart();
  // This is the inverse of XOfTime: x 208 in the example there gives back 2500. The result is
  // clamped to the int32 range.
  const std::int64_t t = ViewStart() + static_cast<std::int64_t>(x - a.left) * ViewSpan() / a.Width();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, INT32_MIN, INT32_MAX));
}

void ArrangementPage::LayOut(int client_width, int client_height) {
  // scale_ maps the client size to the layout size that every later rectangle uses; input points
  // go through ToLayout to match.
  scale_.Set(client_width, client_height);
  PageLayout& l = layout_;
  l.width = scale_.layout_width;
  l.height = scale_.layout_height;
  const int w = l.width;
  const int bottom = l.height - kStatusReserve;

  // The composite view and the help beside it fill the upper part of the page.
  const int header_bottom = kMargin + std::max(96, (bottom - kMargin) * 2 / 5);
  // The header takes two fifths of the height below the margin, but never less than 96 pixels.
  l.composite = Rect{kMargin, kMargin, w / 2 - kMargin / 2, header_bottom};
  l.help = Rect{w / 2 + kMargin / 2, kMargin, w - kMargin, header_bottom};

  // One row of value fields and buttons under them.
  const int row_top = header_bottom + kMargin / 2;
  int x = kMargin;
  // Hands out rectangles left to right along the row, 4 pixels apart.
  auto next = [&x, row_top](int width, int height) {
    const Rect r{x, row_top, x + width, row_top + height};
    x += width + 4;
    return r;
  };
  // Narrow pages get narrower fields, so that the two effect buttons still fit beside them.
  const int field = std::clamp((w - 2 * kMargin - 2 * kEffectsButtonWidth - 48) / 4 - 4, 60, kFieldWidth);
  // Example: a 1000 pixel page gives 171, which is capped at 96; a 600 pixel page gives (600 − 16
  // − 236 − 48) / 4 − 4 = 71. The time field is 16 pixels wider than the other fields.
  l.time_field = next(field + 16, kFieldHeight);
  l.start_field = next(field, kFieldHeight);
  l.size_field = next(field, kFieldHeight);
  l.offset_field = next(field, kFieldHeight);
  x += 4;
  l.audio_effects = next(kEffectsButtonWidth, kButtonHeight);
  l.video_effects = next(kEffectsButtonWidth, kButtonHeight);
  // The way out of the page, under the help: the maker's site on the root, the parent on a sub-arrangement.
  const Rect corner{l.help.left, header_bottom - kButtonHeight, l.help.right, header_bottom};
  // The corner row is cut from the bottom of the help area, which is shortened to end 4 pixels
  // above it.
  l.help.bottom = corner.top - 4;
  constexpr int kUpgradeWidth = 96;
  // The root shows the upgrade and web link buttons but no back button, and a sub-arrangement the
  // reverse; the unused buttons get empty rectangles.
  l.upgrade = container_.IsRoot() ? Rect{corner.left, corner.top, corner.left + kUpgradeWidth, corner.bottom} : Rect{};
  l.web_link =
      container_.IsRoot() ? Rect{corner.left + kUpgradeWidth + 4, corner.top, corner.right, corner.bottom} : Rect{};
  l.back = container_.IsRoot()
               ? Rect{}
               : Rect{corner.left, corner.top, std::min(corner.right, corner.left + 220), corner.bottom};

  // The effects of the container's chains, sound first, as far as the row has room.
  l.effect_buttons.clear();
  const int row_end = w - kMargin;
  // The audio chain comes first. Because x only grows, once one button does not fit, no later
  // button of either chain fits.
  for (bool video : {false, true}) {
    const EffectChain& chain = container_.Effects(video);
    for (int i = 0; i < chain.Count(); ++i) {
      if (x + kEffectButtonWidth > row_end) break;
      l.effect_buttons.push_back(EffectButton{next(kEffectButtonWidth, kButtonHeight), video, i});
    }
  }

  const int lanes_left = kMargin;
  // The lanes leave room on the right for the scroller.
  const int lanes_right = w - kMargin - kScrollerWidth - 2;
  l.top_ruler = Rect{lanes_left, row_top + kFieldHeight + 6, lanes_right, row_top + kFieldHeight + 6 + kRulerHeight};
  // Areas are placed from the bottom up: slider, bottom ruler, envelope. The lanes take whatever
  // is left between the top ruler and the envelope, and never get a negative height.
  l.slider = Rect{lanes_left, bottom - kSliderHeight, lanes_right, bottom};
  l.bottom_ruler = Rect{lanes_left, l.slider.top - 2 - kBottomRulerHeight, lanes_right, l.slider.top - 2};
  l.envelope = Rect{lanes_left, l.bottom_ruler.top - 2 - kEnvelopeHeight, lanes_right, l.bottom_ruler.top - 2};
  l.arrangement = Rect{lanes_left, l.top_ruler.bottom, lanes_right, std::max(l.top_ruler.bottom, l.envelope.top - 2)};
  l.scroller = Rect{lanes_right + 2, l.arrangement.top, w - kMargin, l.arrangement.bottom};

  // The make strip lies in the bottom ruler, its handles at its ends.
  const ClipRecord& r = container_.Record();
  const Rect& br = l.bottom_ruler;
  // Times outside the view are clamped to the ruler's ends. A make strip that covers no pixel gets
  // empty rectangles.
  const int x0 = std::clamp(XOfTime(r.make_start), br.left, br.right);
  const int x1 = std::clamp(XOfTime(r.make_end), br.left, br.right);
  l.make_strip = x1 > x0 ? Rect{x0, br.top + br.Height() / 2, x1, br.bottom - 1} : Rect{};
  // Each handle is a third of the strip, at most kHandleWidth and at least 1 pixel: a 12 pixel
  // strip gets 4 pixel handles.
  const int handle = std::min(kHandleWidth, std::max(1, (x1 - x0) / 3));
  l.make_start = x1 > x0 ? Rect{x0, l.make_strip.top, x0 + handle, l.make_strip.bottom} : Rect{};
  l.make_end = x1 > x0 ? Rect{x1 - handle, l.make_strip.top, x1, l.make_strip.bottom} : Rect{};

  const bool locators = ShowsLocators(container_);
  for (int i = 0; i < kLocatorCount; ++i) {
    const std::int32_t t = r.locators[i];
    const int lx = XOfTime(t);
    // A locator is shown only when the setting allows it and its time lies inside the view; a
    // hidden locator gets an empty rectangle.
    const bool visible = locators && t >= ViewStart() && t <= TimeSum(ViewStart(), ViewSpan());
    l.locators[static_cast<std::size_t>(i)] = visible ? Rect{lx - kLocatorMark / 2, l.top_ruler.top + 2,
                                                             lx + kLocatorMark / 2, l.top_ruler.top + 2 + kLocatorMark}
                                                      : Rect{};
  }
  // Strips depend on the arrangement area and the view just set, so they are placed last.
  PlaceStrips();
}

void ArrangementPage::PlaceStrips() {
  PageLayout& l = layout_;
  const Rect& a = l.arrangement;
  // The info row needs a lane at least two buttons tall.
  const bool info_row = ShowsInfoRow(container_) && lane_height_ >= 2 * kInfoButton;
  // There is one entry per sub-clip, in the container's order, so a strip's index is its clip's
  // index. Clips outside the visible lanes or view keep only their clip pointer.
  l.strips.assign(static_cast<std::size_t>(container_.SubClipCount()), StripAreas{});
  for (int i = 0; i < container_.SubClipCount(); ++i) {
    Clip* c = container_.SubClip(i);
    StripAreas& s = l.strips[static_cast<std::size_t>(i)];
    s.clip = c;
    // Lanes above first_lane_ are scrolled out, and lanes that start at or below the area's bottom
    // are skipped too.
    const int lane = c->Record().track - first_lane_;
    const std::int64_t top = a.top + static_cast<std::int64_t>(lane) * lane_height_;
    if (lane < 0 || top >= a.bottom) continue;
    const int x0 = std::max(XOfTime(c->GetStart()), a.left);
    const int x1 = std::min(XOfTime(TimeSum(c->GetStart(), c->GetLength())), a.right);
    // A clip whose clamped ends meet is kept only when that point lies strictly inside the area;
    // it then gets a body one pixel wide.
    if (x1 <= x0 && !(x1 == x0 && x0 > a.left && x0 < a.right)) continue;
    const int y0 = static_cast<int>(top) + 1;
    // The strip leaves a pixel free at the top and bottom of its lane, and never reaches below the
    // area.
    const int y1 = std::min(static_cast<int>(top) + lane_height_ - 1, a.bottom);
    s.body = Rect{x0, y0, std::max(x1, x0 + 1), y1};
    const int handle = std::min(kHandleWidth, std::max(1, s.body.Width() / 3));
    s.start_handle = Rect{x0, y0, x0 + handle, y1};
    s.end_handle = Rect{s.body.right - handle, y0, s.body.right, y1};
    // The three buttons sit in a row after the start handle, and only when the body has room for
    // all three plus both handles.
    if (info_row && s.body.Width() >= 3 * kInfoButton + 2 * handle) {
      int bx = x0 + handle;
      for (Rect* b : {&s.info, &s.audio_mute, &s.video_mute}) {
        *b = Rect{bx, y0, bx + kInfoButton, y0 + kInfoButton};
        bx += kInfoButton;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------------------
// Hit tests and texts

PageHit ArrangementPage::HitTest(Point p) const {
  const PageLayout& l = layout_;
  // Locators are tested first because they lie inside the top ruler, which would otherwise take
  // the click.
  for (int i = 0; i < kLocatorCount; ++i) {
    if (l.locators[static_cast<std::size_t>(i)].Contains(p.x, p.y)) return PageHit{PageArea::kLocator, i};
  }
  struct Plain {
    const Rect& r;
    PageArea area;
  };
  // Order matters where areas overlap: the make handles come before the make strip, and all of
  // them before the bottom ruler that holds them.
  const Plain plain[] = {
      {l.start_field, PageArea::kStartTimeField}, {l.size_field, PageArea::kSizeField},
      {l.offset_field, PageArea::kOffsetField},   {l.time_field, PageArea::kTimeField},
      {l.make_end, PageArea::kMakeEnd},           {l.make_start, PageArea::kMakeStart},
      {l.make_strip, PageArea::kMakeBody},        {l.audio_effects, PageArea::kAudioEffects},
      {l.video_effects, PageArea::kVideoEffects}, {l.top_ruler, PageArea::kTopRuler},
      {l.bottom_ruler, PageArea::kBottomRuler},   {l.slider, PageArea::kSlider},
      {l.scroller, PageArea::kScroller},          {l.envelope, PageArea::kEnvelope},
  };
  for (const Plain& a : plain) {
    if (a.r.Contains(p.x, p.y)) return PageHit{a.area, -1};
  }
  for (std::size_t i = 0; i < l.effect_buttons.size(); ++i) {
    if (l.effect_buttons[i].rect.Contains(p.x, p.y)) return PageHit{PageArea::kEffectButton, static_cast<int>(i)};
  }
  if (l.arrangement.Contains(p.x, p.y)) {
    // Later clips are drawn over earlier ones, so they are hit first.
    for (int i = static_cast<int>(l.strips.size()) - 1; i >= 0; --i) {
      const StripAreas& s = l.strips[static_cast<std::size_t>(i)];
      if (!s.body.Contains(p.x, p.y)) continue;
      // Within a strip, the buttons come before the handles they may overlap, and the end handle
      // comes before the start handle.
      const std::pair<const Rect&, PageArea> parts[] = {{s.info, PageArea::kStripInfo},
                                                        {s.audio_mute, PageArea::kStripAudioMute},
                                                        {s.video_mute, PageArea::kStripVideoMute},
                                                        {s.end_handle, PageArea::kStripEnd},
                                                        {s.start_handle, PageArea::kStripStart}};
      for (const auto& [r, area] : parts) {
        if (r.Contains(p.x, p.y)) return PageHit{area, i};
      }
      // A point inside a strip but on none of its parts is the body.
      return PageHit{PageArea::kStripBody, i};
    }
    // A point on the lanes but on no strip is empty space, where a right click offers the
    // arrangement menu.
    return PageHit{PageArea::kArrangement, -1};
  }
  if (l.web_link.Contains(p.x, p.y)) return PageHit{PageArea::kWebLink, -1};
  if (l.upgrade.Contains(p.x, p.y)) return PageHit{PageArea::kUpgrade, -1};
  if (l.back.Contains(p.x, p.y)) return PageHit{PageArea::kBackToParent, -1};
  if (l.composite.Contains(p.x, p.y)) return PageHit{PageArea::kComposite, -1};
  // The default PageHit stands for a point on no area.
  return PageHit{};
}

StringId ArrangementPage::HoverText(Point p) const {
  const bool root = container_.IsRoot();
  const PageHit hit = HitTest(p);
  switch (hit.area) {
    case PageArea::kLocator: return kTextLocators;
    case PageArea::kStartTimeField: return kTextStartTime;
    case PageArea::kSizeField: return kTextSizeField;
    case PageArea::kOffsetField: return kTextClipOffset;
    // Several areas have one text for the root and another for a sub-arrangement.
    case PageArea::kTimeField: return root ? kTextGlobalTime : kTextClipTime;
    case PageArea::kMakeEnd:
    case PageArea::kMakeStart:
    case PageArea::kMakeBody: return kTextMakeStrip;
    case PageArea::kAudioEffects: return root ? kTextGlobalAudioEffects : kTextClipAudioEffects;
    case PageArea::kVideoEffects: return root ? kTextGlobalVideoEffects : kTextClipVideoEffects;
    case PageArea::kTopRuler: return kTextTopRuler;
    case PageArea::kBottomRuler: return kTextBottomRuler;
    case PageArea::kSlider: return kTextArrangementSlider;
    case PageArea::kScroller: return kTextArrangementScroller;
    case PageArea::kEffectButton: {
      const EffectButton& b = layout_.effect_buttons[static_cast<std::size_t>(hit.index)];
      // An effect button's text is the effect's own type id, and a missing effect gives 0.
      const TimedObject* e = container_.Effects(b.video).At(b.index);
      return e ? e->Type() : 0;
    }
    // Only the empty root page has a hint for the lane area.
    case PageArea::kArrangement: return root && container_.SubClipCount() == 0 ? kTextWhereToRightClick : 0;
    case PageArea::kBackToParent: return kCmdBack;
    default: return 0;
  }
}

StringId ArrangementPage::AreaName(Point p) const {
  const PageHit hit = HitTest(p);
  switch (hit.area) {
    case PageArea::kStripBody:
    case PageArea::kStripStart:
    case PageArea::kStripEnd:
      // The strip of the current clip gets its own help topic.
      return layout_.strips[static_cast<std::size_t>(hit.index)].clip == container_.CurrentClip()
                 ? kTextCurrentClip
                 : kTextClipArrangementRectangle;
    case PageArea::kStripInfo: return kCmdClipInfo;
    case PageArea::kStripAudioMute: return kCmdMuteAudio;
    case PageArea::kStripVideoMute: return kCmdMuteVideo;
    // Anything else opens the help on the arrangement window as a whole.
    default: return kTopicArrangementWindow;
  }
}

PageFrame* ArrangementPage::Frame() const {
  // The frame is always taken from the root clip, whichever container this page shows.
  return container_.RootClip()->Frame();
}

// ---------------------------------------------------------------------------------------------------------
// Input

int ArrangementPage::Input(HostWindow* window, std::uint32_t message, int x, int y, WParam keys) {
  // The page lays itself out on its first input, from the window's client size, when no layout
  // exists yet.
  if (layout_.width == 0 && window) {
    const Rect client = window->ClientRect();
    LayOut(client.Width(), client.Height());
  }
  const Point p = ToLayout(x, y);
  switch (message) {
    case WM_MOUSEMOVE:
      // While a part is captured, moves drag it; otherwise they only update the help, tooltip and
      // cursor.
      if (captured_ != PageArea::kNone) return MouseMove(window, p, keys);
      return Hover(window, p);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return MouseDown(window, message, p, keys);
    case WM_LBUTTONUP:
    // A release with nothing captured does nothing.
    case WM_RBUTTONUP: return captured_ != PageArea::kNone ? MouseUp(window, p) : 0;
    // Keys act on release. The point is passed on because F1 and F9 depend on what lies under the
    // mouse.
    case WM_KEYUP: return Key(window, keys, p);
    default: return 0;
  }
}

int ArrangementPage::Hover(HostWindow* window, Point p) {
  PageFrame* frame = Frame();
  const StringId text = HoverText(p);
  int flags = 0;
  // The help topic changes only over areas that have a text, so moving over blank space keeps the
  // last topic.
  if (frame && text != 0 && frame->HelpTopic() != text) {
    frame->SetHelpTopic(text);
    flags |= kResultRedraw;
  }
  const PageHit hit = HitTest(p);
  CursorShape cursor = CursorShape::kArrow;
  StringId tip = 0;
  Rect tip_rect;
  switch (hit.area) {
    case PageArea::kMakeEnd:
      tip = kTextDragEndTime;
      tip_rect = layout_.make_end;
      cursor = CursorShape::kHorizontalResize;
      break;
    case PageArea::kMakeStart:
      tip = kTextDragStartTime;
      tip_rect = layout_.make_start;
      cursor = CursorShape::kHorizontalResize;
      break;
    case PageArea::kMakeBody:
      tip = kTextDragToMove;
      tip_rect = layout_.make_strip;
      cursor = CursorShape::kFourWay;
      break;
    case PageArea::kArrangement:
      tip = kTextRightClickHere;
      tip_rect = Rect{p.x, p.y, p.x + 1, p.y + 1};
      break;
    case PageArea::kStripStart:
    case PageArea::kStripEnd: cursor = CursorShape::kHorizontalResize; break;
    case PageArea::kStripBody: cursor = CursorShape::kFourWay; break;
    case PageArea::kWebLink:
    case PageArea::kUpgrade:
    case PageArea::kBackToParent: cursor = CursorShape::kHand; break;
    default: break;
  }
  // The cursor is set on every move, so it goes back to the arrow away from the named areas.
  if (window) window->SetCursor(cursor);
  if (frame) {
    const StringId before = frame->Tip().text;
    // A tip is shown only for the make strip parts and the lane area; anywhere else, a tip already
    // shown is taken down.
    if (tip != 0) {
      frame->ShowTooltip(window, tip, ToClient(tip_rect));
    } else if (before != 0) {
      frame->ShowTooltip(window, 0, Rect{});
    }
    // A redraw is asked for only when the tip's text changed.
    if (frame->Tip().text != before) flags |= kResultRedraw;
  }
  return flags;
}

std::int32_t ArrangementPage::DragDistance(int x) const {
  const int width = layout_.arrangement.Width();
  if (width <= 0) return 0;
  // Pixels moved since the press are scaled to time at the current view: 40 pixels on an 800 pixel
  // area showing 10000 gives 500. The sign follows the drag.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x - drag_x_) * ViewSpan() / width);
}

int ArrangementPage::MoveTimeTo(std::int32_t t) {
  // MoveRootTime is given the difference from the current time, not the target time itself.
  return container_.MoveRootTime(TimeSum(t, 0, container_.CurrentTime()));
}

int ArrangementPage::MouseDown(HostWindow* window, std::uint32_t message, Point p, WParam keys) {
  const PageHit hit = HitTest(p);
  const bool left = message != WM_RBUTTONDOWN;
  const bool shift = (keys & MK_SHIFT) != 0;
  ClipRecord& r = container_.Record();
  // drag_x_ is recorded on every press, and MouseMove and MouseUp measure from it.
  drag_x_ = p.x;
  // Capturing routes later moves and the release to MouseMove and MouseUp. It returns 0, so the
  // press alone asks for no redraw.
  auto capture = [this, window](PageArea part) {
    captured_ = part;
    if (window) window->SetCapture();
    return 0;
  };
  switch (hit.area) {
    case PageArea::kSlider:
      if (shift) return left ? ZoomIn() : ZoomOut();
      if (!left) return 0;
      // saved_ holds the values a drag starts from, and their meaning depends on the captured
      // part; for the slider it is the view start.
      saved_[0] = ViewStart();
      return capture(PageArea::kSlider);
    case PageArea::kScroller: {
      if (shift) return left ? BiggerLanes() : SmallerLanes();
      // Without Shift the scroller pages through lanes that do not fit: its upper half one lane up, its
      // lower half one lane down.
      if (!left) return 0;
      // Each half of the scroller steps the first lane by one, kept between 0 and the last lane. A
      // click in the upper half at lane 0 changes nothing and returns 0.
      const bool up = p.y < (layout_.scroller.top + layout_.scroller.bottom) / 2;
      const int first = std::clamp(first_lane_ + (up ? -1 : 1), 0, std::max(0, container_.LaneCount() - 1));
      if (first == first_lane_) return 0;
      first_lane_ = first;
      return kResultRedraw;
    }
    case PageArea::kMakeEnd:
      if (!left) return 0;
      saved_[1] = r.make_end;
      return capture(PageArea::kMakeEnd);
    case PageArea::kMakeStart:
      if (!left) return 0;
      saved_[0] = r.make_start;
      return capture(PageArea::kMakeStart);
    case PageArea::kMakeBody:
      if (!left) return 0;
      // Saves start, end and length, so the move keeps the length.
      saved_ = {r.make_start, r.make_end, TimeSum(r.make_end, 0, r.make_start)};
      return capture(PageArea::kMakeBody);
    case PageArea::kTopRuler:
    case PageArea::kBottomRuler:
      if (!left || container_.GetLength() <= 0) return 0;
      // The press itself moves the time at once, by handing the same point to MouseMove.
      capture(hit.area);
      return MouseMove(window, p, keys);
    case PageArea::kLocator: return MoveTimeTo(r.locators[hit.index]);
    case PageArea::kStripInfo:
    case PageArea::kStripAudioMute:
    case PageArea::kStripVideoMute: {
      Clip& clip = *layout_.strips[static_cast<std::size_t>(hit.index)].clip;
      if (hit.area == PageArea::kStripInfo) {
        ShowClipInfo(clip);
        return kResultChanged;
      }
      const bool video = hit.area == PageArea::kStripVideoMute;
      // A mute button does nothing on a clip without that kind of content.
      if (video ? !clip.HasPicture() : !clip.HasSound()) return 0;
      clip.ToggleMute(video);
      return kResultChanged | kResultInvalidate;
    }
    case PageArea::kStripEnd:
    case PageArea::kStripStart:
    case PageArea::kStripBody: {
      Clip& clip = *layout_.strips[static_cast<std::size_t>(hit.index)].clip;
      // The click selects first, passing the modifier keys, so the menu and the drag act on the
      // updated selection.
      container_.SelectClip(&clip, keys);
      if (!left) return StripMenu(clip) | kResultRedraw;
      if (message == WM_LBUTTONDBLCLK && hit.area == PageArea::kStripBody) {
        // A double click opens the clip's own page.
        ClipPage* page = PageOf(*container_.RootClip());
        // Without a clip page, the double click only redraws.
        return page ? page->Open(&clip) : kResultRedraw;
      }
      dragged_ = &clip;
      // Saves start, length and offset of the dragged clip; each strip part reads one or two of
      // them.
      saved_ = {clip.GetStart(), clip.GetLength(), clip.Offset()};
      capture(hit.area);
      return kResultRedraw;
    }
    case PageArea::kArrangement:
      if (!left) return ArrangementMenu();
      return 0;
    case PageArea::kEnvelope: {
      // A left drag on the envelope is read only on release, and a right click shows the envelope
      // menu.
      if (left) return capture(PageArea::kEnvelope);
      ClipPage* page = PageOf(container_);
      return page ? page->EnvelopeMenu() : 0;
    }
    case PageArea::kStartTimeField:
    case PageArea::kSizeField:
    case PageArea::kOffsetField:
    case PageArea::kTimeField: return ClickField(hit.area);
    case PageArea::kAudioEffects:
    case PageArea::kVideoEffects: {
      int flags = 0;
      container_.OnCommand(window, hit.area == PageArea::kVideoEffects ? kCmdAddVideoEffect : kCmdAddAudioEffect,
                           &flags);
      return flags;
    }
    case PageArea::kEffectButton: {
      const EffectButton& b = layout_.effect_buttons[static_cast<std::size_t>(hit.index)];
      container_.SelectEffect(b.video, b.index);
      return kResultRedraw | kResultPageChanged;
    }
    case PageArea::kWebLink: ShowMakerAddress(kMakerAddress); return 0;
    case PageArea::kUpgrade: return RunUpdateCheck(window);
    case PageArea::kBackToParent: {
      ClipPage* page = PageOf(*container_.RootClip());
      // The back button opens the parent only when it is a Clip and a clip page exists.
      auto* parent = dynamic_cast<Clip*>(container_.Parent());
      return page && parent ? page->Open(parent) : 0;
    }
    default: return 0;
  }
}

int ArrangementPage::MouseMove(HostWindow*, Point p, WParam) {
  ClipRecord& r = container_.Record();
  const TimeGrid& grid = container_.Grid();
  const std::int32_t d = DragDistance(p.x);
  const std::int32_t end = LastTime();
  switch (captured_) {
    case PageArea::kMakeBody: {
      const std::int32_t length = saved_[2];
      const std::int32_t latest = std::max(FirstTime(), TimeSum(end, 0, length));
      // The start is snapped to the grid and kept so the whole strip stays in the container. With
      // offset 0, end 10000 and length 2000, starts stay within 0 … 8000.
      const std::int32_t start = std::clamp(grid.Snap(TimeSum(saved_[0], d)), FirstTime(), latest);
      r.make_start = start;
      r.make_end = TimeSum(start, length);
      // The automatic make range is turned off here too, so it does not move the strip back.
      container_.SetAutoAdjust(false);
      return kResultChanged;
    }
    case PageArea::kMakeStart: {
      // The start stays at least kMinMakeLength before the end, or at FirstTime when the end is
      // closer to it than that.
      const std::int32_t latest = std::max(FirstTime(), TimeSum(r.make_end, 0, kMinMakeLength));
      r.make_start = std::clamp(grid.Snap(TimeSum(saved_[0], d)), FirstTime(), latest);
      // Left on, the automatic make range would put the start back when the drag ends.
      container_.SetAutoAdjust(false);
      return kResultChanged;
    }
    case PageArea::kMakeEnd:
      // The end has only a lower bound: kMinMakeLength after the start.
      r.make_end = std::max(grid.Snap(TimeSum(saved_[1], d)), TimeSum(r.make_start, kMinMakeLength));
      container_.SetAutoAdjust(false);
      return kResultChanged;
    case PageArea::kTopRuler:
    case PageArea::kBottomRuler: {
      // The rulers span the lanes' width, so their times are the lanes' times.
      const Rect& ruler = captured_ == PageArea::kTopRuler ? layout_.top_ruler : layout_.bottom_ruler;
      // The point is clamped to the ruler, so dragging past its ends stops at the view's edges.
      MoveTimeTo(grid.Snap(TimeOfX(std::clamp(p.x, ruler.left, ruler.right))));
      return kResultRedraw;
    }
    case PageArea::kSlider: {
      // Without Shift the slider moves the visible part over the whole length.
      const int width = layout_.slider.Width();
      if (width <= 0) return 0;
      // The slider stands for the whole length: dragging 100 pixels on a 500 pixel slider over a
      // length of 20000 moves the view by 4000. StoreView then clamps the start.
      const std::int64_t moved = static_cast<std::int64_t>(p.x - drag_x_) * container_.GetLength() / width;
      StoreView(static_cast<std::int32_t>(std::clamp<std::int64_t>(saved_[0] + moved, INT32_MIN, INT32_MAX)),
                ViewSpan());
      return kResultRedraw;
    }
    case PageArea::kStripEnd:
      if (!dragged_) return 0;
      // The length follows the drag from the saved length, snapped and never negative. The clip is
      // then given the container's current time again.
      dragged_->SetLength(std::max(0, grid.Snap(TimeSum(saved_[1], d))));
      dragged_->SetCurrentTime(container_.CurrentTime());
      return kResultChanged;
    case PageArea::kStripBody:
      if (!dragged_) return 0;
      // The start follows the drag from the saved start and never goes below 0.
      dragged_->SetStart(std::max(0, grid.Snap(TimeSum(saved_[0], d))));
      dragged_->SetCurrentTime(container_.CurrentTime());
      return kResultChanged;
    case PageArea::kStripStart: {
      if (!dragged_) return 0;
      // The start moves with the offset and the end stays; the offset never goes below 0 and the clip keeps
      // at least kMinDraggedLength.
      const std::int64_t lowest = -static_cast<std::int64_t>(saved_[2]);
      const std::int64_t highest = static_cast<std::int64_t>(saved_[1]) - kMinDraggedLength;
      // Example: with offset 200 and length 1000, a drag of −500 is held at −200, so the offset
      // ends at 0. A large positive drag stops kMinDraggedLength short of the end.
      const std::int64_t moved = std::clamp<std::int64_t>(d, lowest, std::max(lowest, highest));
      // The offset setter moves the start by the change of offset and takes it off the length.
      dragged_->SetOffset(TimeSum(saved_[2], static_cast<std::int32_t>(moved)));
      dragged_->SetCurrentTime(container_.CurrentTime());
      return kResultChanged;
    }
    default: return 0;
  }
}

int ArrangementPage::MouseUp(HostWindow* window, Point p) {
  const PageArea part = captured_;
  // The capture is cleared before acting, so later moves no longer drag.
  captured_ = PageArea::kNone;
  dragged_ = nullptr;
  if (window) window->ReleaseCapture();
  switch (part) {
    case PageArea::kEnvelope: {
      // A drag along the envelope strip stands for a release time and offers the releases.
      ClipPage* page = PageOf(container_);
      const int dx = p.x - drag_x_;
      // A release without horizontal movement offers no releases.
      if (!page || dx == 0) return kResultRelease;
      return page->EnvelopeDragMenu(dx, layout_.envelope.Width()) | kResultRedraw | kResultRelease;
    }
    case PageArea::kMakeBody:
    case PageArea::kMakeStart:
    // After a make strip drag, the container is fitted to its contents.
    case PageArea::kMakeEnd: container_.FitToContents(); return kResultRedraw | kResultRelease;
    case PageArea::kStripEnd:
    case PageArea::kStripBody:
    // Apply runs once here for the whole strip drag; MouseMove never calls it.
    case PageArea::kStripStart: container_.Apply(); return kResultRedraw | kResultRelease;
    default: return kResultRedraw | kResultRelease;
  }
}

int ArrangementPage::ClickField(PageArea area) {
  Clip* current = container_.CurrentClip();
  if (area == PageArea::kOffsetField) {
    ClipPage* page = current ? PageOf(*current) : nullptr;
    // The offset field opens the current clip's offset menu, and shows nothing when there is no
    // current clip.
    return page ? page->OffsetMenu() : 0;
  }
  if (area == PageArea::kTimeField) {
    // The time is asked for within the container's span.
    const auto t = AppDialogs().AskNumber(Text(kTextGlobalTime), Text(kTextGlobalTime), container_.CurrentTime(),
                                          FirstTime(), LastTime());
    return t ? MoveTimeTo(static_cast<std::int32_t>(*t)) : 0;
  }
  if (!current) return 0;
  const bool start = area == PageArea::kStartTimeField;
  const StringId title = start ? kTextStartTime : kTextSizeField;
  // Start and size accept any value from 0 up to the int32 maximum.
  const auto v = AppDialogs().AskNumber(Text(title), Text(title), start ? current->GetStart() : current->GetLength(), 0,
                                        2147483647.0);
  if (!v) return 0;
  const auto value = static_cast<std::int32_t>(*v);
  if (start) {
    current->SetStart(value);
  } else {
    current->SetLength(value);
  }
  // The clip gets the container's time again and the container applies the change, as after a
  // drag.
  current->SetCurrentTime(container_.CurrentTime());
  container_.Apply();
  return kResultChanged | kResultInvalidate;
}

int ArrangementPage::ViewItemOnly(Clip& clip) {
  // The view covers the clip, at least kMinViewSpan long, with its lane on top and lanes as tall
  // as the area, within the lane limits.
  StoreView(clip.GetStart(), std::max(clip.GetLength(), kMinViewSpan));
  first_lane_ = std::max(0, clip.Record().track);
  lane_height_ = std::clamp(layout_.arrangement.Height(), kMinLaneHeight, kMaxLaneHeight);
  return kResultRedraw;
}

int ArrangementPage::StripMenu(Clip& clip) {
  Clip& root = *container_.RootClip();
  std::vector<MenuItem> clip_menu;
  // Play is offered only with a window, playable media and no worker busy on the root.
  const bool idle = root.BusyBits().load() == 0;
  if (root.Window() && HasPlayableMedia(clip) && idle) AddEntry(clip_menu, kCmdPlay);
  if (root.Window() && Clip::OffersAudioMaster(clip)) AddEntry(clip_menu, kCmdMakeAudioMaster);
  for (StringId lane : {kCmdLaneTop, kCmdLaneUp, kCmdLaneDown, kCmdLaneBottom}) {
    if (container_.OffersLaneMove(clip, lane)) AddEntry(clip_menu, lane);
  }
  // Empty items split the clip menu into groups.
  clip_menu.emplace_back();
  AddEntry(clip_menu, kCmdDuplicate);
  AddEntry(clip_menu, kCmdSplitAtCurrentTime);
  clip_menu.emplace_back();
  AddEntry(clip_menu, kCmdDeleteClip);

  std::vector<MenuItem> view_menu;
  AddEntry(view_menu, kCmdViewItemOnly);
  AddEntry(view_menu, kCmdFullView);

  std::vector<MenuItem> menu{MenuItem{kMenuFile, Text(kMenuFile), FileMenu()},
                             MenuItem{kMenuClip, Text(kMenuClip), std::move(clip_menu)},
                             MenuItem{kMenuView, Text(kMenuView), std::move(view_menu)}};
  std::vector<MenuItem> parameters;
  for (StringId id : SubClipMenuCommands(container_, clip)) AddEntry(parameters, id);
  // A clip whose envelope has a shape gets a point where the time stands, to shape it further from there.
  if (clip.Envelope().KeyCount() > 0) AddEntry(parameters, kCmdAddPoint);
  if (!parameters.empty()) menu.emplace_back(kMenuParameters, Text(kMenuParameters), std::move(parameters));

  const StringId chosen = Choose(std::move(menu));
  switch (chosen) {
    case 0: return 0;
    case kCmdPlay: StartPreviewPlayback(root, &clip); return kResultRedraw;
    case kCmdMakeAudioMaster: container_.SetAudioMaster(&clip); return kResultChanged;
    case kCmdLaneTop:
    case kCmdLaneUp:
    case kCmdLaneDown:
    case kCmdLaneBottom: return container_.MoveToLane(clip, chosen) | kResultRedraw;
    case kCmdDuplicate: return container_.DuplicateClip(clip) | kResultChanged | kResultInvalidate;
    case kCmdSplitAtCurrentTime: return container_.SplitAtCurrentTime(clip) | kResultChanged | kResultInvalidate;
    // Deletion acts on the selection, which the click that opened this menu had just updated.
    case kCmdDeleteClip: return container_.DeleteSelection() | kResultInvalidate;
    case kCmdViewItemOnly: return ViewItemOnly(clip);
    case kCmdAddPoint: {
      Variable& envelope = clip.Envelope();
      const std::int32_t t = clip.CurrentTime();
      // The new key takes the envelope's present value at that time, so the shape stays the same
      // until the point is moved.
      envelope.SetKey(t, envelope.ValueAt(t));
      return kResultRedraw;
    }
    case kCmdFullView:
      // Lanes are fitted first, then the view spans the whole length; a redraw is asked for either
      // way.
      FitLanes();
      FullView();
      return kResultRedraw;
    case kCmdFromClipStrip:
    case kCmdToClipStrip:
    case kCmdResetEnvelope: {
      if (!RunSubClipCommand(container_, clip, chosen)) return 0;
      return chosen == kCmdToClipStrip ? kResultRedraw : kResultChanged | kResultInvalidate;
    }
    default: {
      // The project commands of the "File" submenu.
      int flags = 0;
      // Every other id comes from the File submenu and goes to the root.
      root.OnCommand(root.Window(), chosen, &flags);
      return flags;
    }
  }
}

int ArrangementPage::ArrangementMenu() {
  std::vector<MenuItem> menu{MenuItem{kMenuFile, Text(kMenuFile), FileMenu()}};
  AddEntry(menu, kCmdImportVideoClip);
  AddEntry(menu, kCmdNewMediaClip);
  const StringId chosen = Choose(std::move(menu));
  if (chosen == 0) return 0;
  int flags = 0;
  // Import and new media clips go into this container, and the File commands go to the root.
  Clip& target = chosen == kCmdImportVideoClip || chosen == kCmdNewMediaClip ? container_ : *container_.RootClip();
  target.OnCommand(target.Window(), chosen, &flags);
  return flags;
}

int ArrangementPage::Key(HostWindow* window, WParam key, Point p) {
  Clip& root = *container_.RootClip();
  const ClipRecord& r = container_.Record();
  Clip* current = container_.CurrentClip();
  if (key == VK_ESCAPE) {
    keyboard_direction_ = 0;
    // Escape also clears the keyboard direction, and stops a worker only when one is busy.
    return root.BusyBits().load() != 0 ? StopWorkerCommand(root) : 0;
  }
  if (key == VK_LEFT || key == VK_RIGHT) {
    // The grid step is at least 1, so the divisions below are defined.
    const std::int64_t step = std::max<std::int32_t>(container_.Grid().StepLength(), 1);
    // With step 100, Left takes t 250 to 200 and t 200 to 100, and Right takes both to 300. The
    // result is then clamped to the container.
    const std::int64_t t = container_.CurrentTime();
    // The grid point strictly before or after the time, never outside the container.
    std::int64_t to = key == VK_LEFT ? (t - 1 >= 0 ? (t - 1) / step : -((-(t - 1) + step - 1) / step)) * step
                                     : (t >= 0 ? t / step + 1 : -((-t) / step) + 1) * step;
    to = std::clamp<std::int64_t>(to, FirstTime(), LastTime());
    return MoveTimeTo(static_cast<std::int32_t>(to));
  }
  if (key == VK_SNAPSHOT) return RunPictureCommand(root, kCmdCopyComposite) | kResultRedraw;
  if (key == VK_0) return MoveTimeTo(current ? current->GetStart() : FirstTime());
  // Keys 1 … 8 jump to locators 0 … 7. Keys 0 and 9 jump to the current clip's start and end, or
  // to the container's when no clip is current.
  if (key >= VK_0 + 1 && key <= VK_0 + 8) return MoveTimeTo(r.locators[key - VK_0 - 1]);
  if (key == VK_0 + 9) return MoveTimeTo(current ? TimeSum(current->GetStart(), current->GetLength()) : LastTime());
  if (key == VK_F1) {
    // F1 shows help on the area under the mouse.
    container_.ShowHelp(AreaName(p));
    return kResultRedraw;
  }
  if (key >= VK_NUMPAD0 + 1 && key <= VK_NUMPAD0 + 9) {
    // Number pad 5 maps to 0, which clears the direction.
    keyboard_direction_ = kPadDirections[key - VK_NUMPAD0 - 1];
    return kResultRedraw;
  }
  if (key == VK_F9) {
    // F9 picks the direction from the part under the mouse: starts go left, ends go right, and
    // bodies go both ways.
    switch (HitTest(p).area) {
      case PageArea::kStripStart:
      case PageArea::kMakeStart: keyboard_direction_ = kDirectionLeft; break;
      case PageArea::kStripEnd:
      case PageArea::kMakeEnd: keyboard_direction_ = kDirectionRight; break;
      case PageArea::kStripBody:
      case PageArea::kMakeBody: keyboard_direction_ = kDirectionLeft | kDirectionRight; break;
      default: keyboard_direction_ = 0; break;
    }
    return kResultRedraw;
  }
  (void)window;
  return 0;
}

}  // namespace corvex
