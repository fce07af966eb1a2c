// The time line of an arrangement: its view limits, the client mapping, hit tests and hover texts, the
// drags of clips and of the make strip, the strip's context menu, the keyboard and the drawing.
#include "ui/arrangement_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "app/result_flags.h"
#include "model/clip.h"
#include "platform/messages.h"
#include "platform/page_painter.h"
#include "platform/page_surface.h"
#include "tests/support/fake_window.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/arrangement_painter.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

using test::PlainClip;

// Tests compare against both bits at once, so a button-up that also reported another flag, such as
// kResultChanged, would not match.
constexpr int kClick = kResultRedraw | kResultRelease;  // what a button-up after a drag returns

// Integer midpoint rounded down; for a rectangle from 10 to 15 it gives 12, which lies inside the
// area, so hit tests land on it.
Point Centre(const Rect& r) {
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Each test gets a fresh TestEnv, a 1024 × 768 fake window and an empty detached root. Members are
// destroyed in reverse order, so the page goes before the root it shows and the environment goes
// last.
class ArrangementPageTest : public ::testing::Test {
 protected:
  ArrangementPageTest() {
    // Clip pages are registered before any clip exists, so PageOf finds a page for the root and
    // for sub-arrangements.
    RegisterClipPages();
    root_ = Clip::MakeDetachedRoot();
  }
  /// Adds a plain clip and returns it.
  Clip& Add(const std::string& name, std::int32_t start, std::int32_t length, int lane) {
    root_->AddSubClip(PlainClip(name, start, length, lane));
    // AddSubClip takes ownership; the clip just added is reached as the last sub-clip.
    return *root_->SubClip(root_->SubClipCount() - 1);
  }
  ArrangementPage& Page() {
    // The page is made on first use and laid out again on every call, so clips added since the
    // last call get their strips.
    if (!page_) page_ = std::make_unique<ArrangementPage>(*root_);
    page_->LayOut(1024, 768);
    return *page_;
  }
  // Goes straight to page_, so Page() must have been called first.
  int Send(std::uint32_t message, Point p, WParam keys = 0) { return page_->Input(&window_, message, p.x, p.y, keys); }
  const StripAreas& Strip(int i) const { return page_->Layout().strips[static_cast<std::size_t>(i)]; }
  /// A layout x `ms` milliseconds right of `x` at the page's scale (exact when the scale divides).
  int Right(int x, std::int32_t ms) const {
    // The product is taken in 64 bits. With an area 1,000 pixels wide and a 10,000 ms span, 1,234
    // ms becomes 123 pixels, which stands for only 1,230 ms.
    return x +
           static_cast<int>(static_cast<std::int64_t>(ms) * page_->Layout().arrangement.Width() / page_->ViewSpan());
  }
  void SnapTo(StringId quantize) {
    // The whole settings are read, changed and set back, so the other grid fields keep their
    // values.
    GridSettings g = root_->Grid().Settings();
    g.quantize = quantize;
    root_->Grid().SetSettings(g);
  }

  test::TestEnv env_;
  test::FakeWindow window_{1024, 768};
  std::unique_ptr<Clip> root_;
  std::unique_ptr<ArrangementPage> page_;
};

// ZoomIn halves the span and ZoomOut doubles it, held between 30 ms and the 10,000 ms length. For
// example, 50 halves to 25 and is raised to 30, while 6,000 doubles to 12,000 and is cut to
// 10,000. A call that changes nothing returns 0.
TEST_F(ArrangementPageTest, TimeZoomStaysBetween30MsAndTheLength) {
  Add("a", 0, 10000, 0);
  ArrangementPage& page = Page();
  struct Case {
    const char* what;
    std::int32_t span;
    bool zoom_in;
    int result;
    std::int32_t after;
  } cases[] = {
      {"in from 50 ms", 50, true, kResultRedraw, 30},        {"in at 30 ms", 30, true, 0, 30},
      {"in from 8,000 ms", 8000, true, kResultRedraw, 4000}, {"out from 6,000 ms", 6000, false, kResultRedraw, 10000},
      {"out at the length", 10000, false, 0, 10000},         {"out from 31 ms", 31, false, kResultRedraw, 62},
  };
  // Each case sets the stored span first, so the cases do not depend on one another; the record is
  // checked as well because the page keeps its span there.
  for (const Case& c : cases) {
    root_->Record().view_span = c.span;
    EXPECT_EQ(c.zoom_in ? page.ZoomIn() : page.ZoomOut(), c.result) << c.what;
    EXPECT_EQ(page.ViewSpan(), c.after) << c.what;
    EXPECT_EQ(root_->Record().view_span, c.after) << c.what;
  }
  root_->Record().view_span = 500;
  // FullView shows the whole length from time 0, whatever span was set before.
  EXPECT_EQ(page.FullView(), kResultRedraw);
  EXPECT_EQ(page.ViewSpan(), 10000);
  EXPECT_EQ(page.ViewStart(), 0);
}

TEST_F(ArrangementPageTest, LaneHeightStaysBetween10And512) {
  ArrangementPage& page = Page();
  struct Case {
    const char* what;
    int height;
    bool bigger;
    int result;
    int after;
  } cases[] = {
      {"bigger from 400", 400, true, kResultRedraw, 512},
      {"bigger at 512", 512, true, 0, 512},
      {"bigger from 40", 40, true, kResultRedraw, 80},
      {"smaller from 15", 15, false, kResultRedraw, 10},
      {"smaller at 10", 10, false, 0, 10},
      {"smaller from 40", 40, false, kResultRedraw, 20},
  };
  // BiggerLanes doubles the height and SmallerLanes halves it, held between 10 and 512: 400 goes
  // to 512, and 15 halves to 7 and is raised to 10. At a limit the call returns 0.
  for (const Case& c : cases) {
    page.SetLaneHeight(c.height);
    EXPECT_EQ(c.bigger ? page.BiggerLanes() : page.SmallerLanes(), c.result) << c.what;
    EXPECT_EQ(page.LaneHeight(), c.after) << c.what;
  }
}

TEST_F(ArrangementPageTest, FittingLanesSharesTheAreaAmongTheLanesAndOneMore) {
  Add("a", 0, 1000, 0);
  Add("b", 0, 1000, 1);
  Add("c", 0, 1000, 2);
  ArrangementPage& page = Page();
  // Three lanes and one spare share the height, so each gets a quarter of it.
  page.FitLanes();
  EXPECT_EQ(page.LaneHeight(), page.Layout().arrangement.Height() / 4);
  // With 203 lanes, a 204th share of the area falls below the minimum, so the height is held at
  // kMinLaneHeight.
  for (int i = 0; i < 200; ++i) Add("x", 0, 1000, i + 3);
  page.LayOut(1024, 768);
  page.FitLanes();
  EXPECT_EQ(page.LaneHeight(), kMinLaneHeight);
}

TEST_F(ArrangementPageTest, ClientPixelsMapToLayoutPixels) {
  ArrangementPage& page = Page();
  // A client larger than 1024 × 768 is scaled down to that size, so 2048 × 1536 halves and client
  // (1000, 500) becomes layout (500, 250). A smaller client maps one to one.
  page.LayOut(2048, 1536);
  EXPECT_EQ(page.Layout().width, 1024);
  EXPECT_EQ(page.Layout().height, 768);
  EXPECT_EQ(page.ToLayout(1000, 500), (Point{500, 250}));
  page.LayOut(800, 600);
  EXPECT_EQ(page.Layout().width, 800);
  EXPECT_EQ(page.ToLayout(1000, 500), (Point{1000, 500}));
  // A shift-click at twice the slider's layout position zooms in a window twice the layout's size.
  Add("a", 0, 10000, 0);
  page.LayOut(2048, 1536);
  const Point slider = Centre(page.Layout().slider);
  EXPECT_EQ(page.Input(&window_, WM_LBUTTONDOWN, 2 * slider.x, 2 * slider.y, MK_SHIFT), kResultRedraw);
  EXPECT_EQ(page.ViewSpan(), 5000);
}

TEST_F(ArrangementPageTest, HoverTextsFollowTheAreasInTheirOrder) {
  Clip& a = Add("a", 1000, 4000, 0);
  Add("b", 3000, 6000, 1);
  root_->SetAutoAdjust(false);
  root_->Record().make_start = 2000;
  root_->Record().make_end = 6000;
  root_->Record().locators[0] = 5000;
  root_->SetCurrentClip(&a);
  ArrangementPage& page = Page();
  const PageLayout& l = page.Layout();
  // Halfway between the tops of the bottom ruler and the make strip, which is ruler with no strip
  // under it.
  const int bottom_y = (l.bottom_ruler.top + l.make_strip.top) / 2;
  struct Case {
    const char* what;
    Point at;
    StringId text;
  } cases[] = {
      {"a locator over the top ruler", Centre(l.locators[0]), kTextLocators},
      {"the top ruler", Point{page.XOfTime(8000), Centre(l.top_ruler).y}, kTextTopRuler},
      {"the start-time field", Centre(l.start_field), kTextStartTime},
      {"the size field", Centre(l.size_field), kTextSizeField},
      {"the clip-offset field", Centre(l.offset_field), kTextClipOffset},
      {"the time field of the root", Centre(l.time_field), kTextGlobalTime},
      {"the make strip's body", Centre(l.make_strip), kTextMakeStrip},
      {"the make strip's start handle", Centre(l.make_start), kTextMakeStrip},
      {"the make strip's end handle", Centre(l.make_end), kTextMakeStrip},
      {"the bottom ruler above the make strip", Point{page.XOfTime(4000), bottom_y}, kTextBottomRuler},
      {"the bottom ruler beside the make strip", Point{page.XOfTime(8000), Centre(l.make_strip).y}, kTextBottomRuler},
      {"the root's audio effects", Centre(l.audio_effects), kTextGlobalAudioEffects},
      {"the root's video effects", Centre(l.video_effects), kTextGlobalVideoEffects},
      {"the slider", Centre(l.slider), kTextArrangementSlider},
      {"the scroller", Centre(l.scroller), kTextArrangementScroller},
      {"a strip", Centre(Strip(0).body), 0},
      {"the lanes outside the strips", Point{page.XOfTime(500), Centre(Strip(0).body).y}, 0},
  };
  // The first area hit gives the text: the locator sits on the top ruler and wins over it, and the
  // make handles lie inside the make strip and share its text. A strip or empty lanes give 0.
  for (const Case& c : cases) EXPECT_EQ(page.HoverText(c.at), c.text) << c.what;
}

TEST_F(ArrangementPageTest, ASubArrangementNamesItsOwnTimeAndEffects) {
  root_->AddSubClip(test::SubArrangement("inner"));
  Clip& inner = *root_->SubClip(0);
  inner.AddSubClip(PlainClip("x", 0, 3000));
  ArrangementPage page(inner);
  page.LayOut(1024, 768);
  const PageLayout& l = page.Layout();
  EXPECT_EQ(page.HoverText(Centre(l.time_field)), kTextClipTime);
  EXPECT_EQ(page.HoverText(Centre(l.audio_effects)), kTextClipAudioEffects);
  EXPECT_EQ(page.HoverText(Centre(l.video_effects)), kTextClipVideoEffects);
  // The lower right corner of the lanes is clear of the only clip and gives no text, unlike an
  // empty root.
  EXPECT_EQ(page.HoverText(Point{l.arrangement.right - 2, l.arrangement.bottom - 2}), 0);
  // The sub-arrangement's layout has a back button and no web link.
  EXPECT_FALSE(l.back.IsEmpty());
  EXPECT_TRUE(l.web_link.IsEmpty());
}

TEST_F(ArrangementPageTest, AnEmptyRootSaysWhereToRightClick) {
  ArrangementPage& page = Page();
  // With no clips at all, the area itself tells where to right-click.
  EXPECT_EQ(page.HoverText(Centre(page.Layout().arrangement)), kTextWhereToRightClick);
}

TEST_F(ArrangementPageTest, CursorsShowWhatADragWouldDo) {
  Add("a", 1000, 4000, 0);
  root_->SetAutoAdjust(false);
  root_->Record().make_start = 1000;
  root_->Record().make_end = 4000;
  ArrangementPage& page = Page();
  const PageLayout& l = page.Layout();
  struct Case {
    const char* what;
    Point at;
    CursorShape cursor;
  } cases[] = {
      {"make end", Centre(l.make_end), CursorShape::kHorizontalResize},
      {"make start", Centre(l.make_start), CursorShape::kHorizontalResize},
      {"make body", Centre(l.make_strip), CursorShape::kFourWay},
      {"strip end", Centre(Strip(0).end_handle), CursorShape::kHorizontalResize},
      {"strip body", Centre(Strip(0).body), CursorShape::kFourWay},
      {"lanes", Point{l.arrangement.right - 3, l.arrangement.bottom - 3}, CursorShape::kArrow},
  };
  for (const Case& c : cases) {
    // The cursor is first set to a shape no case expects, so each case proves the move itself set
    // it.
    window_.cursor = CursorShape::kWait;
    Send(WM_MOUSEMOVE, c.at);
    EXPECT_EQ(window_.cursor, c.cursor) << c.what;
  }
}

TEST_F(ArrangementPageTest, TheSliderZoomsOnlyWithShift) {
  Add("a", 0, 10000, 0);
  ArrangementPage& page = Page();
  const Point slider = Centre(page.Layout().slider);
  const Point scroller = Centre(page.Layout().scroller);
  Send(WM_LBUTTONDOWN, slider);
  Send(WM_LBUTTONUP, slider);
  // A plain click on the slider leaves the span alone.
  EXPECT_EQ(page.ViewSpan(), 10000);
  // Shift with the left button halves the span and Shift with the right button doubles it. On the
  // scroller the same buttons double and halve the lane height, from 40 to 80 and back.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, slider, MK_SHIFT), kResultRedraw);
  EXPECT_EQ(page.ViewSpan(), 5000);
  EXPECT_EQ(Send(WM_RBUTTONDOWN, slider, MK_SHIFT), kResultRedraw);
  EXPECT_EQ(page.ViewSpan(), 10000);
  EXPECT_EQ(Send(WM_LBUTTONDOWN, scroller, MK_SHIFT), kResultRedraw);
  EXPECT_EQ(page.LaneHeight(), 80);
  EXPECT_EQ(Send(WM_RBUTTONDOWN, scroller, MK_SHIFT), kResultRedraw);
  EXPECT_EQ(page.LaneHeight(), 40);
  // Without Shift the scroller moves through the lanes, never above the first or past the last.
  const Rect& bar = page.Layout().scroller;
  const Point upper{scroller.x, bar.top + 2};
  const Point lower{scroller.x, bar.bottom - 2};
  // Already at the first lane, a click near the top moves nothing and returns 0.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, upper), 0);
  EXPECT_EQ(page.FirstLane(), 0);
  Add("b", 0, 1000, 1);
  // Once b adds lane 1, a click near the bottom steps down one lane; a second step would pass the
  // last lane and returns 0.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, lower), kResultRedraw);
  EXPECT_EQ(page.FirstLane(), 1);
  EXPECT_EQ(Send(WM_LBUTTONDOWN, lower), 0);
  EXPECT_EQ(page.LaneHeight(), 40);
  page.LayOut(1024, 768);
  // After a layout, lane 1 is the first lane shown, just under the area's top edge.
  EXPECT_EQ(page.Layout().strips[1].body.top, page.Layout().arrangement.top + 1);
  EXPECT_EQ(Send(WM_LBUTTONDOWN, upper), kResultRedraw);
  EXPECT_EQ(page.FirstLane(), 0);
}

TEST_F(ArrangementPageTest, DraggingAStripMovesItOnTheGrid) {
  Add("a", 1000, 2000, 0);
  Add("b", 0, 10000, 1);
  SnapTo(kQuantizeSec10);
  ArrangementPage& page = Page();
  const Point from = Centre(Strip(0).body);
  // Pressing on the body captures it both in the page and in the window.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, from), kResultRedraw);
  EXPECT_EQ(page.CapturedPart(), PageArea::kStripBody);
  EXPECT_TRUE(window_.captured);
  // The start follows during the move and snaps to the grid: 1,000 + 1,234 = 2,234 lands on 2,200
  // on the 100 ms grid, and the length is kept.
  EXPECT_EQ(Send(WM_MOUSEMOVE, Point{Right(from.x, 1234), from.y}), kResultChanged);
  EXPECT_EQ(root_->SubClip(0)->GetStart(), 2200);
  EXPECT_EQ(root_->SubClip(0)->GetLength(), 2000);
  // The start never goes below 0.
  Send(WM_MOUSEMOVE, Point{Right(from.x, -5000), from.y});
  EXPECT_EQ(root_->SubClip(0)->GetStart(), 0);
  Send(WM_MOUSEMOVE, Point{Right(from.x, 480), from.y});
  // The button-up is sent back at the press point, yet the start stays where the last move left
  // it.
  EXPECT_EQ(Send(WM_LBUTTONUP, from), kClick);
  EXPECT_FALSE(window_.captured);
  EXPECT_EQ(root_->SubClip(0)->GetStart(), 1500);  // 1,480 to the nearest 100 ms
  EXPECT_EQ(page.CapturedPart(), PageArea::kNone);
  // The change is applied: it is no longer pending.
  EXPECT_EQ(root_->SubClip(0)->BackupRecord().start, 1500);
}

TEST_F(ArrangementPageTest, DraggingTheEndHandleSetsTheLength) {
  Add("a", 1000, 2000, 0);
  Add("b", 0, 10000, 1);
  SnapTo(kQuantizeSec10);
  Page();
  const Point from = Centre(Strip(0).end_handle);
  Send(WM_LBUTTONDOWN, from);
  EXPECT_EQ(page_->CapturedPart(), PageArea::kStripEnd);
  // Moving the end handle 1,000 ms to the right makes the length 2,000 + 1,000 = 3,000 and leaves
  // the start alone.
  Send(WM_MOUSEMOVE, Point{Right(from.x, 1000), from.y});
  EXPECT_EQ(root_->SubClip(0)->GetLength(), 3000);
  EXPECT_EQ(root_->SubClip(0)->GetStart(), 1000);
  // Moving it 3,000 ms to the left would make the length -1,000; it stops at 0.
  Send(WM_MOUSEMOVE, Point{Right(from.x, -3000), from.y});
  EXPECT_EQ(root_->SubClip(0)->GetLength(), 0);
  EXPECT_EQ(Send(WM_LBUTTONUP, from), kClick);
}

TEST_F(ArrangementPageTest, DraggingTheStartHandleKeepsTheEndAndAtLeast100Ms) {
  Clip& a = Add("a", 2000, 2000, 0);
  Add("b", 0, 10000, 1);
  a.SetOffset(500);  // the clip now starts at 2,500 and still ends at 4,000
  const std::int32_t start = a.GetStart();
  const std::int32_t length = a.GetLength();
  ArrangementPage& page = Page();
  const Point from = Centre(Strip(0).start_handle);
  Send(WM_LBUTTONDOWN, from);
  EXPECT_EQ(page.CapturedPart(), PageArea::kStripStart);
  struct Case {
    const char* what;
    std::int32_t ms;
  } cases[] = {{"later", 400}, {"earlier", -300}, {"before the source", -2000}, {"past the end", 3000}};
  for (const Case& c : cases) {
    // Right truncates to whole pixels, so the expected move is worked back from the pixel actually
    // reached rather than taken from c.ms.
    const int x = Right(from.x, c.ms);
    Send(WM_MOUSEMOVE, Point{x, from.y});
    const std::int32_t d = static_cast<std::int32_t>(static_cast<std::int64_t>(x - from.x) * page.ViewSpan() /
                                                     page.Layout().arrangement.Width());
    // An earlier start is limited by the 500 ms offset, and a later one by keeping
    // kMinDraggedLength. With start 2,500 and length 1,500, -2,000 becomes -500 and 3,000 becomes
    // 1,500 - kMinDraggedLength.
    const std::int32_t moved = std::clamp(d, -500, length - kMinDraggedLength);
    EXPECT_EQ(a.GetStart(), start + moved) << c.what;
    EXPECT_EQ(a.Offset(), 500 + moved) << c.what;
    // Only the start and the offset move; the end stays at 4,000 in each case.
    EXPECT_EQ(a.GetStart() + a.GetLength(), 4000) << c.what;
    EXPECT_GE(a.GetLength(), kMinDraggedLength) << c.what;
    EXPECT_GE(a.Offset(), 0) << c.what;
  }
  Send(WM_LBUTTONUP, from);
}

TEST_F(ArrangementPageTest, MakeStripDragsStayInsideAndSwitchAutoAdjustOff) {
  Add("a", 0, 10000, 0);
  SnapTo(kQuantizeSec10);
  root_->SetAutoAdjust(false);
  ClipRecord& r = root_->Record();
  r.make_start = 2000;
  r.make_end = 5000;
  ArrangementPage& page = Page();
  struct Case {
    const char* what;
    PageArea part;
    std::int32_t ms;
    std::int32_t start, end;
  } cases[] = {
      {"body later", PageArea::kMakeBody, 1000, 3000, 6000},
      {"body before 0", PageArea::kMakeBody, -9000, 0, 3000},
      {"body past the end", PageArea::kMakeBody, 9000, 7000, 10000},
      {"start earlier", PageArea::kMakeStart, -1500, 500, 5000},
      {"start past the end", PageArea::kMakeStart, 6000, 4996, 5000},
      {"end later", PageArea::kMakeEnd, 2000, 2000, 7000},
      {"end before the start", PageArea::kMakeEnd, -6000, 2000, 2004},
  };
  // Each case starts again from 2,000–5,000 with auto-adjust on and a fresh layout, so the handles
  // sit where that range puts them.
  for (const Case& c : cases) {
    r.make_start = 2000;
    r.make_end = 5000;
    root_->SetAutoAdjust(true);
    page.LayOut(1024, 768);
    const PageLayout& l = page.Layout();
    const Point from = Centre(c.part == PageArea::kMakeBody    ? l.make_strip
                              : c.part == PageArea::kMakeStart ? l.make_start
                                                               : l.make_end);
    Send(WM_LBUTTONDOWN, from);
    ASSERT_EQ(page.CapturedPart(), c.part) << c.what;
    // The body moves both ends by the same amount and is kept inside 0–10,000 at its 3,000 ms
    // width, so -9,000 gives 0–3,000 and +9,000 gives 7,000–10,000. A handle stops 4 ms short of
    // the other end, as 4,996 and 2,004 show.
    EXPECT_EQ(Send(WM_MOUSEMOVE, Point{Right(from.x, c.ms), from.y}), kResultChanged) << c.what;
    EXPECT_EQ(r.make_start, c.start) << c.what;
    EXPECT_EQ(r.make_end, c.end) << c.what;
    // Moving the range by hand turns auto-adjust off, even though the case turned it on.
    EXPECT_FALSE(root_->AutoAdjust()) << c.what;
    EXPECT_EQ(Send(WM_LBUTTONUP, from), kClick) << c.what;
    // The container keeps the range after the drag.
    EXPECT_EQ(r.make_start, c.start) << c.what;
    EXPECT_EQ(r.make_end, c.end) << c.what;
  }
}

TEST_F(ArrangementPageTest, TheRulersSetTheTimeOnTheGrid) {
  Add("a", 0, 10000, 0);
  root_->SetAutoAdjust(false);
  root_->Record().make_start = 0;
  root_->Record().make_end = 10;  // leaves the bottom ruler free
  SnapTo(kQuantizeSecond);
  ArrangementPage& page = Page();
  const Rect& top = page.Layout().top_ruler;
  // On a 1 s grid, a press at 3,400 ms sets the time to 3,000 and a move to 7,600 rounds to 8,000.
  // Past the ruler's right end the time stops at the length, 10,000.
  Send(WM_LBUTTONDOWN, Point{page.XOfTime(3400), Centre(top).y});
  EXPECT_EQ(root_->CurrentTime(), 3000);
  Send(WM_MOUSEMOVE, Point{page.XOfTime(7600), Centre(top).y});
  EXPECT_EQ(root_->CurrentTime(), 8000);
  Send(WM_MOUSEMOVE, Point{top.right + 300, Centre(top).y});
  EXPECT_EQ(root_->CurrentTime(), 10000);
  // The button-up ends the capture wherever it is sent.
  Send(WM_LBUTTONUP, Point{0, 0});
  const Rect& bottom = page.Layout().bottom_ruler;
  // The bottom ruler sets the time the same way, 5,200 snapping to 5,000.
  Send(WM_LBUTTONDOWN, Point{page.XOfTime(5200), Centre(bottom).y});
  EXPECT_EQ(root_->CurrentTime(), 5000);
  Send(WM_LBUTTONUP, Point{0, 0});
}

TEST_F(ArrangementPageTest, AClickSelectsTheStripAndControlAddsIt) {
  Clip& a = Add("a", 0, 1000, 0);
  Clip& b = Add("b", 2000, 1000, 0);
  Page();
  Send(WM_LBUTTONDOWN, Centre(Strip(1).body));
  Send(WM_LBUTTONUP, Centre(Strip(1).body));
  EXPECT_EQ(root_->CurrentClip(), &b);
  EXPECT_FALSE(root_->IsSelected(&a));
  // Control keeps b selected, adds a to the selection and makes a current.
  Send(WM_LBUTTONDOWN, Centre(Strip(0).body), MK_CONTROL);
  Send(WM_LBUTTONUP, Centre(Strip(0).body));
  EXPECT_EQ(root_->CurrentClip(), &a);
  EXPECT_TRUE(root_->IsSelected(&a));
  EXPECT_TRUE(root_->IsSelected(&b));
}

TEST_F(ArrangementPageTest, TheStripMenuOffersLaneMovesWhereThereIsALane) {
  Add("top", 0, 1000, 0);
  Add("middle", 0, 1000, 1);
  Add("bottom", 0, 1000, 2);
  Page();
  // Opens the strip's menu and lists the entries of its Clip submenu; the record is cleared first
  // so that at(0) is this menu.
  auto clip_entries = [this](int strip) {
    env_.dialogs.ClearAsked();
    Send(WM_RBUTTONDOWN, Centre(Strip(strip).body));
    std::vector<int> ids;
    for (const MenuItem& m : env_.dialogs.Asked().at(0).menu) {
      if (m.id != kMenuClip) continue;
      for (const MenuItem& e : m.submenu) ids.push_back(e.id);
    }
    return ids;
  };
  // The top lane has no Top or Up entry, the bottom lane no Down or Bottom, and the middle lane
  // has all four; the 0 ids sit between groups of entries.
  EXPECT_EQ(clip_entries(0), (std::vector<int>{kCmdLaneDown, kCmdLaneBottom, 0, kCmdDuplicate, kCmdSplitAtCurrentTime,
                                               0, kCmdDeleteClip}));
  EXPECT_EQ(clip_entries(1), (std::vector<int>{kCmdLaneTop, kCmdLaneUp, kCmdLaneDown, kCmdLaneBottom, 0, kCmdDuplicate,
                                               kCmdSplitAtCurrentTime, 0, kCmdDeleteClip}));
  EXPECT_EQ(clip_entries(2),
            (std::vector<int>{kCmdLaneTop, kCmdLaneUp, 0, kCmdDuplicate, kCmdSplitAtCurrentTime, 0, kCmdDeleteClip}));
  // The last menu asked for, strip 2's, has three top-level entries, File first and View last, and
  // View holds two commands.
  const std::vector<MenuItem>& menu = env_.dialogs.Asked().at(0).menu;
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, kMenuFile);
  EXPECT_EQ(menu[2].id, kMenuView);
  ASSERT_EQ(menu[2].submenu.size(), 2u);
  EXPECT_EQ(menu[2].submenu[0].id, kCmdViewItemOnly);
  EXPECT_EQ(menu[2].submenu[1].id, kCmdFullView);

  // A chosen entry runs: "Top" moves the bottom clip to lane 0 and the others down.
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdLaneTop));
  Send(WM_RBUTTONDOWN, Centre(Strip(2).body));
  // The bottom clip is now on lane 0, and the clip that was on lane 0 has moved to lane 1.
  EXPECT_EQ(root_->SubClip(2)->Record().track, 0);
  EXPECT_EQ(root_->SubClip(0)->Record().track, 1);
}

