/*
 * Exercises RectangleEditor, which edits four edge variables of a timed object as fractions of a
 * reference area measured in pixels. The fixture binds an editor to an owner's destination edges,
 * and each test drives it through SetRectangle, Run, OnCommand and OnMouse. It then checks both
 * editor.Rectangle() and the keys that Commit wrote at the owner's current time. The shared
 * rectangle clipboard is emptied around each test because Copy, Paste and Paste Aspect Ratio all
 * go through it. The headless tests at the end call RunRectangleCommand on a Clip with no layout,
 * where pixel sizes come from the clip's picture.
 */
#include "model/rectangle_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/surface_manager.h"
#include "model/clip.h"
#include "model/clip_tables.h"
#include "platform/surface.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

using Part = RectangleEditor::Part;

/// A timed object with the rectangle variables, the root of its own tree.
class Owner : public TimedObject {
 public:
  // Declaring the rectangle variables gives the editor edges to read at binding and to key on
  // Commit.
  Owner() { variables_.DeclareAll(kRectangleVariables); }
};

/// The menu as one line: ids, "-" for separators, a submenu in brackets.
std::string Shape(const std::vector<MenuItem>& items) {
  std::string s;
  for (const MenuItem& item : items) {
    // A space goes only between entries, so a menu with one entry yields just its id and an empty
    // menu yields an empty string.
    if (!s.empty()) s += ' ';
    if (item.IsSeparator()) {
      s += '-';
      continue;
    }
    s += std::to_string(item.id);
    // Submenus recurse, so an entry 224 whose children are 221, a separator and 264 prints as
    // "224[221 - 264]".
    if (!item.submenu.empty()) s += '[' + Shape(item.submenu) + ']';
  }
  return s;
}

// Compares edge by edge with a 1e-12 tolerance, because expected fractions such as 0.35 come from
// pixel divisions like 140 / 400 that need not be exact in doubles.
void ExpectRect(const FractionRect& got, const FractionRect& want) {
  EXPECT_NEAR(got.left, want.left, 1e-12);
  EXPECT_NEAR(got.top, want.top, 1e-12);
  EXPECT_NEAR(got.right, want.right, 1e-12);
  EXPECT_NEAR(got.bottom, want.bottom, 1e-12);
}

/// An editor bound to the destination edges (−20 … 20, so the variables hold what the editor writes) of
/// an owner at 1500 ms, with a 400 × 200 reference area at (100, 100) and an empty clipboard.
class RectangleEditorTest : public ::testing::Test {
 protected:
  RectangleEditorTest() {
    // RectClipboard() is one shared clipboard, so it is emptied here and again in the destructor;
    // otherwise a Copy in one test would make Paste available in the next.
    RectClipboard() = RectangleClipboard{};
    // The time is set before Bind, which reads the edges at the owner's current time, so the
    // editor starts from the values at 1500.
    owner.SetCurrentTime(1500);
    editor.Bind(&owner, kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom);
    editor.SetReferenceArea(kReference);
    // With the outer area equal to the reference area, the Move Outside entries are not offered
    // unless a test widens it.
    editor.SetOuterArea(kReference);
  }
  ~RectangleEditorTest() override { RectClipboard() = RectangleClipboard{}; }

  /// The four destination edges at the owner's current time.
  FractionRect Stored() const {
    return FractionRect{owner.GetValue(kVarDestLeft), owner.GetValue(kVarDestTop), owner.GetValue(kVarDestRight),
                        owner.GetValue(kVarDestBottom)};
  }
  /// The menu the next right button press shows (cancelled).
  std::string OfferedMenu() {
    // Clearing first makes Asked() hold only the request from this press.
    env.dialogs.ClearAsked();
    // The press at (10, 10) lies outside the reference area and still opens the menu.
    editor.OnMouse(nullptr, WM_RBUTTONDOWN, 10, 10, 0);
    // Anything other than exactly one request, such as an unbound editor asking nothing, yields
    // the marker string, so a failed comparison shows a readable value.
    if (env.dialogs.Asked().size() != 1) return "(no menu)";
    return Shape(env.dialogs.Asked().front().menu);
  }

  static constexpr Rect kReference{100, 100, 500, 300};
  test::TestEnv env;
  Owner owner;
  RectangleEditor editor;
};

