// ArrangementPage: the time line of a container on the window's page: rulers, one strip per sub-clip on
// its lane, the make strip, locator marks, the value fields, the effect buttons of the container's chains,
// the zoom slider and lane scroller, and the composite view. It lays the page out in layout pixels, hit-tests
// the pointer and carries out the mouse, keyboard and menu rules; ui/arrangement_painter draws it.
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

/// The limits of the visible time span (ms) and of the lane height (layout pixels).
inline constexpr std::int32_t kMinViewSpan = 30;
inline constexpr int kMinLaneHeight = 10;
inline constexpr int kMaxLaneHeight = 512;
inline constexpr int kDefaultLaneHeight = 40;
/// A clip whose start handle is dragged keeps at least this much length (ms).
inline constexpr std::int32_t kMinDraggedLength = 100;
/// The closest the make strip's ends come to each other (ms).
inline constexpr std::int32_t kMinMakeLength = 4;

/// Keyboard directions the number pad sets: bits for left, right, up and down.
inline constexpr int kDirectionLeft = 1;
inline constexpr int kDirectionRight = 2;
inline constexpr int kDirectionUp = 16;
inline constexpr int kDirectionDown = 32;

/// What lies under a point of the page.
enum class PageArea {
  kNone,
  kLocator,
  kStartTimeField,
  kSizeField,
  kOffsetField,
  kTimeField,
  kMakeEnd,
  kMakeStart,
  kMakeBody,
  kAudioEffects,
  kVideoEffects,
  kTopRuler,
  kBottomRuler,
  kSlider,
  kScroller,
  kEnvelope,  ///< the envelope strip along the time line
  kEffectButton,
  kStripInfo,
  kStripAudioMute,
  kStripVideoMute,
  kStripEnd,
  kStripStart,
  kStripBody,
  kArrangement,  ///< the lanes outside every strip
  kComposite,
  kWebLink,
  kUpgrade,  ///< the root's page only: runs the update check
  kBackToParent,
};

/// The hit areas of one sub-clip's strip.
struct StripAreas {
  Clip* clip = nullptr;
  Rect body;
  Rect start_handle;
  Rect end_handle;
  Rect info;        ///< empty when the page shows no information row
  Rect audio_mute;  ///< empty when the page shows no information row
  Rect video_mute;
};

/// One of the buttons that stand for an effect of the container's chains.
struct EffectButton {
  Rect rect;
  bool video = false;
  int index = 0;
};

/// What a hit test found: the area and, for locators, strips and effect buttons, which one.
struct PageHit {
  PageArea area = PageArea::kNone;
  int index = -1;
};

/// Every area of the page in layout pixels, as the last layout pass placed them.
struct PageLayout {
  int width = 0;   ///< layout width: the client width, at most kLayoutMaxWidth
  int height = 0;  ///< layout height: the client height, at most kLayoutMaxHeight
  Rect composite;
  Rect help;  ///< where the help viewer is shown
  Rect time_field;
  Rect start_field;
  Rect size_field;
  Rect offset_field;
  Rect audio_effects;
  Rect video_effects;
  Rect web_link;  ///< the root's page only
  Rect upgrade;   ///< the root's page only, just left of the web link
  Rect back;      ///< a sub-arrangement's page only
  Rect top_ruler;
  Rect arrangement;
  Rect envelope;  ///< the envelope strip, between the lanes and the bottom ruler
  Rect bottom_ruler;
  Rect make_strip;
  Rect make_start;
  Rect make_end;
  Rect slider;
  Rect scroller;
  std::array<Rect, 8> locators{};  ///< empty where a locator is hidden or out of view
  std::vector<EffectButton> effect_buttons;
  std::vector<StripAreas> strips;  ///< in sub-clip order
};

/// The arrangement shown on the page of one container.
class ArrangementPage {
 public:
  explicit ArrangementPage(Clip& container) : container_(container) {}

  Clip& Container() const { return container_; }

  // The view: each returns 0x80 when the view changed and 0 when it was at its limit already.
  int ZoomIn();
  int ZoomOut();
  int FullView();
  int BiggerLanes();
  int SmallerLanes();
  int FitLanes();
  /// The visible span (ms), kept between 30 and the container's length.
  std::int32_t ViewSpan() const;
  /// The first visible time, kept so that the span stays inside the container.
  std::int32_t ViewStart() const;
  int LaneHeight() const { return lane_height_; }
  void SetLaneHeight(int h) { lane_height_ = h; }
  int FirstLane() const { return first_lane_; }
  int KeyboardDirection() const { return keyboard_direction_; }
  PageArea CapturedPart() const { return captured_; }

  /// Sets the layout size from the client size and places every area.
  void LayOut(int client_width, int client_height);
  const PageLayout& Layout() const { return layout_; }
  const PageScale& Scale() const { return scale_; }
  /// A client position in layout pixels.
  Point ToLayout(int x, int y) const { return scale_.ToLayout(x, y); }
  /// A layout rectangle in client pixels.
  Rect ToClient(const Rect& r) const { return scale_.ToClient(r); }
  int ClientWidth() const { return scale_.client_width; }
  int ClientHeight() const { return scale_.client_height; }

  /// The area under a layout position, tested in the page's fixed order.
  PageHit HitTest(Point p) const;
  /// The text the status line shows for the pointer at a layout position; 0 where no area names itself.
  StringId HoverText(Point p) const;
  /// The name F1 shows for the pointer at a layout position.
  StringId AreaName(Point p) const;

  /// A mouse or key message with the pointer in client pixels; returns result flags.
  int Input(HostWindow* window, std::uint32_t message, int x, int y, WParam keys);

  /// The x of a container time in layout pixels, and back.
  int XOfTime(std::int32_t t) const;
  std::int32_t TimeOfX(int x) const;

 private:
  int MouseDown(HostWindow* window, std::uint32_t message, Point p, WParam keys);
  int MouseMove(HostWindow* window, Point p, WParam keys);
  int MouseUp(HostWindow* window, Point p);
  int Hover(HostWindow* window, Point p);
  int Key(HostWindow* window, WParam key, Point p);
  int ClickField(PageArea area);
  int StripMenu(Clip& clip);
  int ArrangementMenu();
  int ViewItemOnly(Clip& clip);
  int MoveTimeTo(std::int32_t t);
  /// The drag distance in ms for a pointer at layout x.
  std::int32_t DragDistance(int x) const;
  void StoreView(std::int32_t start, std::int32_t span);
  std::int32_t FirstTime() const;
  std::int32_t LastTime() const;
  void PlaceStrips();
  PageFrame* Frame() const;

  Clip& container_;
  PageLayout layout_;
  PageScale scale_;
  int lane_height_ = kDefaultLaneHeight;
  int first_lane_ = 0;
  int keyboard_direction_ = 0;
  PageArea captured_ = PageArea::kNone;
  Clip* dragged_ = nullptr;
  int drag_x_ = 0;
  std::array<std::int32_t, 3> saved_{};
};

}  // namespace corvex