TEST_F(ArrangementPageTest, AddPointPutsAKeyOnTheClipsEnvelopeWhereTheTimeStands) {
  Clip& a = Add("a", 1000, 4000, 0);
  Page();
  auto parameters = [this] {
    std::vector<int> ids;
    for (const MenuItem& m : env_.dialogs.Asked().back().menu) {
      if (m.id != kMenuParameters) continue;
      for (const MenuItem& e : m.submenu) ids.push_back(e.id);
    }
    return ids;
  };
  // Without a shape there is nothing to add a point to.
  Send(WM_RBUTTONDOWN, Centre(Strip(0).body));
  EXPECT_EQ(parameters(), (std::vector<int>{}));
  a.Envelope().SetKey(0, 0.0);
  a.Envelope().SetKey(2000, 1.0);
  root_->SetCurrentTime(2000);  // the clip's own time 1,000, where the envelope stands at 0.5
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdAddPoint));
  Send(WM_RBUTTONDOWN, Centre(Strip(0).body));
  const std::vector<int> offered = parameters();
  EXPECT_NE(std::find(offered.begin(), offered.end(), kCmdAddPoint), offered.end());
  // Add point inserts a key in time order, between the keys at 0 and 2,000, with the value the
  // envelope already had at that time.
  ASSERT_EQ(a.Envelope().KeyCount(), 3);
  EXPECT_EQ(a.Envelope().KeyAt(1).time, 1000);
  EXPECT_DOUBLE_EQ(a.Envelope().KeyAt(1).value, 0.5);
}

