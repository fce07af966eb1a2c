// The page of a plain clip: its variable rows and their look, the slider and check box rules, the effect
// chains, the rectangle editors driven through the page, the way in and out, and the drawing.
#include "ui/clip_detail_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ids.h"
#include "app/result_flags.h"
#include "effects/catalogue.h"
#include "model/clip.h"
#include "platform/messages.h"
#include "platform/page_painter.h"
#include "platform/page_surface.h"
#include "tests/support/fake_window.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/arrangement_page.h"
#include "ui/clip_detail_painter.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

// Integer midpoint of a rectangle, truncated by the division. For example, left 10 and right 15
// give x 12. The tests use it to aim pointer events at the middle of a control, handle or area.
Point Centre(const Rect& r) {
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

/// Variables of every kind, in declaration order: what the panel makes of each.
constexpr VariableDecl kMixed[] = {
    {"IDS_DST_RECT", 423, 0, 0, 0, -1, -1, kVarHeading},     {"IDS_DST_L", 49, -20, 20, 0, -1, -1, kVarOrdinary},
    {"IDS_RED", 38, 0, 1, 0, 0x0000FF, -1, kVarHidden},      {"IDS_STR_ITALIC", 388, 0, 1, 0, -1, -1, kVarSwitch},
    {"IDS_COLOR_FG", 394, 0, 0, 0, -1, -1, kVarHeading},     {"IDS_COLOR_FG_R", 399, 0, 1, 1, 0x0000FF, -1, 0},
    {"IDS_STR_UNDERLINE", 389, 0, 1, 0, -1, -1, kVarSwitch},
};

// Each test gets a detached root that holds one plain clip named "movie", starting at 0, with a
// 64×48 picture. clip_ points into root_'s children, and root_ owns that child. Members are
// destroyed in reverse order, so the clips go before window_ and env_.
class ClipDetailPageTest : public ::testing::Test {
 protected:
  ClipDetailPageTest() {
    // Registration comes before the root is built, so the clips made afterwards have the pages
    // that PageOf returns.
    RegisterClipPages();
    root_ = Clip::MakeDetachedRoot();
    root_->AddSubClip(test::PlainClip("movie", 0, 4000));
    clip_ = root_->SubClip(0);
    clip_->SetPicture(Surface::Create(64, 48));
  }
  /// The clip with the variables a media clip declares.
  void MediaVariables() { clip_->DeclareClipVariables(true); }
  // Looks the detail page up again and lays it out at 1024×768, so Layout() matches the current
  // variables, effect selection and time. It returns the same page each call. A test that keeps a
  // reference calls it again to refresh that page's rectangles, as the rectangle test does.
  ClipDetailPage& Page() {
    ClipDetailPage& page = *PageOf(*clip_)->Detail();
    page.LayOut(1024, 768);
    return page;
  }
  // Passes the message straight to the detail page's Input without laying out again. Points taken
  // from an earlier Page() or Row() call must therefore still match the layout. The result is a
  // set of flags, tested against the kResult masks.
  int Send(std::uint32_t message, Point p, WParam keys = 0) {
    return PageOf(*clip_)->Detail()->Input(&window_, message, p.x, p.y, keys);
  }
  // Linear search over the laid-out rows, re-laid out by Page() on every call. A missing id
  // records a non-fatal failure and returns a static default row, so the test can go on.
  const VariableRow& Row(StringId id) {
    for (const VariableRow& r : Page().Layout().rows) {
      if (r.id == id) return r;
    }
    ADD_FAILURE() << "no row for " << id;
    static const VariableRow kNone;
    return kNone;
  }
  // Ids in layout order, so one comparison checks both which variables got rows and their order.
  std::vector<StringId> RowIds() {
    std::vector<StringId> ids;
    for (const VariableRow& r : Page().Layout().rows) ids.push_back(r.id);
    return ids;
  }
  /// Paints the page into a fresh surface.
  PageSurface& Painted() {
    // The surface is resized before every paint, and PixelAt reads it. A pixel check is therefore
    // only meaningful after Painted() has run for the state under test.
    surface_.Resize(1024, 768);
    PagePainter painter(surface_);
    PaintClipDetail(painter, Page());
    return surface_;
  }
  // Indexes the row for y, then x, with no bounds check. Callers pass points taken from laid-out
  // rectangles inside the 1024×768 page.
  std::uint32_t PixelAt(Point p) { return surface_.Row(p.y)[p.x]; }

  test::TestEnv env_;
  test::FakeWindow window_{1024, 768};
  std::unique_ptr<Clip> root_;
  Clip* clip_ = nullptr;
  PageSurface surface_;
};

// From kMixed, the hidden entry (38) and the two headings (423, 394) get no rows, and the headings
// come back as captions. The entry whose kind is 0 (399) gets an ordinary row. Only the two switch
// entries become check boxes.
TEST_F(ClipDetailPageTest, OnlyVisibleVariablesGetRowsAndHeadingsBecomeCaptions) {
  clip_->Variables().DeclareAll(kMixed);
  ClipDetailPage& page = Page();
  EXPECT_EQ(RowIds(), (std::vector<StringId>{49, 388, 399, 389}));
  struct Case {
    StringId id;
    bool is_switch;
  } cases[] = {{49, false}, {388, true}, {399, false}, {389, true}};
  for (const Case& c : cases) EXPECT_EQ(Row(c.id).is_switch, c.is_switch) << c.id;
  std::vector<StringId> captions;
  for (const RowCaption& c : page.Layout().captions) captions.push_back(c.text);
  EXPECT_EQ(captions, (std::vector<StringId>{423, 394}));
  // Rows lie one under another inside the panel.
  for (std::size_t i = 1; i < page.Layout().rows.size(); ++i) {
    EXPECT_GE(page.Layout().rows[i].row.top, page.Layout().rows[i - 1].row.bottom);
    EXPECT_LE(page.Layout().rows[i].row.bottom, page.Layout().variables.bottom);
  }
}

// The box counts as checked from 0.5 upward. A click writes the opposite extreme. For example,
// 0.49 is drawn unchecked and a click turns it into 1.0, while 0.5 is drawn checked and a click
// turns it into 0.0.
TEST_F(ClipDetailPageTest, ACheckBoxIsCheckedFromHalfAndAClickTurnsItOver) {
  clip_->Variables().DeclareAll(kMixed);
  // The scripted key sits at 0 but the page works at 1000, so HasKeyAt shows the click left a key
  // of its own.
  clip_->SetCurrentTime(1000);
  struct Case {
    double value;
    bool checked;
    double after_click;
  } cases[] = {{0.0, false, 1.0}, {0.49, false, 1.0}, {0.5, true, 0.0}, {1.0, true, 0.0}};
  for (const Case& c : cases) {
    // Cleared every case, so the key written by the previous click does not decide this case's
    // starting value.
    clip_->Variables().ClearKeys(388);
    clip_->Variables().SetKey(388, 0, c.value);
    Painted();
    const Point box = Centre(Row(388).control);
    // A checked box shows VariableColour(kNoVarColour) at its centre; an unchecked one does not.
    EXPECT_EQ(PixelAt(box) == VariableColour(kNoVarColour), c.checked) << c.value;
    EXPECT_NE(Send(WM_LBUTTONDOWN, box) & kResultChanged, 0) << c.value;
    EXPECT_DOUBLE_EQ(clip_->GetValue(388), c.after_click) << c.value;
    EXPECT_TRUE(clip_->HasKeyAt(388));
  }
}

// Rounds to three decimals. 0.12345 gives "0.123", 0.9996 rounds up and carries into the whole
// part as "1.000", and a negative value keeps its sign.
TEST_F(ClipDetailPageTest, ValuesAreWrittenWithThreeDecimals) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{0, "0.000"}, {0.12345, "0.123"}, {-1.5, "-1.500"}, {20, "20.000"}, {0.9996, "1.000"}};
  for (const Case& c : cases) EXPECT_EQ(FormatVariableValue(c.value), c.text) << c.value;
}