TEST_F(RectangleEditorTest, MenuActionsPlaceTheRectangle) {
  struct Case {
    const char* name;
    FractionRect start;
    std::vector<StringId> commands;
    FractionRect want;
  };
  // The quarter is 100 × 50 pixels of the 400 × 200 reference, and any is 0.2 × 0.4, so moves and
  // snaps show which sizes are kept.
  const FractionRect quarter{0.25, 0.25, 0.5, 0.5};
  const FractionRect any{0.1, 0.2, 0.3, 0.6};
  const Case cases[] = {
      {"reset", any, {rect::kReset}, {0, 0, 1, 1}},
      {"reset, beyond left", any, {rect::kReset, rect::kBeyondLeft}, {-1, 0, 0, 1}},
      {"reset, beyond right", any, {rect::kReset, rect::kBeyondRight}, {1, 0, 2, 1}},
      {"reset, beyond top", any, {rect::kReset, rect::kBeyondTop}, {0, -1, 1, 0}},
      {"reset, beyond bottom", any, {rect::kReset, rect::kBeyondBottom}, {0, 1, 1, 2}},
      {"quarter, beyond right stays inside", quarter, {rect::kBeyondRight}, {0.5, 0.25, 0.75, 0.5}},
      {"quarter, beyond left", quarter, {rect::kBeyondLeft}, {-0.25, 0.25, 0, 0.5}},
      {"quarter, beyond bottom", quarter, {rect::kBeyondBottom}, {0.25, 0.5, 0.5, 0.75}},
      {"quarter, beyond top left", quarter, {rect::kBeyondTopLeft}, {-0.25, -0.25, 0, 0}},
      {"quarter, beyond top right", quarter, {rect::kBeyondTopRight}, {0.5, -0.25, 0.75, 0}},
      {"quarter, beyond bottom left", quarter, {rect::kBeyondBottomLeft}, {-0.25, 0.5, 0, 0.75}},
      {"quarter, beyond bottom right", quarter, {rect::kBeyondBottomRight}, {0.5, 0.5, 0.75, 0.75}},
      {"left to left", any, {rect::kLeftToLeft}, {0, 0.2, 0.2, 0.6}},
      {"top to top", any, {rect::kTopToTop}, {0.1, 0, 0.3, 0.4}},
      {"right to right", any, {rect::kRightToRight}, {0.8, 0.2, 1, 0.6}},
      {"bottom to bottom", any, {rect::kBottomToBottom}, {0.1, 0.6, 0.3, 1}},
      {"to center", any, {rect::kToCenter}, {0.4, 0.3, 0.6, 0.7}},
      {"to width", {0.25, 0.25, 0.75, 0.5}, {rect::kToWidth}, {0, 0.25, 1, 0.75}},
      {"to height", {0.1, 0.2, 0.35, 0.7}, {rect::kToHeight}, {0.25, 0, 0.75, 1}},
      {"to width of a turned-round rectangle", {0.75, 0.25, 0.25, 0.5}, {rect::kToWidth}, {0, 0.25, 1, 0.75}},
      {"to height of a turned-round rectangle", {0.1, 0.7, 0.35, 0.2}, {rect::kToHeight}, {0.25, 0, 0.75, 1}},
  };
  // Worked examples: To Center keeps any's 0.2 × 0.4 size, giving left 0.5 - 0.1 = 0.4 and top 0.5
  // - 0.2 = 0.3. To Width on 0.5 × 0.25 (200 × 50 pixels, ratio 4) fills the 400-pixel width and
  // gets 100 pixels of height, which is 0.5, centred at 0.25 … 0.75. A turned-round start gives
  // the same result as the upright one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetRectangle only changes the editor's rectangle; the Commit inside Run is what writes the
    // keys that Stored() reads.
    editor.SetRectangle(c.start);
    // Commands run in sequence, so "reset, beyond left" moves the full-frame rectangle, not the
    // start one.
    for (StringId command : c.commands) {
      const std::optional<int> flags = editor.Run(command);
      ASSERT_TRUE(flags.has_value());
      EXPECT_EQ(*flags, kResultChanged | kResultRedraw);  // Commit's ProcessResult(0x10)
    }
    ExpectRect(editor.Rectangle(), c.want);
    // Checking both shows that the command updated the editor and committed the same four edges.
    ExpectRect(Stored(), c.want);
  }
}

TEST_F(RectangleEditorTest, ToWidthAndToHeightLeaveARectangleWithoutWidthOrHeight) {
  // Each rectangle lacks a width, a height or both, so there is no pixel ratio to scale to the
  // full width or height.
  for (const FractionRect r :
       {FractionRect{0.2, 0.5, 0.6, 0.5}, FractionRect{0.3, 0.1, 0.3, 0.9}, FractionRect{0.4, 0.4, 0.4, 0.4}}) {
    for (StringId command : {rect::kToWidth, rect::kToHeight}) {
      editor.SetRectangle(r);
      // An empty optional tells the caller that nothing was done; no keys are written.
      EXPECT_FALSE(editor.Run(command).has_value());
      ExpectRect(editor.Rectangle(), r);
      EXPECT_FALSE(owner.HasKeyAt(kVarDestLeft));  // nothing committed
      // The edges stay finite, so no division by a zero size reached the rectangle.
      for (double v : {editor.Rectangle().left, editor.Rectangle().top}) EXPECT_TRUE(std::isfinite(v));
    }
  }
}

TEST_F(RectangleEditorTest, CommitWritesKeysAtTheOwnersTimeAndSelectsTheLeftEdge) {
  owner.Variables().SetKey(kVarDestLeft, 500, 0.3);  // another key stays
  editor.SetRectangle(FractionRect{0.1, 0.2, 0.7, 0.9});
  // Commit writes only at 1500, so the key at 500 is kept beside the new one.
  EXPECT_EQ(editor.Commit(), kResultChanged | kResultRedraw);
  EXPECT_TRUE(editor.Pending());
  const double want[] = {0.1, 0.2, 0.7, 0.9};
  const StringId ids[] = {kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_TRUE(owner.HasKeyAt(ids[i]));
    EXPECT_DOUBLE_EQ(owner.GetValueAt(1500, ids[i]), want[i]);
  }
  // Left has the key at 500 plus the new one at 1500, which makes 2; top has only the new one.
  EXPECT_EQ(owner.Variables().ById(kVarDestLeft)->KeyCount(), 2);
  EXPECT_EQ(owner.Variables().ById(kVarDestTop)->KeyCount(), 1);
  // The bottom edge was keyed last, yet the left edge is the selected variable.
  EXPECT_EQ(owner.Variables().CurrentVariable(), kVarDestLeft);
  EXPECT_TRUE(owner.Variables().Edited());

  // Keys go where the owner's time is now; the source edges keep what was written, evaluation clamps.
  owner.SetCurrentTime(4000);
  RectangleEditor source;
  source.Bind(&owner, kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom);
  ExpectRect(source.Rectangle(), FractionRect{0, 0, 1, 1});  // read at binding
  // {1, 0, 2, 1} is the full frame moved one width to the right, outside 0 … 1.
  source.SetRectangle(FractionRect{1, 0, 2, 1});
  source.Commit();
  const Variable* right = owner.Variables().ById(kVarSourceRight);
  ASSERT_EQ(right->KeyCount(), 1);
  EXPECT_EQ(right->KeyAt(0).time, 4000);
  EXPECT_DOUBLE_EQ(right->KeyAt(0).value, 2.0);
  // The key keeps 2.0 while GetValue returns 1.0, the frame's right edge.
  EXPECT_DOUBLE_EQ(owner.GetValue(kVarSourceRight), 1.0);
  // Commit selects the left edge of whichever edge set it wrote, here the source set.
  EXPECT_EQ(owner.Variables().CurrentVariable(), kVarSourceLeft);
}

TEST_F(RectangleEditorTest, AnOwnerWithoutTheEdgesHasNothingToCommit) {
  Owner other;
  RectangleEditor e;
  e.Bind(&other, 53, 54, 55, 56);  // effect edges, not declared by this owner
  // None of the bound ids is declared by other, so Commit writes nothing and reports no flags.
  EXPECT_EQ(e.Commit(), 0);
  EXPECT_EQ(other.Variables().CurrentVariable(), kVarDestBottom);  // the last visible declaration
}