TEST_F(ArrangementPageTest, ViewItemOnlyFillsTheAreaWithTheClip) {
  Add("a", 0, 10000, 0);
  Add("b", 4000, 2000, 1);
  ArrangementPage& page = Page();
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdViewItemOnly));
  Send(WM_RBUTTONDOWN, Centre(Strip(1).body));
  // View item only sets the view to b's own range, 2,000 ms from 4,000, and scrolls to b's lane.
  EXPECT_EQ(page.ViewStart(), 4000);
  EXPECT_EQ(page.ViewSpan(), 2000);
  EXPECT_EQ(page.FirstLane(), 1);
  page.LayOut(1024, 768);
  // After a layout, b's strip runs the full width of the area.
  EXPECT_EQ(Strip(1).body.left, page.Layout().arrangement.left);
  EXPECT_EQ(Strip(1).body.right, page.Layout().arrangement.right);
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdFullView));
  Send(WM_RBUTTONDOWN, Centre(Strip(1).body));
  // Full view gives back the whole 10,000 ms and the first lane.
  EXPECT_EQ(page.ViewSpan(), 10000);
  EXPECT_EQ(page.FirstLane(), 0);
}

TEST_F(ArrangementPageTest, RightClickOnTheLanesOffersTheProjectCommands) {
  Add("a", 0, 1000, 0);
  ArrangementPage& page = Page();
  // The bottom right of the lanes is away from the only strip, so the click hits empty lanes.
  Send(WM_RBUTTONDOWN, Point{page.Layout().arrangement.right - 3, page.Layout().arrangement.bottom - 3});
  ASSERT_EQ(env_.dialogs.Asked().size(), 1u);
  const std::vector<MenuItem>& menu = env_.dialogs.Asked()[0].menu;
  ASSERT_FALSE(menu.empty());
  // File leads the menu, and its submenu holds Open and Save project among its entries.
  EXPECT_EQ(menu[0].id, kMenuFile);
  std::vector<int> file;
  for (const MenuItem& m : menu[0].submenu) file.push_back(m.id);
  EXPECT_NE(std::find(file.begin(), file.end(), kCmdOpenProject), file.end());
  EXPECT_NE(std::find(file.begin(), file.end(), kCmdSaveProject), file.end());
}