// The key at 1000 is probed one millisecond either side. Only the exact time draws the row in
// kKeyedRowColour.
TEST_F(ClipDetailPageTest, ARowLooksKeyedOnlyExactlyAtAKey) {
  MediaVariables();
  clip_->Variables().SetKey(kVarDestLeft, 1000, 0.5);
  struct Case {
    std::int32_t time;
    std::uint32_t look;
  } cases[] = {{999, kRowColour}, {1000, kKeyedRowColour}, {1001, kRowColour}};
  for (const Case& c : cases) {
    // The time is set on the root, and the clip's page follows it.
    root_->SetCurrentTime(c.time);
    Painted();
    const VariableRow& r = Row(kVarDestLeft);
    // Between the name and the slider only the row's background shows.
    EXPECT_EQ(PixelAt(Point{r.label.right + 2, r.row.top + 1}), c.look) << c.time;
  }
}

// The slider maps x across the bar onto the range −20..20, and points beyond either end clamp to
// those ends. For example, a quarter of the way along gives −10. Every move keys the value at the
// current time 1500, so one key remains after the release.
TEST_F(ClipDetailPageTest, DraggingASliderKeysThePointersValueAtTheCurrentTime) {
  MediaVariables();
  root_->SetCurrentTime(1500);
  const Rect bar = Row(kVarDestLeft).control;
  const int y = Centre(bar).y;
  struct Case {
    const char* what;
    int x;
    double value;
  } cases[] = {
      {"the left end", bar.left, -20},
      {"the middle", bar.left + bar.Width() / 2, 0},
      {"a quarter", bar.left + bar.Width() / 4, -10},
      {"far right", bar.right + 60, 20},
      {"far left", bar.left - 60, -20},
  };
  // A press just inside the left end starts the drag and already changes the value.
  EXPECT_NE(Send(WM_LBUTTONDOWN, Point{bar.left + 1, y}) & kResultChanged, 0);
  for (const Case& c : cases) {
    EXPECT_NE(Send(WM_MOUSEMOVE, Point{c.x, y}) & kResultChanged, 0) << c.what;
    // 40.0 / width is the value one pixel covers across the 40-wide range. For example, a
    // 200-pixel bar allows 0.2.
    EXPECT_NEAR(clip_->GetValue(kVarDestLeft), c.value, 40.0 / bar.Width()) << c.what;
  }
  EXPECT_NE(Send(WM_LBUTTONUP, Point{bar.left, y}) & kResultRelease, 0);
  const Variable& v = *clip_->Variables().ById(kVarDestLeft);
  // One key, not one per move: each move during the drag rewrote the key at 1500.
  EXPECT_EQ(v.KeyCount(), 1);
  EXPECT_TRUE(v.HasKeyAt(1500));
  EXPECT_EQ(clip_->Variables().CurrentVariable(), kVarDestLeft);
  // After the release a move only hovers.
  EXPECT_EQ(Send(WM_MOUSEMOVE, Point{bar.right, y}) & kResultChanged, 0);
  // The value left by the release at the left end is unchanged by the hover.
  EXPECT_DOUBLE_EQ(clip_->GetValue(kVarDestLeft), -20);
}