TEST_F(RectangleEditorTest, CopyPasteAndPasteAspectRatio) {
  // 0.25 × 0.5 of 400 × 200 is 100 × 100 pixels: ratio 1.
  editor.SetRectangle(FractionRect{0, 0, 0.25, 0.5});
  // Copy returns only redraw, because it fills the clipboard without touching the variables.
  EXPECT_EQ(editor.Run(rect::kCopy), kResultRedraw);
  EXPECT_FALSE(owner.HasKeyAt(kVarDestLeft));  // Copy commits nothing
  const RectangleClipboard& clip = RectClipboard();
  EXPECT_TRUE(clip.filled);
  // The clipboard holds window pixels: fraction 0 … 0.25 of 400 from x = 100 gives 100 … 200, and
  // 0 … 0.5 of 200 from y = 100 gives 100 … 200.
  EXPECT_EQ(clip.pixels, (Rect{100, 100, 200, 200}));
  // The ratio is width over height in pixels, 100 / 100.
  EXPECT_DOUBLE_EQ(clip.ratio, 1.0);

  struct Case {
    const char* name;
    FractionRect copied, current, want;
  };
  const Case cases[] = {
      // 320 × 100 pixels: the largest square is 100 × 100, 0.25 × 0.5 of the frame, centred in the frame.
      {"square into wide", {0, 0, 0.25, 0.5}, {0.1, 0.1, 0.9, 0.6}, {0.375, 0.25, 0.625, 0.75}},
      // Ratio 4 into 200 × 200 pixels: 200 × 50.
      {"wide into square", {0, 0, 1, 0.5}, {0, 0, 0.5, 1}, {0.25, 0.375, 0.75, 0.625}},
      // The same ratio as the current rectangle: only centred.
      {"same ratio", {0, 0, 0.5, 0.5}, {0, 0.5, 0.5, 1}, {0.25, 0.25, 0.75, 0.75}},
  };
  // Each case copies first, so the clipboard ratio is that of copied; current matters only through
  // its pixel size, since the result is placed at the frame's centre. In the same-ratio case both
  // rectangles are 200 × 100 pixels, so only the position changes, from 0 … 0.5 to 0.25 … 0.75.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.SetRectangle(c.copied);
    editor.Run(rect::kCopy);
    editor.SetRectangle(c.current);
    ASSERT_TRUE(editor.Run(rect::kPasteAspectRatio).has_value());
    ExpectRect(editor.Rectangle(), c.want);
    ExpectRect(Stored(), c.want);
    // The result is centred in the frame.
    EXPECT_NEAR(editor.Rectangle().left + editor.Rectangle().right, 1.0, 1e-12);
    EXPECT_NEAR(editor.Rectangle().top + editor.Rectangle().bottom, 1.0, 1e-12);
  }

  editor.SetRectangle(FractionRect{0.1, 0.2, 0.3, 0.4});
  editor.Run(rect::kCopy);
  editor.SetRectangle(FractionRect{0, 0, 1, 1});
  // Paste restores the copied fractions exactly and commits them; unlike Paste Aspect Ratio it
  // ignores the current rectangle's size.
  EXPECT_EQ(editor.Run(rect::kPaste), kResultChanged | kResultRedraw);
  ExpectRect(editor.Rectangle(), FractionRect{0.1, 0.2, 0.3, 0.4});
  ExpectRect(Stored(), FractionRect{0.1, 0.2, 0.3, 0.4});
}

TEST_F(RectangleEditorTest, ACopyWithoutHeightHasNoAspectRatioToPaste) {
  editor.SetRectangle(FractionRect{0.2, 0.5, 0.6, 0.5});
  editor.Run(rect::kCopy);
  EXPECT_TRUE(RectClipboard().filled);
  // The copied 0.4 × 0 fractions are 160 × 0 pixels, so no ratio can be formed: ratio stays 0
  // while filled is still true.
  EXPECT_EQ(RectClipboard().ratio, 0.0);
  EXPECT_FALSE(RectClipboard().HasRatio());
  // Paste needs only a filled clipboard, while Paste Aspect Ratio also needs HasRatio().
  EXPECT_TRUE(editor.Offers(rect::kPaste, RectangleEditor::Conditions::kPage));
  EXPECT_FALSE(editor.Offers(rect::kPasteAspectRatio, RectangleEditor::Conditions::kPage));
  editor.SetRectangle(FractionRect{0, 0, 1, 1});
  EXPECT_FALSE(editor.Run(rect::kPasteAspectRatio).has_value());
  ExpectRect(editor.Rectangle(), FractionRect{0, 0, 1, 1});
  EXPECT_NE(OfferedMenu().find("222 - 264"), std::string::npos);  // Paste without Paste Aspect Ratio

  // Pasting a ratio into a rectangle without pixels does nothing either.
  editor.SetRectangle(FractionRect{0, 0, 0.25, 0.5});
  editor.Run(rect::kCopy);
  // The copy now has ratio 1, but the target is 0 wide, so there is no size to fit the ratio into.
  editor.SetRectangle(FractionRect{0.5, 0.2, 0.5, 0.8});
  EXPECT_FALSE(editor.Run(rect::kPasteAspectRatio).has_value());
  ExpectRect(editor.Rectangle(), FractionRect{0.5, 0.2, 0.5, 0.8});
}