TEST_F(ArrangementPageTest, KeysMoveTheTimeAndSetTheDirection) {
  Clip& a = Add("a", 1000, 3000, 0);
  Add("b", 0, 10000, 1);
  root_->Record().locators[0] = 7000;
  root_->Record().locators[7] = 9000;
  root_->SetCurrentClip(&a);
  ArrangementPage& page = Page();
  const Point nowhere{0, 0};
  struct Case {
    const char* what;
    std::int32_t from;
    WParam key;
    std::int32_t to;
  } cases[] = {
      {"Right to the next grid point", 250, VK_RIGHT, 300},
      {"Right from a grid point", 300, VK_RIGHT, 400},
      {"Left to the previous grid point", 250, VK_LEFT, 200},
      {"Left not before the start", 0, VK_LEFT, 0},
      {"Right not after the end", 9950, VK_RIGHT, 10000},
      {"0: the current clip's start", 5000, VK_0, 1000},
      {"9: the current clip's end", 5000, VK_0 + 9, 4000},
      {"1: the first locator", 0, VK_0 + 1, 7000},
      {"8: the last locator", 0, VK_0 + 8, 9000},
  };
  // Each key is a key-up at a point away from the strips. Right and Left step to the next or
  // previous grid point, 100 ms apart here, and stop at 0 and at the length, 10,000. Digit 0 goes
  // to the current clip's start, 1,000, and 9 to its end, 1,000 + 3,000. Digits 1 and 8 go to
  // locators 0 and 7.
  for (const Case& c : cases) {
    root_->SetCurrentTime(c.from);
    Send(WM_KEYUP, nowhere, c.key);
    EXPECT_EQ(root_->CurrentTime(), c.to) << c.what;
  }
  root_->ClearSelection();
  root_->SetCurrentClip(nullptr);
  const int pad[9] = {33, 32, 34, 1, 0, 2, 17, 16, 18};
  // With no clip current or selected, number-pad keys 1 to 9 set the keyboard direction, and key 5
  // gives 0.
  for (int n = 1; n <= 9; ++n) {
    Send(WM_KEYUP, nowhere, VK_NUMPAD0 + static_cast<WParam>(n));
    EXPECT_EQ(page.KeyboardDirection(), pad[n - 1]) << "number pad " << n;
  }
  Send(WM_KEYUP, nowhere, VK_NUMPAD0 + 7);
  // Escape clears the direction just set.
  Send(WM_KEYUP, nowhere, VK_ESCAPE);
  EXPECT_EQ(page.KeyboardDirection(), 0);
  // F9 with the pointer on a strip's end handle sets the direction to the right.
  Send(WM_KEYUP, Centre(Strip(0).end_handle), VK_F9);
  EXPECT_EQ(page.KeyboardDirection(), kDirectionRight);
}