// Two video effects and one audio effect are appended. Pressing an effect's chain button selects
// it and adds that effect's non-hidden variables after the clip's own rows. The last row then
// belongs to the effect.
TEST_F(ClipDetailPageTest, ChoosingAnEffectShowsItsVariablesUnderTheClips) {
  MediaVariables();
  const std::vector<StringId> clip_rows = RowIds();
  ASSERT_TRUE(clip_->AppendEffect(true, CreateVideoEffect(kEffectOpacity, clip_, nullptr, nullptr)));
  ASSERT_TRUE(clip_->AppendEffect(true, CreateVideoEffect(kEffectRotator, clip_, nullptr, nullptr)));
  ASSERT_TRUE(clip_->AppendEffect(false, CreateAudioEffect(kEffectVolumePan, clip_, nullptr, nullptr)));
  struct Case {
    bool video;
    int index;
  } cases[] = {{true, 1}, {false, 0}, {true, 0}};
  for (const Case& c : cases) {
    const ChainButton* button = nullptr;
    for (const ChainButton& b : Page().Layout().chain_buttons) {
      // The loop has no break, so when several buttons match, the last one found is used.
      if (b.video == c.video && b.index == c.index) button = &b;
    }
    ASSERT_NE(button, nullptr);
    EXPECT_NE(Send(WM_LBUTTONDOWN, Centre(button->rect)) & kResultRedraw, 0);
    TimedObject* effect = clip_->Effects(c.video).At(c.index);
    EXPECT_EQ(Page().SelectedEffect(), effect);
    std::vector<StringId> expected = clip_rows;
    const VariableSet& set = effect->Variables();
    for (int i = 0; i < set.Count(); ++i) {
      if (!IsHiddenKind(set.At(i).Kind())) expected.push_back(set.At(i).Id());
    }
    EXPECT_EQ(RowIds(), expected) << c.video << " " << c.index;
    EXPECT_EQ(Page().Layout().rows.back().owner, effect);
  }
  // A slider of the effect's rows keys the effect, not the clip.
  const VariableRow& level = Page().Layout().rows.back();
  // A press near the right end of the effect's last row, then a release, keys a value on the
  // effect selected last (video effect 0).
  Send(WM_LBUTTONDOWN, Point{level.control.right - 1, Centre(level.control).y});
  Send(WM_LBUTTONUP, Point{level.control.right - 1, Centre(level.control).y});
  EXPECT_TRUE(clip_->Effects(true).At(0)->HasKeyAt(level.id));
}