TEST_F(RectangleEditorTest, TheMenuOffersWhatTheStateAllows) {
  struct Case {
    const char* name;
    FractionRect rect;
    Rect outer;
    bool clipboard;
    bool key_now;
    const char* menu;
  };
  // wider is 600 × 400 at the origin and encloses the reference area, which gives the outer area
  // that the Move Outside submenu needs.
  const Rect wider{0, 0, 600, 400};
  // clang-format off
  const Case cases[] = {
      {"full frame, nothing else", {0, 0, 1, 1}, kReference, false, false,
       "224[221 - 264 263 - 265] 70[- 474 - 156 157] 57 -"},
      {"everything", {0.25, 0.25, 0.5, 0.5}, wider, true, true,
       "224[221 222 262 - 264 263 - 265 - 36 233 234] 70[58 60 59 61 - 474 - 156 157] "
       "71[62 64 63 65 - 66 67 68 69] 57 -"},
      {"left edge on the frame's", {0, 0.25, 0.5, 0.5}, kReference, false, false,
       "224[221 - 264 263 - 265] 70[60 59 61 - 474 - 156 157] 57 -"},
      // 0.9999 of 400 pixels is 399.96: pixel 399, not the area's right edge 400.
      {"right edge a fraction of a pixel inside", {0, 0, 0.9999, 1}, kReference, false, false,
       "224[221 - 264 263 - 265] 70[60 - 474 - 156 157] 57 -"},
      {"bottom and top on the frame's", {0.1, 0, 0.5, 1}, kReference, true, false,
       "224[221 222 262 - 264 263 - 265] 70[58 60 - 474 - 156 157] 57 -"},
      {"a key now", {0, 0, 1, 1}, kReference, false, true,
       "224[221 - 264 263 - 265 - 36 233 234] 70[- 474 - 156 157] 57 -"},
      {"an outer area", {0, 0, 1, 1}, wider, false, false,
       "224[221 - 264 263 - 265] 70[- 474 - 156 157] 71[62 64 63 65 - 66 67 68 69] 57 -"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The strings follow these rules: Snap gains an entry for each edge not already on the frame's
    // edge (none for the full frame, three when only the left is on it), and Edit gains two
    // entries with a filled clipboard and three after a separator with a key now. Move Outside
    // appears only with a larger outer area.
    SCOPED_TRACE(c.name);
    RectClipboard() = RectangleClipboard{};
    // Each case starts from an empty clipboard and no left-edge keys, so earlier cases leak no
    // entries into it.
    owner.Variables().ClearKeys(kVarDestLeft);
    if (c.clipboard) {
      // Copying a 200 × 100 pixel rectangle fills the clipboard with a ratio of 2, so both Paste
      // entries appear.
      editor.SetRectangle(FractionRect{0, 0, 0.5, 0.5});
      editor.Run(rect::kCopy);
    }
    // A key at 1500, the owner's time, is what "a key now" means.
    if (c.key_now) owner.Variables().SetKey(kVarDestLeft, 1500, 0.5);
    editor.SetRectangle(c.rect);
    editor.SetOuterArea(c.outer);
    EXPECT_EQ(OfferedMenu(), c.menu);
    // The menu shown on a right press and BuildMenu must agree entry for entry.
    EXPECT_EQ(Shape(editor.BuildMenu()), c.menu);
  }
  // After the loop the last case's outer area is still set, so Move Outside is present as the
  // third top entry.
  const std::vector<MenuItem> menu = editor.BuildMenu();
  EXPECT_EQ(menu.front().label, "Edit");
  EXPECT_EQ(menu[1].label, "Snap");
  EXPECT_EQ(menu[2].label, "Move Outside");
  EXPECT_EQ(menu[3].label, "Reset Rectangle");
  EXPECT_EQ(menu[2].submenu[1].label, "Beyond Right Edge");
}

TEST_F(RectangleEditorTest, TheChosenEntryRunsAndOnlyAnOfferedOne) {
  editor.SetRectangle(FractionRect{0.25, 0.25, 0.5, 0.5});
  editor.SetOuterArea(Rect{0, 0, 600, 400});
  // The scripted answer picks an entry from the next menu shown; kOptions opens that menu as the
  // right press does.
  env.dialogs.Push(ScriptedAnswer::Menu(rect::kBeyondRight));
  int flags = 0;
  // OnCommand returns true for a command it handles and reports its flags through the pointer.
  ASSERT_TRUE(editor.OnCommand(nullptr, rect::kOptions, &flags));
  EXPECT_EQ(flags, kResultChanged | kResultRedraw);
  ExpectRect(Stored(), FractionRect{0.5, 0.25, 0.75, 0.5});

  // Paste is not offered with an empty clipboard; an answer naming it changes nothing.
  env.dialogs.Push(ScriptedAnswer::Menu(rect::kPaste));
  ASSERT_TRUE(editor.OnCommand(nullptr, rect::kOptions, &flags));
  // Only redraw is left, from showing the menu.
  EXPECT_EQ(flags, kResultRedraw);
  ExpectRect(editor.Rectangle(), FractionRect{0.5, 0.25, 0.75, 0.5});

  // "Move Outside" is not offered when the outer area is the reference area.
  editor.SetOuterArea(kReference);
  env.dialogs.Push(ScriptedAnswer::Menu(rect::kBeyondLeft));
  // The answer names an entry the menu does not contain, so the rectangle keeps the place the
  // earlier move gave it.
  editor.OnMouse(nullptr, WM_RBUTTONDOWN, 10, 10, 0);
  ExpectRect(editor.Rectangle(), FractionRect{0.5, 0.25, 0.75, 0.5});

  // A dismissed menu.
  env.dialogs.ClearAsked();
  // With no answer pushed, the menu is dismissed; OnMouse still reports redraw, and the single
  // request shows that the menu was shown.
  EXPECT_EQ(editor.OnMouse(nullptr, WM_RBUTTONDOWN, 10, 10, 0), kResultRedraw);
  EXPECT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_EQ(env.dialogs.Mismatches(), 0);
}

TEST_F(RectangleEditorTest, KeyNavigationDeletionAndStartToEnd) {
  const StringId ids[] = {kVarDestLeft, kVarDestTop, kVarDestRight, kVarDestBottom};
  // Commits at 1000, 2000 and 3000 with d = t / 10000, so left and top hold 0.1, 0.2 and 0.3
  // there, and right and bottom 0.5 more.
  for (std::int32_t t : {1000, 2000, 3000}) {
    owner.SetCurrentTime(t);
    const double d = t / 10000.0;
    editor.SetRectangle(FractionRect{d, d, 0.5 + d, 0.5 + d});
    editor.Commit();
  }
  owner.SetCurrentTime(0);
  int flags = 0;
  // From time 0 the next key is at 1000; the flags add page-changed to redraw when the time moves,
  // and with no earlier key further down only page-changed is left.
  ASSERT_TRUE(editor.OnCommand(nullptr, rect::kNextKeyFrame, &flags));
  EXPECT_EQ(owner.CurrentTime(), 1000);
  EXPECT_EQ(flags, kResultRedraw | kResultPageChanged);
  ExpectRect(editor.Rectangle(), FractionRect{0.1, 0.1, 0.6, 0.6});  // read at the new time
  // Run's kGotoNext moves like the Next Key Frame command but reports through its optional.
  ASSERT_TRUE(editor.Run(rect::kGotoNext).has_value());
  EXPECT_EQ(owner.CurrentTime(), 2000);
  ASSERT_TRUE(editor.OnCommand(nullptr, rect::kPreviousKeyFrame, &flags));
  EXPECT_EQ(owner.CurrentTime(), 1000);
  EXPECT_FALSE(editor.Run(rect::kGotoPrevious).has_value());  // no key before
  EXPECT_EQ(owner.CurrentTime(), 1000);
  ASSERT_TRUE(editor.OnCommand(nullptr, rect::kPreviousKeyFrame, &flags));
  EXPECT_EQ(flags, kResultPageChanged);  // nothing moved
  EXPECT_TRUE(editor.Run(rect::kGotoNext).has_value());
  EXPECT_TRUE(editor.Run(rect::kGotoNext).has_value());
  EXPECT_EQ(owner.CurrentTime(), 3000);
  EXPECT_FALSE(editor.Run(rect::kGotoNext).has_value());

  // Between keys there is no key to delete.
  owner.SetCurrentTime(2500);
  EXPECT_FALSE(editor.Run(rect::kDelete).has_value());
  EXPECT_FALSE(editor.Run(rect::kDeletePrevious).has_value());

  owner.SetCurrentTime(2000);
  // At 2000, Delete Following removes the 3000 key from all four edges, Delete Previous removes
  // the 1000 key and Delete removes the 2000 key itself; each reports only changed.
  EXPECT_EQ(editor.Run(rect::kDeleteFollowing), kResultChanged);
  for (StringId id : ids) EXPECT_EQ(owner.Variables().ById(id)->KeyCount(), 2);
  EXPECT_EQ(editor.Run(rect::kDeletePrevious), kResultChanged);
  for (StringId id : ids) EXPECT_EQ(owner.Variables().ById(id)->KeyCount(), 1);
  EXPECT_EQ(editor.Run(rect::kDelete), kResultChanged);
  for (StringId id : ids) EXPECT_EQ(owner.Variables().ById(id)->KeyCount(), 0);
  ExpectRect(editor.Rectangle(), FractionRect{0, 0, 1, 1});  // the defaults, read again

  // Use Start To End keeps the value at the current time from start to end.
  owner.Variables().SetKey(kVarDestLeft, 0, 0.0);
  owner.Variables().SetKey(kVarDestLeft, 4000, 0.4);
  owner.SetCurrentTime(1000);
  EXPECT_EQ(editor.Run(rect::kUseStartToEnd), kResultChanged);
  for (StringId id : ids) {
    ASSERT_EQ(owner.Variables().ById(id)->KeyCount(), 1);
    EXPECT_EQ(owner.Variables().ById(id)->KeyAt(0).time, 1000);
  }
  EXPECT_DOUBLE_EQ(owner.GetValueAt(0, kVarDestLeft), 0.1);
  EXPECT_DOUBLE_EQ(owner.GetValueAt(9000, kVarDestLeft), 0.1);
  // Right had no keys, so its single key holds its default 1.0 and every time evaluates to that.
  EXPECT_DOUBLE_EQ(owner.GetValueAt(9000, kVarDestRight), 1.0);
}

TEST_F(RectangleEditorTest, DraggingCornersEdgesAndTheBody) {
  // Reference area 400 × 200 at (100, 100); the quarter rectangle is (200, 150) … (300, 250), a square.
  struct Case {
    const char* name;
    FractionRect start;
    Point from, to;
    Part part;
    FractionRect want;
  };
  const FractionRect quarter{0.25, 0.25, 0.5, 0.75};
  // Worked examples: x = 140 is 40 pixels into the 400-pixel area, 0.1. The body moved by (+40,
  // -20) pixels shifts by (0.1, -0.1); to (0, 0) it moves (-240, -210), that is (-0.6, -1.05),
  // with no clamping. Narrow box: (170, 190) is 80 and 10 pixels from the centre, so the smaller
  // 10 gives 240 … 260 by 190 … 210.
  const Case cases[] = {
      {"left edge", quarter, {200, 200}, {140, 200}, Part::kLeft, {0.1, 0.25, 0.5, 0.75}},
      {"left edge past the right edge stops there",
       quarter,
       {200, 200},
       {450, 170},
       Part::kLeft,
       {0.5, 0.25, 0.5, 0.75}},
      {"right edge past the left edge stops there",
       quarter,
       {300, 200},
       {120, 200},
       Part::kRight,
       {0.25, 0.25, 0.25, 0.75}},
      {"top edge past the bottom edge stops there",
       quarter,
       {250, 150},
       {250, 290},
       Part::kTop,
       {0.25, 0.75, 0.5, 0.75}},
      {"bottom edge past the top edge stops there",
       quarter,
       {250, 250},
       {250, 50},
       Part::kBottom,
       {0.25, 0.25, 0.5, 0.25}},
      {"bottom edge", quarter, {250, 250}, {250, 280}, Part::kBottom, {0.25, 0.25, 0.5, 0.9}},
      {"body", quarter, {240, 210}, {280, 190}, Part::kBody, {0.35, 0.15, 0.6, 0.65}},
      {"body out of the frame", quarter, {240, 210}, {0, 0}, Part::kBody, {-0.35, -0.8, -0.1, -0.3}},
      // A corner keeps the centre (250, 200) and the square shape: the smaller distance decides.
      {"corner, narrow box", quarter, {200, 150}, {170, 190}, Part::kTopLeft, {0.35, 0.45, 0.4, 0.55}},
      {"corner, square box", quarter, {300, 250}, {350, 300}, Part::kBottomRight, {0.125, 0, 0.625, 1}},
      {"corner across the centre", quarter, {300, 150}, {230, 260}, Part::kTopRight, {0.325, 0.4, 0.425, 0.6}},
      // A rectangle without width has no shape to keep: the corner takes the whole box and it grows again.
      {"corner of a rectangle without width",
       {0.5, 0.25, 0.5, 0.75},
       {300, 150},
       {340, 220},
       Part::kTopLeft,
       {0.4, 0.4, 0.6, 0.6}},
  };
  // For the rectangle without width the centre is (300, 200) and the pointer is 40 and 20 away, so
  // the whole box 260 … 340 by 180 … 220 is taken, 0.4 … 0.6 each way.
  test::FakeWindow window;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.SetRectangle(c.start);
    // Called after SetRectangle in every case, so PartAt tests the handles of this rectangle.
    editor.PlaceHandles(4);
    EXPECT_EQ(editor.PartAt(c.from.x, c.from.y), c.part);
    // Reset so each case shows its own capture.
    window.captured = false;
    // A press on a part grabs it and asks for capture, which the fake window records.
    const int pressed = editor.OnMouse(&window, WM_LBUTTONDOWN, c.from.x, c.from.y, MK_LBUTTON);
    EXPECT_EQ(pressed & kResultCapture, kResultCapture);
    EXPECT_EQ(editor.Grabbed(), c.part);
    EXPECT_TRUE(window.captured);
    // Each move commits, so it returns changed and redraw; the keys are checked after release.
    EXPECT_EQ(editor.OnMouse(&window, WM_MOUSEMOVE, c.to.x, c.to.y, MK_LBUTTON), kResultChanged | kResultRedraw);
    // Release drops both the grab and the capture.
    EXPECT_EQ(editor.OnMouse(&window, WM_LBUTTONUP, c.to.x, c.to.y, 0), kResultRelease | kResultRedraw);
    EXPECT_FALSE(window.captured);
    EXPECT_EQ(editor.Grabbed(), Part::kNone);
    ExpectRect(editor.Rectangle(), c.want);
    ExpectRect(Stored(), c.want);
    // A drag of any part, even one that moves only the bottom edge, selects the left edge.
    EXPECT_EQ(owner.Variables().CurrentVariable(), kVarDestLeft);
  }
}