TEST_F(ArrangementPageTest, F1NamesTheAreaUnderThePointer) {
  Clip& a = Add("a", 0, 3000, 0);
  Add("b", 0, 3000, 1);
  // With this preference at 1 the strips lay out info and mute areas, so their F1 names can be
  // checked.
  Settings().SetValue(pref::kInfoInArrangement, 1);
  root_->SetCurrentClip(&a);
  ArrangementPage& page = Page();
  ASSERT_FALSE(Strip(0).info.IsEmpty());
  // The current clip's body has a name of its own, while other strips share the rectangle's name.
  EXPECT_EQ(page.AreaName(Centre(Strip(0).body)), kTextCurrentClip);
  EXPECT_EQ(page.AreaName(Centre(Strip(1).body)), kTextClipArrangementRectangle);
  EXPECT_EQ(page.AreaName(Centre(Strip(0).info)), kCmdClipInfo);
  EXPECT_EQ(page.AreaName(Centre(Strip(0).audio_mute)), kCmdMuteAudio);
  EXPECT_EQ(page.AreaName(Centre(Strip(0).video_mute)), kCmdMuteVideo);
  EXPECT_EQ(page.AreaName(Centre(page.Layout().slider)), kTopicArrangementWindow);
}

TEST_F(ArrangementPageTest, MuteButtonsToggleOnlyWhatTheClipHas) {
  Clip& a = Add("a", 0, 3000, 0);
  // A picture gives the clip video but no audio, so only the video mute button acts.
  a.SetPicture(Surface::Create(4, 4));
  Settings().SetValue(pref::kInfoInArrangement, 1);
  Page();
  // The result is masked, because other flags may come along with kResultChanged.
  EXPECT_NE(Send(WM_LBUTTONDOWN, Centre(Strip(0).video_mute)) & kResultChanged, 0);
  EXPECT_EQ(a.Record().video_mute, 1);
  // Audio mute on a clip without audio returns 0 and leaves the flag at 0.
  EXPECT_EQ(Send(WM_LBUTTONDOWN, Centre(Strip(0).audio_mute)), 0);
  EXPECT_EQ(a.Record().audio_mute, 0);
  // Setting the preference to 0 and laying out again removes the info area.
  Settings().SetValue(pref::kInfoInArrangement, 0);
  page_->LayOut(1024, 768);
  EXPECT_TRUE(Strip(0).info.IsEmpty());
}