// Editor 0 edits the source rectangle and editor 1 the destination. A handle dropped at a fraction
// of the reference area becomes that edge's value. For example, fx 0.75 makes the right edge 0.75.
// A drop outside the area is not clamped, so −0.1 is stored as is.
TEST_F(ClipDetailPageTest, RectangleHandlesDraggedOnThePageKeyTheEdges) {
  MediaVariables();
  root_->SetCurrentTime(2000);
  ClipDetailPage& page = Page();
  ASSERT_TRUE(page.Editor(0).IsBound());
  ASSERT_TRUE(page.Editor(1).IsBound());
  // Confirms the binding: the destination editor's first edge is the destination left variable.
  EXPECT_EQ(page.Editor(1).EdgeIds()[0], kVarDestLeft);
  struct Case {
    const char* what;
    int editor;
    int handle;
    double fx;  // where the pointer ends, as a fraction of the reference area
    double fy;
    StringId edge;
    double value;
  } cases[] = {
      {"destination right edge", 1, RectangleEditor::kHandleRight, 0.75, 0.5, kVarDestRight, 0.75},
      {"destination top edge", 1, RectangleEditor::kHandleTop, 0.5, 0.25, kVarDestTop, 0.25},
      {"source left edge", 0, RectangleEditor::kHandleLeft, 0.5, 0.5, kVarSourceLeft, 0.5},
      {"destination left edge outside", 1, RectangleEditor::kHandleLeft, -0.1, 0.5, kVarDestLeft, -0.1},
  };
  for (const Case& c : cases) {
    // Re-lays out the kept page, because the previous case's drag moved the handles whose
    // positions are read next.
    Page();
    const Rect& ref = page.Layout().editors[static_cast<std::size_t>(c.editor)].reference;
    const Point grab = Centre(page.Editor(c.editor).Handles()[static_cast<std::size_t>(c.handle)]);
    // The cast truncates, which is part of why the tolerance below is 1.5 pixels' worth of value.
    const Point to{ref.left + static_cast<int>(c.fx * ref.Width()), ref.top + static_cast<int>(c.fy * ref.Height())};
    Send(WM_LBUTTONDOWN, grab);
    // A press on a handle captures the pointer until the release.
    EXPECT_TRUE(page.Capturing()) << c.what;
    EXPECT_NE(Send(WM_MOUSEMOVE, to) & kResultChanged, 0) << c.what;
    EXPECT_NE(Send(WM_LBUTTONUP, to) & kResultRelease, 0) << c.what;
    EXPECT_FALSE(page.Capturing()) << c.what;
    EXPECT_NEAR(clip_->GetValue(c.edge), c.value, 1.5 / ref.Width()) << c.what;
    EXPECT_TRUE(clip_->HasKeyAt(c.edge)) << c.what;
  }
}