TEST_F(RectangleEditorTest, APressMissingEverythingAndMovesWithoutAGrab) {
  test::FakeWindow window;
  editor.SetRectangle(FractionRect{0.25, 0.25, 0.5, 0.75});
  editor.PlaceHandles(4);
  // (450, 120) is outside the rectangle's pixels 200 … 300 by 150 … 250, so the press grabs
  // nothing and returns no flags.
  EXPECT_EQ(editor.OnMouse(&window, WM_LBUTTONDOWN, 450, 120, MK_LBUTTON), 0);
  EXPECT_EQ(editor.Grabbed(), Part::kNone);
  EXPECT_FALSE(window.captured);
  // Moves and releases without a grab change nothing; the cursor tells what is under the pointer.
  struct Case {
    Point at;
    CursorShape cursor;
  };
  // (200, 150) is the top-left corner, (200, 200) the middle of the left edge, (250, 250) the
  // middle of the bottom edge, (260, 210) inside the body and (450, 120) outside; each cursor
  // follows from the part there.
  for (const Case c : {Case{{200, 150}, CursorShape::kPick}, Case{{200, 200}, CursorShape::kHorizontalResize},
                       Case{{250, 250}, CursorShape::kVerticalResize}, Case{{260, 210}, CursorShape::kFourWay},
                       Case{{450, 120}, CursorShape::kArrow}}) {
    EXPECT_EQ(editor.OnMouse(&window, WM_MOUSEMOVE, c.at.x, c.at.y, 0), 0);
    EXPECT_EQ(window.cursor, c.cursor);
  }
  // A release without a grab returns 0 and leaves the variables untouched.
  EXPECT_EQ(editor.OnMouse(&window, WM_LBUTTONUP, 260, 210, 0), 0);
  EXPECT_FALSE(owner.HasKeyAt(kVarDestLeft));
  EXPECT_EQ(editor.OnMouse(&window, WM_KEYUP, 260, 210, VK_F1), kResultRedraw);  // help on the caption
  // Without a reference area a drag changes nothing.
  editor.OnMouse(&window, WM_LBUTTONDOWN, 260, 210, MK_LBUTTON);
  editor.SetReferenceArea(Rect{});
  EXPECT_EQ(editor.OnMouse(&window, WM_MOUSEMOVE, 300, 250, MK_LBUTTON), 0);
  // The release still ends the grab and reports release, even though nothing changed.
  EXPECT_EQ(editor.OnMouse(&window, WM_LBUTTONUP, 300, 250, 0) & kResultRelease, kResultRelease);
  EXPECT_FALSE(owner.HasKeyAt(kVarDestLeft));
}