TEST_F(ArrangementPageTest, ASubArrangementOpensFromItsStripAndGoesBack) {
  root_->AddSubClip(test::SubArrangement("inner"));
  Clip& inner = *root_->SubClip(0);
  inner.AddSubClip(PlainClip("x", 0, 3000));
  // The root's ClipPage tells which clip it shows, and it starts with the root.
  ClipPage& root_page = *PageOf(*root_);
  Page();
  EXPECT_EQ(&root_page.Shown(), root_.get());
  const Point strip = Centre(Strip(0).body);
  // A double-click on the sub-arrangement's strip shows it in the same root page.
  Send(WM_LBUTTONDBLCLK, strip);
  EXPECT_EQ(&root_page.Shown(), &inner);
  ArrangementPage& inner_page = *PageOf(inner)->Arrangement();
  inner_page.LayOut(1024, 768);
  // The back button of the inner page shows the root again.
  inner_page.Input(&window_, WM_LBUTTONDOWN, Centre(inner_page.Layout().back).x, Centre(inner_page.Layout().back).y, 0);
  EXPECT_EQ(&root_page.Shown(), root_.get());
  // A shown arrangement that leaves the tree gives the root's page back.
  EXPECT_NE(root_page.Open(&inner), 0);
  root_->DeleteSubClip(&inner);
  EXPECT_EQ(&root_page.Shown(), root_.get());
  EXPECT_EQ(root_page.Open(nullptr), 0);
}