// With keys of 0.4 at 1000 and 0.8 at 3000, the value at 2000 interpolates to 0.6. The cases run
// in sequence and each starts from the previous one's keys. "Minimum" adds a key at 2000 (3 keys).
// The delete then removes it, back to 0.6 with 2 keys. Delete is offered only while a key sits at
// the current time. "Use the value from start to end" leaves a single key.
TEST_F(ClipDetailPageTest, ARowsMenuRunsTheKeyCommandsAtTheCurrentTime) {
  MediaVariables();
  root_->SetCurrentTime(2000);
  clip_->Variables().SetKey(kVarDestLeft, 1000, 0.4);
  clip_->Variables().SetKey(kVarDestLeft, 3000, 0.8);
  // Reads the menu of the most recent question the page asked.
  auto offered = [this]() {
    std::vector<int> ids;
    for (const MenuItem& item : env_.dialogs.Asked().back().menu) ids.push_back(item.id);
    return ids;
  };
  struct Case {
    const char* what;
    StringId chosen;
    double value;  // of Destination Left Edge at 2000 ms afterwards
    int keys;
    bool delete_offered;  // when the menu was shown
  } cases[] = {
      {"minimum", kCmdVarMinimum, -20, 3, false},
      {"delete the new key", rect::kDelete, 0.6, 2, true},
      {"maximum", kCmdVarMaximum, 20, 3, false},
      {"default", kCmdVarDefault, 0, 3, true},
      {"use the value from start to end", kCmdVarUseValueStartToEnd, 0, 1, true},
  };
  for (const Case& c : cases) {
    // Queued before the right click, so the menu the click opens is answered with c.chosen.
    env_.dialogs.Push(ScriptedAnswer::Menu(c.chosen));
    const Point label = Centre(Row(kVarDestLeft).label);
    const int flags = Send(WM_RBUTTONDOWN, label);
    EXPECT_NE(flags & kResultChanged, 0) << c.what;
    const std::vector<int> ids = offered();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), rect::kDelete) == 1, c.delete_offered) << c.what;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kCmdVarUseValueStartToEnd), 1) << c.what;
    EXPECT_NEAR(clip_->GetValue(kVarDestLeft), c.value, 1e-9) << c.what;
    EXPECT_EQ(clip_->Variables().ById(kVarDestLeft)->KeyCount(), c.keys) << c.what;
  }
}

// AreaName hit-tests a point and returns the string id that names the area under it. A row's
// slider and its time strip both name the row's variable.
TEST_F(ClipDetailPageTest, AreasNameThemselves) {
  MediaVariables();
  ClipDetailPage& page = Page();
  const DetailLayout& l = page.Layout();
  struct Case {
    const char* what;
    Point p;
    StringId name;
  } cases[] = {
      {"back", Centre(l.back), kCmdBack},
      {"a slider", Centre(Row(kVarDestTop).control), kVarDestTop},
      {"a time strip", Centre(Row(kVarDestTop).keys), kVarDestTop},
      {"the source editor", Centre(page.Editor(0).PixelRect()), kHeadingSourceRectangle},
      {"the destination editor", Centre(page.Editor(1).PixelRect()), kHeadingDestinationRectangle},
      {"the next key", Centre(l.next_key), kCmdNextKeyFrame},
  };
  for (const Case& c : cases) EXPECT_EQ(page.AreaName(c.p), c.name) << c.what;
}