TEST_F(RectangleEditorTest, AnUnboundEditorIgnoresEverything) {
  test::FakeWindow window;
  RectangleEditor e;
  e.SetReferenceArea(kReference);
  e.SetOuterArea(Rect{0, 0, 600, 400});
  // Areas, rectangle and handles can be set without an owner; only the actions on variables are
  // refused.
  e.SetRectangle(FractionRect{0.25, 0.25, 0.5, 0.75});
  e.PlaceHandles(4);
  const FractionRect before = e.Rectangle();
  env.dialogs.ClearAsked();
  // An answer is pushed so that any menu shown would run Reset; the empty record of requests shows
  // that none was asked for.
  env.dialogs.Push(ScriptedAnswer::Menu(rect::kReset));
  for (std::uint32_t message : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_RBUTTONDOWN}) {
    EXPECT_EQ(e.OnMouse(&window, message, 200, 200, 0), 0);
  }
  EXPECT_EQ(e.Grabbed(), Part::kNone);
  int flags = 12345;
  for (StringId command : {rect::kOptions, rect::kReset, rect::kBeyondRight, rect::kNextKeyFrame, rect::kCopy}) {
    EXPECT_FALSE(e.OnCommand(&window, command, &flags));
    EXPECT_FALSE(e.Run(command).has_value());
    // Nothing is offered without an owner, for any command.
    EXPECT_FALSE(e.Offers(command, RectangleEditor::Conditions::kHeadless));
  }
  EXPECT_TRUE(env.dialogs.Asked().empty());
  EXPECT_FALSE(RectClipboard().filled);
  EXPECT_EQ(e.Commit(), 0);
  EXPECT_EQ(e.Rectangle(), before);
  EXPECT_FALSE(window.captured);

  // Detaching a bound editor makes it unbound again.
  editor.Bind(nullptr, 0, 0, 0, 0);
  EXPECT_FALSE(editor.IsBound());
  EXPECT_EQ(editor.OnMouse(&window, WM_RBUTTONDOWN, 200, 200, 0), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

TEST_F(RectangleEditorTest, TheEmbeddedButtonsSendTheirCommandsToTheEditor) {
  test::FakeWindow window;
  // An application over the fake window provides the surface manager that the buttons are created
  // on.
  Application app(&window, SurfaceManager::Create, 0x409);
  ASSERT_NE(app.Surfaces(), nullptr);
  // Attach creates the embedded buttons, and the options button's caption is the options command's
  // string id.
  ASSERT_TRUE(editor.Attach(nullptr, app.Surfaces(), &app, kHeadingDestinationRectangle, kHeadingDestinationRectangle));
  for (int i = 0; i < RectangleEditor::kButtonCount; ++i) EXPECT_TRUE(editor.EmbeddedButton(i).IsValid());
  EXPECT_EQ(editor.EmbeddedButton(RectangleEditor::kButtonOptions).Caption(), rect::kOptions);
  // The buttons get rectangles away from the reference area: options at (10, 10) … (50, 30), next
  // key at (60, 10) … (90, 30).
  editor.EmbeddedButton(RectangleEditor::kButtonOptions).SetRect(Rect{10, 10, 50, 30});
  editor.EmbeddedButton(RectangleEditor::kButtonNextKey).SetRect(Rect{60, 10, 90, 30});
  editor.SetRectangle(FractionRect{0.25, 0.25, 0.5, 0.75});

  env.dialogs.Push(ScriptedAnswer::Menu(rect::kReset));
  // A press inside the options button goes to that button, which then holds the mouse instead of
  // the editor's body.
  EXPECT_EQ(editor.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON) & kResultCapture, kResultCapture);
  EXPECT_EQ(editor.CapturedChild(), &editor.EmbeddedButton(RectangleEditor::kButtonOptions));
  editor.OnMouse(&window, WM_MOUSEMOVE, 300, 200, MK_LBUTTON);  // over the rectangle: still the button's
  // The move over the rectangle did not drag it.
  EXPECT_FALSE(owner.HasKeyAt(kVarDestLeft));
  // Releasing over the button sends kOptions to the editor, which shows the menu; the scripted
  // Reset answer commits the full frame.
  const int released = editor.OnMouse(&window, WM_LBUTTONUP, 20, 20, 0);
  EXPECT_EQ(released & kResultRelease, kResultRelease);
  EXPECT_EQ(editor.CapturedChild(), nullptr);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  EXPECT_TRUE(owner.HasKeyAt(kVarDestLeft));
  ExpectRect(Stored(), FractionRect{0, 0, 1, 1});

  // With a key at 2500, a press and release on the next key button move the owner's time from 1500
  // to that key.
  owner.Variables().SetKey(kVarDestLeft, 2500, 0.5);
  editor.OnMouse(&window, WM_LBUTTONDOWN, 70, 20, MK_LBUTTON);
  editor.OnMouse(&window, WM_LBUTTONUP, 70, 20, 0);
  EXPECT_EQ(owner.CurrentTime(), 2500);
}