TEST_F(ArrangementPageTest, StripsAreDrawnInTheirKindsColour) {
  Clip& a = Add("a", 0, 4000, 0);
  Add("b", 5000, 4000, 1);
  root_->AddSubClip(test::SubArrangement("inner"));
  // The sub-arrangement is added third, so its strip is index 2.
  Clip& inner = *root_->SubClip(2);
  inner.AddSubClip(PlainClip("x", 0, 3000));
  // 4,500 falls between a's end at 4,000 and b's start at 5,000, so the current-time line crosses
  // only lanes there.
  root_->SetCurrentTime(4500);
  root_->ClearSelection();
  root_->SetCurrentClip(&a);
  ArrangementPage& page = Page();
  PageSurface surface;
  surface.Resize(1024, 768);
  {
    // The painter has its own scope, so it is gone before the surface is read.
    PagePainter painter(surface);
    PaintArrangement(painter, page);
  }
  auto colour_at = [&surface](Point p) { return surface.Row(p.y)[p.x]; };
  // Below the middle of the strip, clear of its name and icon.
  auto inside = [](const Rect& r) { return Point{r.right - 12, r.bottom - 4}; };
  // The plain clip b is drawn in the picture colour and the sub-arrangement in the arrangement
  // colour.
  EXPECT_EQ(colour_at(inside(Strip(1).body)), StripColour(StripKind::kPicture));
  EXPECT_EQ(colour_at(inside(Strip(2).body)), StripColour(StripKind::kArrangement));
  // The current time's line crosses the lanes.
  const Rect& area = page.Layout().arrangement;
  // Only the low 24 bits are compared; the top byte is masked away.
  EXPECT_EQ(colour_at(Point{page.XOfTime(4500), area.bottom - 2}) & 0xFFFFFFu, 0xFF5A4Au);
  // With the colour changed in the preferences the strip follows.
  Settings().SetValue(pref::kColourArrangement, 0x123456);
  {
    PagePainter painter(surface);
    PaintArrangement(painter, page);
  }
  // The preference holds the colour without a top byte, and the pixel carries 0xFF there.
  EXPECT_EQ(colour_at(inside(Strip(2).body)), 0xFF123456u);
}