// A double-click on a strip in a container's arrangement page shows that clip's page, and the
// detail page's back area returns to the container. The second case repeats this one level down,
// inside a sub-arrangement.
TEST_F(ClipDetailPageTest, ADoubleClickOnAStripOpensTheClipAndBackReturns) {
  MediaVariables();
  root_->AddSubClip(test::SubArrangement("inner"));
  Clip& inner = *root_->SubClip(1);
  inner.Record().track = 1;
  inner.AddSubClip(test::PlainClip("deep", 0, 3000));
  Clip& deep = *inner.SubClip(0);
  ClipPage& root_page = *PageOf(*root_);
  struct Case {
    const char* what;
    Clip* container;
    Clip* clip;
  } cases[] = {{"a clip of the root", root_.get(), clip_}, {"a clip of a sub-arrangement", &inner, &deep}};
  for (const Case& c : cases) {
    // Shows the container first, and the arrangement is laid out before its strips are searched.
    root_page.Open(c.container);
    ArrangementPage& arrangement = *PageOf(*c.container)->Arrangement();
    arrangement.LayOut(1024, 768);
    int strip = -1;
    for (std::size_t i = 0; i < arrangement.Layout().strips.size(); ++i) {
      if (arrangement.Layout().strips[i].clip == c.clip) strip = static_cast<int>(i);
    }
    ASSERT_GE(strip, 0) << c.what;
    const Point body = Centre(arrangement.Layout().strips[static_cast<std::size_t>(strip)].body);
    // Sent to the arrangement page itself; Send would reach clip_'s detail page instead.
    EXPECT_NE(arrangement.Input(&window_, WM_LBUTTONDBLCLK, body.x, body.y, 0) & kResultPageChanged, 0) << c.what;
    EXPECT_EQ(&root_page.Shown(), c.clip) << c.what;
    // Laid out here because in the nested case the clip is not clip_, so Page() does not cover it.
    ClipDetailPage& detail = *PageOf(*c.clip)->Detail();
    detail.LayOut(1024, 768);
    const Point back = Centre(detail.Layout().back);
    EXPECT_NE(detail.Input(&window_, WM_LBUTTONDOWN, back.x, back.y, 0) & kResultPageChanged, 0) << c.what;
    EXPECT_EQ(&root_page.Shown(), c.container) << c.what;
  }
  // The sub-arrangement's page has no detail page after both round trips.
  EXPECT_EQ(PageOf(inner)->Detail(), nullptr);
}

// Row 399, declared with a colour in kMixed, fills its bar in a colour from that declaration. Row
// 49, whose declaration has −1 there, uses VariableColour(kNoVarColour).
TEST_F(ClipDetailPageTest, SlidersAreDrawnInTheVariablesColour) {
  clip_->Variables().DeclareAll(kMixed);
  root_->SetCurrentTime(500);
  struct Case {
    StringId id;
    std::uint32_t colour;
  } cases[] = {{399, 0xFFFF0000u}, {49, VariableColour(kNoVarColour)}};
  // Only 49 needs a key at its maximum of 20 to fill its bar.
  clip_->Variables().SetKey(49, 0, 20);
  Painted();
  for (const Case& c : cases) {
    // Both values stand at the top of their range, so the bar is filled to its right end.
    const Rect& bar = Row(c.id).control;
    // The sample is taken six pixels in from the bar's right end, inside the filled part.
    EXPECT_EQ(PixelAt(Point{bar.right - 6, Centre(bar).y}), c.colour) << c.id;
  }
  // The destination frame's rectangle is outlined over the picture.
  MediaVariables();
  // Any key on the destination left edge is cleared before the outline is drawn.
  clip_->Variables().ClearKeys(kVarDestLeft);
  Painted();
  const Rect r = Page().Editor(1).PixelRect();
  // Samples a quarter of the way along the top edge of the destination editor's pixel rectangle.
  EXPECT_EQ(PixelAt(Point{r.left + r.Width() / 4, r.top}), 0xFF4FC3F7u);
}

}  // namespace
}  // namespace corvex