// ---------------------------------------------------------------------------------------------------------
// Headless

/// A clip with a 400 × 200 picture and the clip variables, its first editor bound to the source edges as
/// import binds it.
std::unique_ptr<Clip> PictureClip() {
  auto clip = std::make_unique<Clip>();
  // The 400 × 200 picture supplies the pixel size used when there is no layout.
  clip->SetPicture(Surface::Create(400, 200));
  clip->DeclareClipVariables(false);
  // Editor 0 bound to the source edges is the one RunRectangleCommand acts on.
  clip->RectEditor(0).Bind(clip.get(), kVarSourceLeft, kVarSourceTop, kVarSourceRight, kVarSourceBottom);
  clip->Apply();
  return clip;
}

FractionRect SourceAt(const Clip& clip) {
  // Evaluated at the clip's current time, so source edges come back limited to the frame.
  return FractionRect{clip.GetValue(kVarSourceLeft), clip.GetValue(kVarSourceTop), clip.GetValue(kVarSourceRight),
                      clip.GetValue(kVarSourceBottom)};
}

TEST(RectangleCommand, TheMenuCommandsAreItsEntries) {
  // The twelve listed ids plus 57 … 69 are the menu's entries; the submenu headings and other
  // commands such as kOptions are not.
  std::vector<StringId> want{36, 156, 157, 221, 222, 233, 234, 262, 263, 264, 265, 474};
  for (StringId id = 57; id <= 69; ++id) want.push_back(id);
  std::vector<StringId> got = RectangleEditor::MenuCommands();
  // Sorted on both sides, so the order in which MenuCommands lists them does not matter.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  for (StringId id : {0, 70, 71, 224, 375, 612, 613}) EXPECT_FALSE(RectangleEditor::IsMenuCommand(id)) << id;
}

TEST(RectangleCommand, EveryClipEmbedsTwoUnboundEditors) {
  Clip clip;
  // kRectangleEditorCount editors, each unbound with no owner and each a distinct object.
  for (int i = 0; i < kRectangleEditorCount; ++i) {
    EXPECT_FALSE(clip.RectEditor(i).IsBound());
    EXPECT_EQ(clip.RectEditor(i).Owner(), nullptr);
  }
  EXPECT_NE(&clip.RectEditor(0), &clip.RectEditor(1));
  // With no bound editor the command has nothing to run on and reports false.
  EXPECT_FALSE(RunRectangleCommand(clip, rect::kReset));
}