TEST_F(ArrangementPageTest, TheEnvelopeStripOffersItsMenuAndTheReleasesOfADrag) {
  Add("a", 0, 10000, 0);
  root_->Envelope().SetKey(1000, 0.25);
  root_->Envelope().SetKey(5000, 1.0);
  ArrangementPage& page = Page();
  const Rect& strip = page.Layout().envelope;
  // Keys on the root give the layout an envelope strip.
  ASSERT_FALSE(strip.IsEmpty());
  auto offered = [this] {
    std::vector<int> ids;
    if (env_.dialogs.Asked().empty()) return ids;
    for (const MenuItem& m : env_.dialogs.Asked().back().menu) ids.push_back(m.id);
    return ids;
  };
  Send(WM_RBUTTONDOWN, Centre(strip));
  // A right-click offers Invert and Full range as the menu's top-level entries.
  EXPECT_EQ(offered(), (std::vector<int>{kCmdInvert, kCmdFullRange}));
  env_.dialogs.ClearAsked();
  // A click without a drag offers nothing.
  Send(WM_LBUTTONDOWN, Centre(strip));
  Send(WM_LBUTTONUP, Centre(strip));
  EXPECT_TRUE(env_.dialogs.Asked().empty());
  // A drag of 99 pixels to the left stands for the time those pixels show.
  env_.dialogs.Push(ScriptedAnswer::Menu(kCmdForwardRelease));
  const Point from = Centre(strip);
  Send(WM_LBUTTONDOWN, from);
  Send(WM_MOUSEMOVE, Point{from.x - 99, from.y});
  Send(WM_LBUTTONUP, Point{from.x - 99, from.y});
  EXPECT_EQ(offered(), (std::vector<int>{kCmdForwardRelease, kCmdBackwardRelease, kCmdBidirectionalRelease}));
  // The release time is the dragged pixels at the 10,000 ms span: on a strip 1,000 pixels wide, 99
  // pixels give 990 ms.
  EXPECT_EQ(PageOf(*root_)->ReleaseTime(), 10000 * 99 / strip.Width());
  // The capture ends with the button-up even though a menu was shown.
  EXPECT_EQ(page.CapturedPart(), PageArea::kNone);
}

TEST_F(ArrangementPageTest, TheEnvelopeIsDrawnAcrossItsStrip) {
  Add("a", 0, 10000, 0);
  // Equal keys at 0 and 10,000 hold the value at 1 across the whole strip.
  root_->Envelope().SetKey(0, 1.0);
  root_->Envelope().SetKey(10000, 1.0);
  ArrangementPage& page = Page();
  PageSurface surface;
  surface.Resize(1024, 768);
  {
    PagePainter painter(surface);
    PaintArrangement(painter, page);
  }
  const Rect& e = page.Layout().envelope;
  // The value 1 runs along the top of the strip; its middle row is left as the strip's ground.
  const int x = (e.left + e.right) / 2;
  EXPECT_EQ(surface.Row(e.top + 2)[x], 0xFFF0D060u);
  EXPECT_NE(surface.Row((e.top + e.bottom) / 2)[x], 0xFFF0D060u);
}

TEST(ArrangementText, TimesAreWrittenInMinutesSecondsAndMilliseconds) {
  EXPECT_EQ(FormatTime(0), "0:00.000");
  EXPECT_EQ(FormatTime(61234), "1:01.234");
  // A negative time gets its sign before the minutes, even below one minute.
  EXPECT_EQ(FormatTime(-1500), "-0:01.500");
  // The smallest 32-bit value, 2,147,483,648 ms, is 35,791 minutes and 23.648 s, and it is written
  // without overflow.
  EXPECT_EQ(FormatTime(-2147483647 - 1), "-35791:23.648");
}

TEST(UnwrittenPages, ThePartsStillToComeAreListed) {
  // The list of page parts still to be written must be empty.
  EXPECT_TRUE(UnwrittenPageParts().empty());
}

}  // namespace
}  // namespace corvex