TEST(RectangleCommand, RunsOnTheFirstEditorWithTheClipsValuesAtItsTime) {
  test::TestEnv env;
  RectClipboard() = RectangleClipboard{};
  auto clip = PictureClip();
  // Keys at 2000 set the source rectangle to {0.25, 0.25, 0.5, 0.5}, and Apply settles them so
  // Pending starts false.
  clip->Variables().SetKey(kVarSourceLeft, 2000, 0.25);
  clip->Variables().SetKey(kVarSourceTop, 2000, 0.25);
  clip->Variables().SetKey(kVarSourceRight, 2000, 0.5);
  clip->Variables().SetKey(kVarSourceBottom, 2000, 0.5);
  clip->Apply();
  clip->SetCurrentTime(2000);
  EXPECT_FALSE(clip->Pending());
  // The editor's own rectangle does not matter: the command starts from the variables.
  clip->RectEditor(0).SetRectangle(FractionRect{0.9, 0.9, 0.95, 0.95});
  int flags = 0;
  // Beyond Right moves the quarter to 0.5 … 0.75 even though the reference area is empty.
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kBeyondRight, &flags));  // no layout: offered anyway
  EXPECT_EQ(flags & kResultChanged, kResultChanged);
  EXPECT_TRUE(clip->Pending());
  ExpectRect(SourceAt(*clip), FractionRect{0.5, 0.25, 0.75, 0.5});
  EXPECT_EQ(clip->Variables().ById(kVarSourceLeft)->KeyCount(), 1);  // replaced the key at 2000
  EXPECT_EQ(clip->Variables().CurrentVariable(), kVarSourceLeft);
  EXPECT_TRUE(clip->RectEditor(0).ReferenceArea().IsEmpty());  // the layout is left as it was

  // Source edges hold what is written and evaluate inside the frame.
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kReset));
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kBeyondRight));
  const Variable* right = clip->Variables().ById(kVarSourceRight);
  EXPECT_DOUBLE_EQ(right->KeyAt(0).value, 2.0);
  ExpectRect(SourceAt(*clip), FractionRect{1, 0, 1, 1});
}

TEST(RectangleCommand, TheConditionsThatDoNotDependOnTheLayoutApply) {
  test::TestEnv env;
  RectClipboard() = RectangleClipboard{};
  auto clip = PictureClip();
  clip->SetCurrentTime(1000);
  struct Step {
    StringId command;
    bool done;
  };
  // In order: each step sees what the steps before it did.
  const Step steps[] = {
      {rect::kPaste, false},             // empty clipboard
      {rect::kPasteAspectRatio, false},  // empty clipboard
      {rect::kDelete, false},            // no key at 1000
      {rect::kDeletePrevious, false},
      {rect::kDeleteFollowing, false},
      {rect::kGotoNext, false},  // no keys at all
      {rect::kGotoPrevious, false},
      {rect::kLeftToLeft, true},  // the frame's edges already: offered without a layout
      {rect::kRightToRight, true},
      {rect::kTopToTop, true},
      {rect::kBottomToBottom, true},
      {rect::kDelete, true},  // the snaps keyed 1000
      {rect::kCopy, true},
      {rect::kPaste, true},
      {rect::kPasteAspectRatio, true},
      {rect::kDeleteFollowing, true},
      {rect::kUseStartToEnd, true},
      {rect::kToCenter, true},
      {rect::kToWidth, true},
      {rect::kToHeight, true},
      {rect::kOptions, false},  // not a menu action
      {rect::kNextKeyFrame, false},
      {rect::kEditMenu, false},
      {9999, false},
  };
  // Each expected result follows from the state the earlier steps left: the snaps key 1000, Delete
  // removes those keys, and Copy fills the clipboard for both Pastes; ids that are not menu
  // actions, such as 9999, are refused.
  for (const Step& s : steps) {
    EXPECT_EQ(RunRectangleCommand(*clip, s.command), s.done) << s.command;
  }
  for (StringId command : {rect::kBeyondLeft, rect::kBeyondTop, rect::kBeyondBottom, rect::kBeyondTopLeft,
                           rect::kBeyondTopRight, rect::kBeyondBottomLeft, rect::kBeyondBottomRight}) {
    // The Move Outside commands run headless, although the interactive menu offers them only with
    // an outer area larger than the reference area.
    EXPECT_TRUE(RunRectangleCommand(*clip, command)) << command;
  }

  // A zero-sized rectangle: To Width and To Height are offered but have nothing to scale.
  clip->Variables().SetKey(kVarSourceBottom, 1000, 0.0);
  clip->Variables().SetKey(kVarSourceTop, 1000, 0.0);
  EXPECT_FALSE(RunRectangleCommand(*clip, rect::kToWidth));
  EXPECT_FALSE(RunRectangleCommand(*clip, rect::kToHeight));
  // Copied, it has no aspect ratio to paste.
  EXPECT_TRUE(RunRectangleCommand(*clip, rect::kCopy));
  // Copying it fills the clipboard without a ratio, so only plain Paste still runs.
  EXPECT_FALSE(RunRectangleCommand(*clip, rect::kPasteAspectRatio));
  EXPECT_TRUE(RunRectangleCommand(*clip, rect::kPaste));
}

TEST(RectangleCommand, PixelRatiosAreThePicturesWithoutALayout) {
  test::TestEnv env;
  RectClipboard() = RectangleClipboard{};
  auto clip = PictureClip();  // 400 × 200
  for (StringId id : {kVarSourceLeft, kVarSourceTop}) clip->Variables().SetKey(id, 0, 0.0);
  clip->Variables().SetKey(kVarSourceRight, 0, 0.25);
  clip->Variables().SetKey(kVarSourceBottom, 0, 0.5);
  // Without a layout the picture is the pixel frame at the origin: 0.25 of 400 and 0.5 of 200 is
  // 100 × 100 at (0, 0).
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kCopy));  // 100 × 100 pixels of the picture
  EXPECT_DOUBLE_EQ(RectClipboard().ratio, 1.0);
  EXPECT_EQ(RectClipboard().pixels, (Rect{0, 0, 100, 100}));
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kReset));
  // The square ratio fitted into the full 400 × 200 picture is 200 × 200, 0.5 of the width,
  // centred at 0.25 … 0.75.
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kPasteAspectRatio));
  ExpectRect(SourceAt(*clip), FractionRect{0.25, 0, 0.75, 1});  // a square of the picture, centred
  ASSERT_TRUE(RunRectangleCommand(*clip, rect::kPaste));
  ExpectRect(SourceAt(*clip), FractionRect{0, 0, 0.25, 0.5});
  // This test has no fixture to reset the shared clipboard, so it empties it itself.
  RectClipboard() = RectangleClipboard{};
}

}  // namespace
}  // namespace corvex
