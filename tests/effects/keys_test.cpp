/*
 * Tests the colour and shape key effects and the "Adjust With" effects that adjust only what a key
 * keeps. The first tests drive the colour picker of a `KeyColourEffect` through layout, mouse and
 * key events, using `RecordingPage` as parent and `test::FakeWindow` as the page that gets
 * sampled. After these come plain reference formulas, one pixel at a time, for RGB windows, YUV
 * chroma, brightness dominance and shape alpha bands, and each type's output from
 * `test::RunEffect` must match them exactly. The last tests check rules that hold for all 36
 * types: equal output on one and two threads, no change outside the area, and how a failed lock is
 * handled.
 */
#include "effects/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "effects/catalogue.h"
#include "platform/page_painter.h"
#include "platform/row_slicer.h"
#include "tests/support/effect_runner.h"
#include "tests/support/fake_window.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// Stands in for the clip page: keeps the tool tip and help topic its children ask for.
class RecordingPage : public Element {
 public:
  // Keeps the requested text and rectangle so a test can check what the hovered child asked for,
  // and always reports success.
  bool ShowTooltip(StringId text, int left, int top, int right, int bottom) override {
    tip = text;
    tip_rect = Rect{left, top, right, bottom};
    return true;
  }
  // Keeps the requested topic and gives it back unchanged.
  int ShowHelp(StringId topic) override {
    help = topic;
    return topic;
  }
  // Zero means nothing has been requested yet, and the F1 test relies on that to see that another
  // key asks for no help.
  StringId tip = 0;
  Rect tip_rect;
  StringId help = 0;
};

// Builds the effect with null arguments and downcasts it. On success ownership moves from `made`
// to the returned pointer. On failure `made` still owns the effect and destroys it on return, and
// a null pointer comes back.
std::unique_ptr<KeyColourEffect> KeyEffect(StringId type) {
  auto made = CreateVideoEffect(type, nullptr, nullptr, nullptr);
  auto* key = dynamic_cast<KeyColourEffect*>(made.get());
  if (key) made.release();
  return std::unique_ptr<KeyColourEffect>(key);
}

// Ties the picker to the class. Each of the nine listed types is a `KeyColourEffect` with a picker
// row, and each of the five others is not one and lays out with no control at all.
TEST(ColourPicker, EveryKeyColourEffectHasOneAndNoOtherEffectDoes) {
  test::TestEnv env;
  for (StringId type : {28, 130, 29, 131, 419, 252, 253, 254, 255}) {
    auto key = KeyEffect(type);
    ASSERT_NE(key, nullptr) << type;
    // The control takes a 20-pixel row from the top, so a 100x100 rect leaves (0, 20, 100, 100)
    // for the rest.
    EXPECT_EQ(key->LayoutControl(Rect{0, 0, 100, 100}), (Rect{0, 20, 100, 100})) << type;
  }
  for (StringId type : {31, 181, 550, 103, 266}) {
    auto other = CreateVideoEffect(type, nullptr, nullptr, nullptr);
    EXPECT_EQ(dynamic_cast<KeyColourEffect*>(other.get()), nullptr) << type;
    // A reference `dynamic_cast` throws `std::bad_cast` for a non-`Effect`, which fails the test
    // instead of dereferencing null.
    auto& e = dynamic_cast<Effect&>(*other);
    EXPECT_EQ(e.Layout(0, 0, 100, 100), (Rect{0, 0, 100, 100})) << type;
    EXPECT_TRUE(e.ControlRect().IsEmpty()) << type;
  }
}

TEST(ColourPicker, LayoutTakesOneRowFromTheTop) {
  test::TestEnv env;
  auto key = KeyEffect(29);
  // Rects read left, top, right, bottom: the swatch row becomes 40 … 60 and the returned rest
  // starts at 60.
  EXPECT_EQ(key->Layout(10, 40, 210, 300), (Rect{10, 60, 210, 300}));
  EXPECT_EQ(key->ControlRect(), (Rect{10, 40, 210, 60}));
  EXPECT_EQ(key->GetRect(), (Rect{10, 40, 210, 300}));
  // With a height of 12, less than the 20-pixel row, the control takes all 12 rows and the rest is
  // the empty (0, 12, 50, 12), whose top equals its bottom.
  EXPECT_EQ(key->Layout(0, 0, 50, 12), (Rect{0, 12, 50, 12}));
  EXPECT_EQ(key->ControlRect(), (Rect{0, 0, 50, 12}));
}

// Pressing in the swatch captures the pointer, a captured move samples the page pixel under the
// pointer into the three key variables, and the release samples once more and lets go.
TEST(ColourPicker, DragPicksThePagePixelUnderThePointer) {
  test::TestEnv env;
  test::FakeWindow window(320, 240);
  // A black page means any non-black key colour can only come from one of the two planted pixels.
  window.Page().Fill(0xFF000000);
  // Row 100, column 150 is the point (150, 100) in `OnMouse` coordinates.
  window.Page().Row(100)[150] = 0xFF336699;
  // Half alpha, to show that only the RGB bytes are taken.
  window.Page().Row(120)[200] = 0x80FF00FE;
  RecordingPage page;
  auto key = KeyEffect(29);
  key->SetParent(&page);
  // Keys written by the picker land at this time, which the loop further down checks.
  key->SetCurrentTime(500);
  key->Layout(10, 40, 210, 300);

  // Outside the swatch the picker is not involved.
  EXPECT_EQ(key->OnMouse(&window, WM_LBUTTONDOWN, 150, 100, MK_LBUTTON) & kResultCapture, 0);
  EXPECT_FALSE(key->ControlCaptured());

  // (20, 45) lies inside the swatch rect (10, 40, 210, 60).
  EXPECT_EQ(key->OnMouse(&window, WM_LBUTTONDOWN, 20, 45, MK_LBUTTON), kResultCapture);
  EXPECT_TRUE(key->ControlCaptured());
  EXPECT_TRUE(window.captured);
  // A press alone writes no key, and only moving or releasing samples.
  EXPECT_FALSE(key->HasKeyAt(kVarKeyRed));

  EXPECT_EQ(key->OnMouse(&window, WM_MOUSEMOVE, 150, 100, MK_LBUTTON),
            kResultChanged | kResultInvalidate | kResultRedraw);
  // Each byte maps to byte / 255, so 0x33 becomes 0.2.
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyRed), 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyGreen), 0x66 / 255.0);
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyBlue), 0x99 / 255.0);
  // The three variables come back as an opaque colour.
  EXPECT_EQ(key->KeyColour(), 0xFF336699u);

  // Buttons are up, so the release flags are 0. It lands on the second planted pixel at (200,
  // 120).
  const int up = key->OnMouse(&window, WM_LBUTTONUP, 200, 120, 0);
  EXPECT_NE(up & kResultRelease, 0);
  EXPECT_NE(up & kResultChanged, 0);
  EXPECT_FALSE(key->ControlCaptured());
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(key->KeyColour(), 0xFFFF00FEu);  // the page's alpha plays no part
  // Both the move and the release wrote at time 500, and one key each means the second write
  // replaced the first.
  for (StringId id : {kVarKeyRed, kVarKeyGreen, kVarKeyBlue}) {
    const Variable* v = key->Variables().ById(id);
    ASSERT_EQ(v->KeyCount(), 1);
    EXPECT_EQ(v->KeyAt(0).time, 500);
  }
  // The picker marks the variable set edited, as the page would for a manual change.
  EXPECT_TRUE(key->Variables().Edited());

  // Released, a move outside the swatch leaves the colour alone.
  key->OnMouse(&window, WM_MOUSEMOVE, 150, 100, 0);
  EXPECT_EQ(key->KeyColour(), 0xFFFF00FEu);
}

// The picked colour is what the effect works with: the keys cut it, "RGB Key Color" leaves it alone while
// adjusting the rest, the bubble fills with it.
TEST(ColourPicker, WhatIsPickedIsWhatTheEffectUses) {
  test::TestEnv env;
  // Two opaque colours, so keying shows up as alpha going from 0xFF to 0 with RGB kept.
  constexpr std::uint32_t kPicked = 0xFF3C78B4, kOther = 0xFFC8A050;
  test::FakeWindow window(320, 240);
  window.Page().Fill(0xFF000000);
  window.Page().Row(100)[150] = kPicked;
  struct Case {
    StringId type;
    std::uint32_t picked_becomes, other_becomes;  // on a picture of the picked colour and another one
  };
  // The RGB and chroma keys cut the picked colour and keep the other, the inverted RGB key does
  // the reverse, and the adjuster raises red only on pixels other than the key colour: 0xC8 + 255
  // clamps to 0xFF.
  const Case cases[] = {
      {kEffectRgbKey, kPicked & 0x00FFFFFFu, kOther},
      {kEffectRgbKeyInverted, kPicked, kOther & 0x00FFFFFFu},
      {kEffectChromaKey, kPicked & 0x00FFFFFFu, kOther},
      {kEffectRgbKeyColour, kPicked, 0xFFFFA050},  // Adjust Red 1 everywhere but on the key colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto key = KeyEffect(c.type);
    key->Layout(10, 40, 210, 300);
    // The swatch press followed by a release over the `kPicked` pixel at (150, 100) is the whole
    // pick gesture, with no move in between.
    key->OnMouse(&window, WM_LBUTTONDOWN, 20, 45, MK_LBUTTON);
    key->OnMouse(&window, WM_LBUTTONUP, 150, 100, 0);
    ASSERT_EQ(key->KeyColour(), kPicked);
    // Set for every type but read only by the adjusting one, so it leaves the keys' results alone.
    key->Variables().SetKey(kVarAdjustRed, 0, 1);
    const std::vector<std::uint32_t> picture = {kPicked, kOther, kPicked, kOther};
    auto source = test::SurfaceOf(4, picture);
    auto destination = test::SurfaceOf(4, picture);
    // `Process` reports success with 1 over the 4x1 area.
    ASSERT_EQ(key->Process(source.get(), destination.get(), 0, 0, 4, 1), 1);
    EXPECT_EQ(test::PixelsOf(*destination),
              (std::vector<std::uint32_t>{c.picked_becomes, c.other_becomes, c.picked_becomes, c.other_becomes}));
  }
  // The bubble type is also a `KeyColourEffect`, so the same gesture sets its fill colour.
  auto bubble = KeyEffect(kEffectBubble);
  bubble->Layout(10, 40, 210, 300);
  bubble->OnMouse(&window, WM_LBUTTONDOWN, 20, 45, MK_LBUTTON);
  bubble->OnMouse(&window, WM_LBUTTONUP, 150, 100, 0);
  auto source = test::Filled(4, 4, kOther);
  auto destination = test::Filled(4, 4, kOther);
  ASSERT_EQ(bubble->Process(source.get(), destination.get(), 0, 0, 4, 4), 1);
  EXPECT_EQ(destination->PixelAt(0, 0), kPicked & 0x00FFFFFFu);  // outside the ellipse: the colour, alpha 0
}

// Hovering over the swatch with no button shows the pick cursor and a tip over the swatch rect,
// and F1 asks the parent for help.
TEST(ColourPicker, HoverShowsThePickCursorTipAndHelp) {
  test::TestEnv env;
  test::FakeWindow window;
  RecordingPage page;
  auto key = KeyEffect(419);
  key->SetParent(&page);
  key->Layout(0, 100, 300, 400);

  // With no button down the move returns no result bits and picks nothing.
  EXPECT_EQ(key->OnMouse(&window, WM_MOUSEMOVE, 150, 110, 0), 0);
  EXPECT_EQ(window.cursor, CursorShape::kPick);
  EXPECT_EQ(page.tip, 566);
  // The tip covers exactly the swatch row: 100 … 120 of the laid-out rect.
  EXPECT_EQ(page.tip_rect, (Rect{0, 100, 300, 120}));
  EXPECT_FALSE(key->HasKeyAt(kVarKeyRed));

  // Any key other than F1 is ignored for help, so `help` stays 0.
  key->OnMouse(&window, WM_KEYUP, 150, 110, VK_F1 + 1);
  EXPECT_EQ(page.help, 0);
  key->OnMouse(&window, WM_KEYUP, 150, 110, VK_F1);
  EXPECT_EQ(page.help, 616);
}

// Painting fills exactly the swatch rect with the opaque key colour.
TEST(ColourPicker, SwatchShowsTheKeyColour) {
  test::TestEnv env;
  auto key = KeyEffect(28);
  key->Variables().SetKey(kVarKeyRed, 0, 1.0);
  key->Variables().SetKey(kVarKeyGreen, 0, 0.5);
  key->Variables().SetKey(kVarKeyBlue, 0, -0.25);  // bounded to 0
  // Bytes truncate: 1.0 gives 0xFF, 0.5 × 255 = 127.5 gives 0x7F, and the clamped blue gives 0.
  EXPECT_EQ(key->KeyColour(), 0xFFFF7F00u);
  // The swatch becomes (4, 8, 204, 28).
  key->Layout(4, 8, 204, 108);

  PageSurface page;
  ASSERT_TRUE(page.Resize(240, 120));
  page.Fill(0xFF101010);
  {
    PagePainter painter(page);
    key->Paint(painter);
  }
  // The top-left and bottom-right pixels inside the swatch are painted. Right and bottom are
  // exclusive, so 203 and 27 are the last ones.
  EXPECT_EQ(page.PixelAt(4, 8), 0xFFFF7F00u);
  EXPECT_EQ(page.PixelAt(203, 27), 0xFFFF7F00u);
  // One row below and one column left of the swatch the background stays.
  EXPECT_EQ(page.PixelAt(4, 28), 0xFF101010u);
  EXPECT_EQ(page.PixelAt(3, 8), 0xFF101010u);
}

// ---- Plain references: each formula written out directly, one pixel at a time.

using Pixels = std::vector<std::uint32_t>;

// Pixels are ARGB with alpha in the top byte, and these four read one channel each as 0 … 255.
int A(std::uint32_t p) {
  return static_cast<int>(p >> 24);
}
int R(std::uint32_t p) {
  return static_cast<int>((p >> 16) & 0xFF);
}
int G(std::uint32_t p) {
  return static_cast<int>((p >> 8) & 0xFF);
}
int B(std::uint32_t p) {
  return static_cast<int>(p & 0xFF);
}
// A keyed pixel keeps its RGB and loses all alpha.
std::uint32_t Cut(std::uint32_t p) {
  return p & 0x00FFFFFFu;
}

// Clamps to 0 … 1, then truncates the 255 scale: 0.1 gives 25.5, which becomes 25, and −0.25 gives
// 0.
int Byte(double v) {
  return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0);
}

// Inclusive window around the key, clipped to 0 … 255: key 0 with tolerance 25 allows 0 … 25, and
// key 255 allows 230 … 255.
bool InWindow(int x, int key, int tolerance) {
  return std::max(0, key - tolerance) <= x && x <= std::min(255, key + tolerance);
}

struct Yuv {
  int y, u, v;
  friend bool operator==(const Yuv&, const Yuv&) = default;
};
// Each term is an integer division that truncates toward zero. For (255, 0, 0): Y = 4335 / 64 =
// 67, + 16 = 83; U = −1275 / 32 = −39, + 128 = 89; V = 1785 / 16 = 111, + 128 = 239.
Yuv YuvOf(int r, int g, int b) {
  return {(17 * r) / 64 + g / 2 + (3 * b) / 32 + 16, (-5 * r) / 32 + (-9 * g) / 32 + (7 * b) / 16 + 128,
          (7 * r) / 16 + (-3 * g) / 8 + (-b) / 16 + 128};
}
Yuv YuvOf(std::uint32_t p) {
  return YuvOf(R(p), G(p), B(p));
}

/// Every value a colour or brightness key reads.
struct KeyValues {
  double red = 0, green = 0, blue = 0;
  double red_tolerance = 0.1, green_tolerance = 0.1, blue_tolerance = 0.1;
  double chroma_tolerance = 0.1, luma_tolerance = 0.1;
  double brightness1 = 0, brightness2 = 1;
};

enum class Match { kRgb, kChroma, kBrightness, kRed, kGreen, kBlue };

// Brightness is (r + 2g + b) >> 2, so grey 0x64 gives (100 + 200 + 100) >> 2 = 100. The range is
// taken between the smaller and larger byte, so the two brightness values work in either order.
bool Matches(Match match, const KeyValues& v, std::uint32_t p) {
  const int r = R(p), g = G(p), b = B(p);
  const int l = (r + 2 * g + b) >> 2;
  const int low = std::min(Byte(v.brightness1), Byte(v.brightness2));
  const int high = std::max(Byte(v.brightness1), Byte(v.brightness2));
  const bool in_range = low <= l && l <= high;
  switch (match) {
    case Match::kRgb:
      // All three channels must lie in their own windows, and one channel outside is enough to
      // miss.
      return InWindow(r, Byte(v.red), Byte(v.red_tolerance)) && InWindow(g, Byte(v.green), Byte(v.green_tolerance)) &&
             InWindow(b, Byte(v.blue), Byte(v.blue_tolerance));
    case Match::kChroma: {
      // The key colour goes through `Byte` first, so the key's YUV is computed from truncated
      // bytes the same way as a pixel's.
      const Yuv key = YuvOf(Byte(v.red), Byte(v.green), Byte(v.blue));
      const Yuv yuv = YuvOf(p);
      // U and V share one tolerance and Y has its own, but each component is compared only with
      // the key's same component.
      const int chroma = Byte(v.chroma_tolerance);
      return InWindow(yuv.y, key.y, Byte(v.luma_tolerance)) && InWindow(yuv.u, key.u, chroma) &&
             InWindow(yuv.v, key.v, chroma);
    }
    case Match::kBrightness: return in_range;
    // Ties count, so `>=` lets grey and black match all three channel keys.
    case Match::kRed: return in_range && r >= g && r >= b;
    case Match::kGreen: return in_range && g >= r && g >= b;
    case Match::kBlue: return in_range && b >= g && b >= r;
  }
  // Reached only for a value outside the enumerators.
  return false;
}

struct PixelKey {
  StringId type;
  Match match;
  bool inverted;
};
constexpr PixelKey kPixelKeys[] = {
    {kEffectRgbKey, Match::kRgb, false},
    {kEffectRgbKeyInverted, Match::kRgb, true},
    {kEffectChromaKey, Match::kChroma, false},
    {kEffectChromaKeyInverted, Match::kChroma, true},
    {kEffectBrightnessKey, Match::kBrightness, false},
    {kEffectBrightnessKeyInverted, Match::kBrightness, true},
    {kEffectRedKey, Match::kRed, false},
    {kEffectRedKeyInverted, Match::kRed, true},
    {kEffectGreenKey, Match::kGreen, false},
    {kEffectGreenKeyInverted, Match::kGreen, true},
    {kEffectBlueKey, Match::kBlue, false},
    {kEffectBlueKeyInverted, Match::kBlue, true},
};

// A fully transparent pixel is returned before any matching. Otherwise a match cuts the pixel
// unless the key is inverted, and then only a mismatch cuts it.
std::uint32_t PixelKeyed(const PixelKey& key, const KeyValues& v, std::uint32_t p) {
  if (A(p) == 0) return p;
  return Matches(key.match, v, p) != key.inverted ? Cut(p) : p;
}

/// Runs a colour or brightness key type with every value of `v`.
Pixels RunPixelKey(StringId type, const KeyValues& v, int width, const Pixels& pixels, const Rect& area) {
  return test::RunEffect(type, width, pixels, area,
                         {{kVarKeyRed, v.red},
                          {kVarKeyGreen, v.green},
                          {kVarKeyBlue, v.blue},
                          {kVarRedTolerance, v.red_tolerance},
                          {kVarGreenTolerance, v.green_tolerance},
                          {kVarBlueTolerance, v.blue_tolerance},
                          {kVarChromaTolerance, v.chroma_tolerance},
                          {kVarLumaTolerance, v.luma_tolerance},
                          {kVarBrightness1, v.brightness1},
                          {kVarBrightness2, v.brightness2}});
}

enum class Shape { kCircle, kOval, kRectangle };
struct ShapeKey {
  StringId type;
  Shape shape;
  // False cuts outside the shape and keeps the inside, and true cuts the inside, as the two
  // branches in `ShapeKeyed` show.
  bool keep_outside;
};
constexpr ShapeKey kShapeKeys[] = {
    {kEffectCircleKey, Shape::kCircle, false},
    {kEffectCircleKeyInside, Shape::kCircle, true},
    {kEffectOvalKeyOutside, Shape::kOval, false},
    {kEffectOvalKeyInside, Shape::kOval, true},
    {kEffectRectangleKeyOutside, Shape::kRectangle, false},
    {kEffectRectangleKeyInside, Shape::kRectangle, true},
};

/// The shape key's pixel (x, y) in 32-bit integers, as the formulas give it.
std::uint32_t ShapeKeyed(const ShapeKey& key, double p1, double p2, const Rect& area, int x, int y, std::uint32_t p) {
  if (A(p) == 0) return p;
  const int w = area.right - area.left;
  const int h = area.bottom - area.top;
  const int cx = area.left + w / 2;
  const int cy = area.top + h / 2;
  const double pmax = std::max(p1, p2);
  const double pmin = std::min(p1, p2);
  int scale = 0, m = 0;
  const int dx = x - cx;
  // Oval and rectangle stretch dy by w / h, so their shape follows the area's aspect. This
  // division needs a non-zero h.
  const int dy = key.shape == Shape::kCircle ? y - cy : ((y - cy) * w) / h;
  switch (key.shape) {
    case Shape::kCircle: {
      // The circle uses the longer side, and the oval uses the width only, since dy is already
      // stretched to width scale.
      const int radius = std::max(w, h) / 2 - 2;
      scale = 2 * radius * radius;
      m = dx * dx + dy * dy;
      break;
    }
    case Shape::kOval: {
      const int radius = w / 2 - 2;
      scale = 2 * radius * radius;
      m = dx * dx + dy * dy;
      break;
    }
    case Shape::kRectangle:
      scale = w / 2;
      m = std::max(std::abs(dx), std::abs(dy));
      break;
  }
  const int outer = static_cast<int>(scale * pmax);
  const int inner = static_cast<int>(scale * pmin);
  // If both parameters are equal, the band is zero, but then no m can lie strictly between inner
  // and outer, so the division below is never reached.
  const int band = outer - inner;
  int alpha = A(p);
  if (!key.keep_outside) {
    if (m >= outer) {
      alpha = 0;
    } else if (m > inner) {
      // Linear ramp across the band. With outer 2304, inner 1152 and m 1728, the ramp gives 576 ·
      // 255 / 1152 = 127. `min` keeps the result from raising the pixel's own alpha.
      alpha = std::min(alpha, ((outer - m) * 255) / band);
    }
  } else {
    if (m <= inner) {
      alpha = 0;
    } else if (m < outer) {
      alpha = std::min(alpha, ((m - inner) * 255) / band);
    }
  }
  // RGB stays untouched, and only the alpha byte is replaced.
  return Cut(p) | static_cast<std::uint32_t>(alpha) << 24;
}

// The same pair goes into both the radius and size variables, so circle and box types see the same
// numbers.
Pixels RunShapeKey(StringId type, double p1, double p2, int width, const Pixels& pixels, const Rect& area) {
  return test::RunEffect(type, width, pixels, area,
                         {{kVarRadius1, p1}, {kVarRadius2, p2}, {kVarSize1, p1}, {kVarSize2, p2}});
}

/// What `ShapeKeyed` makes of a whole picture: pixels outside the area stay.
Pixels ShapeKeyedPicture(const ShapeKey& key, double p1, double p2, int width, const Pixels& pixels, const Rect& area) {
  Pixels out = pixels;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i) % width;
    const int y = static_cast<int>(i) / width;
    if (area.Contains(x, y)) out[i] = ShapeKeyed(key, p1, p2, area, x, y, pixels[i]);
  }
  return out;
}

/// Every "Adjust With" type and the key whose visible pixels it adjusts.
struct AdjustWith {
  StringId type;
  StringId key;
};
constexpr AdjustWith kAdjustWith[] = {
    {kEffectRgbKeyColour, kEffectRgbKey},
    {kEffectRgbKeyColourExcluded, kEffectRgbKeyInverted},
    {kEffectChromaKeyColour, kEffectChromaKey},
    {kEffectChromaKeyColourExcluded, kEffectChromaKey},
    {kEffectRedColourKey, kEffectRedKey},
    {kEffectRedColourExcludedKey, kEffectRedKeyInverted},
    {kEffectGreenColourKey, kEffectGreenKey},
    {kEffectGreenColourExcluded, kEffectGreenKeyInverted},
    {kEffectBlueColourKey, kEffectBlueKey},
    {kEffectBlueColourExcludedKey, kEffectBlueKeyInverted},
    {kEffectAdjustBrightnessKey, kEffectBrightnessKey},
    {kEffectAdjustBrightnessKeyInverted, kEffectBrightnessKeyInverted},
    {kEffectRectangleInside, kEffectRectangleKeyOutside},
    {kEffectRectangleOutside, kEffectRectangleKeyInside},
    {kEffectCircleInside, kEffectCircleKey},
    {kEffectCircleOutside, kEffectCircleKeyInside},
    {kEffectOvalInside, kEffectOvalKeyOutside},
    {kEffectOvalOutside, kEffectOvalKeyInside},
};

/// All 36 types: the keys and the "Adjust With" effects.
std::vector<StringId> AllKeyTypes() {
  std::vector<StringId> types;
  for (const PixelKey& k : kPixelKeys) types.push_back(k.type);
  for (const ShapeKey& k : kShapeKeys) types.push_back(k.type);
  for (const AdjustWith& a : kAdjustWith) types.push_back(a.type);
  return types;
}

/// Values that make every key and adjuster of the 36 types do something to a random picture.
constexpr test::Values kBusyValues = {
    {kVarKeyRed, 0.6},          {kVarKeyGreen, 0.3},        {kVarKeyBlue, 0.5},
    {kVarRedTolerance, 0.3},    {kVarGreenTolerance, 0.35}, {kVarBlueTolerance, 0.4},
    {kVarChromaTolerance, 0.2}, {kVarLumaTolerance, 0.3},   {kVarBrightness1, 0.7},
    {kVarBrightness2, 0.25},    {kVarRadius1, 0.2},         {kVarRadius2, 0.45},
    {kVarSize1, 0.7},           {kVarSize2, 0.3},           {kVarAdjustRed, 0.3},
    {kVarAdjustGreen, -0.2},    {kVarAdjustBlue, 0.1},      {kVarAdjustSaturation, 0.4},
    {kVarAdjustOpacity, -0.3},
};

// ---- Colour and brightness keys

TEST(ColourKeys, RgbKeyCutsOnlyPixelsInsideAllThreeWindows) {
  test::TestEnv env;
  // Key colour (0, 1, 0) with tolerances 0.1: byte tolerance 25, so red and blue 0 … 25, green 230 … 255.
  struct Case {
    std::uint32_t pixel;
    bool keyed;
  };
  const Case cases[] = {
      {0xFF14F019, true},   // (20, 240, 25)
      {0xFF1AF000, false},  // (26, 240, 0): red one past its window
      {0xFF0000E6, false},  // (0, 0, 230): green far from its window
      {0xFF00E619, true},   // (0, 230, 25): both window ends
      {0xFF00E519, false},  // (0, 229, 25)
      {0xFF19FF1A, false},  // (25, 255, 26): blue one past
      {0x8000FF00, true},   // any alpha but 0
      {0x0100FF00, true},
  };
  // Each case is one pixel of a single row, so the case index is the pixel index.
  Pixels pixels;
  for (const Case& c : cases) pixels.push_back(c.pixel);
  const int width = static_cast<int>(pixels.size());
  const test::Values values = {{kVarKeyRed, 0}, {kVarKeyGreen, 1}, {kVarKeyBlue, 0}};
  const Pixels plain = test::RunEffect(kEffectRgbKey, width, pixels, Rect{0, 0, width, 1}, values);
  const Pixels inverted = test::RunEffect(kEffectRgbKeyInverted, width, pixels, Rect{0, 0, width, 1}, values);
  ASSERT_EQ(plain.size(), pixels.size());
  ASSERT_EQ(inverted.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    SCOPED_TRACE(i);
    // The plain key cuts exactly the keyed cases, and the inverted key cuts exactly the others.
    EXPECT_EQ(plain[i], cases[i].keyed ? Cut(pixels[i]) : pixels[i]);
    EXPECT_EQ(inverted[i], cases[i].keyed ? pixels[i] : Cut(pixels[i]));
  }
}

TEST(ColourKeys, EveryColourAndBrightnessKeyFollowsItsFormula) {
  test::TestEnv env;
  std::mt19937 random(42);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_real_distribution<double> tolerance(0, 0.45);
  // Three fixed settings come before the random ones. First the defaults. Then a white key with
  // the single-value brightness range 127 … 127. Then extremes: tolerance 1 opens a whole window,
  // tolerance 0 needs an exact match, and a reversed brightness range.
  std::vector<KeyValues> settings = {
      KeyValues{},
      KeyValues{.red = 1, .green = 1, .blue = 1, .brightness1 = 0.5, .brightness2 = 0.5},
      KeyValues{.red = 0.5,
                .green = 0.2,
                .blue = 0.9,
                .red_tolerance = 1,
                .green_tolerance = 0,
                .blue_tolerance = 1,
                .chroma_tolerance = 0,
                .luma_tolerance = 1,
                .brightness1 = 1,
                .brightness2 = 0.3},
  };
  for (int i = 0; i < 8; ++i) {
    // Positional initialisation follows member order: key colour, three RGB tolerances, a chroma
    // tolerance halved to 0 … 0.225, luma tolerance, then both brightness values.
    settings.push_back(KeyValues{unit(random), unit(random), unit(random), tolerance(random), tolerance(random),
                                 tolerance(random), tolerance(random) / 2, tolerance(random), unit(random),
                                 unit(random)});
  }
  constexpr int kWidth = 61;
  const Pixels pixels = test::RandomPixels(kWidth * 37, 7, 0.15);
  const Rect area{0, 0, kWidth, 37};
  for (const PixelKey& key : kPixelKeys) {
    int keyed = 0, kept = 0;
    for (std::size_t s = 0; s < settings.size(); ++s) {
      SCOPED_TRACE(std::to_string(key.type) + " with values " + std::to_string(s));
      Pixels expected = pixels;
      // Reference result, pixel by pixel, with the same settings the effect gets.
      for (std::uint32_t& p : expected) p = PixelKeyed(key, settings[s], p);
      const Pixels got = RunPixelKey(key.type, settings[s], kWidth, pixels, area);
      ASSERT_EQ(got, expected);
      // Counted across all settings, so one type gets a single count of changed and unchanged
      // pixels.
      for (std::size_t i = 0; i < pixels.size(); ++i) (got[i] != pixels[i] ? keyed : kept) += 1;
    }
    // Both outcomes happened for every type: the comparison above meant something.
    EXPECT_GT(keyed, 100) << key.type;
    EXPECT_GT(kept, 100) << key.type;
  }
}

// Across every pixel and shape key, output RGB equals input RGB, alpha never rises, transparent
// pixels come out identical, and each run lowers at least one pixel.
TEST(KeyEffects, KeysOnlyLowerAlphaAndLeaveTransparentPixelsAlone) {
  test::TestEnv env;
  constexpr int kWidth = 48;
  const Pixels pixels = test::RandomPixels(kWidth * 40, 11, 0.3);
  const Rect area{0, 0, kWidth, 40};
  const KeyValues grey{.red = 0.5,
                       .green = 0.5,
                       .blue = 0.5,
                       .red_tolerance = 0.5,
                       .green_tolerance = 0.5,
                       .blue_tolerance = 0.5,
                       .chroma_tolerance = 0.1,
                       .luma_tolerance = 0.4,
                       .brightness1 = 0.2,
                       .brightness2 = 0.7};
  struct Run {
    StringId type;
    Pixels out;
  };
  std::vector<Run> runs;
  for (const PixelKey& key : kPixelKeys) runs.push_back({key.type, RunPixelKey(key.type, grey, kWidth, pixels, area)});
  for (const ShapeKey& key : kShapeKeys) {
    // Each shape key runs twice: once with a soft band between 0.1 and 0.3, and once with equal
    // parameters, which gives a hard edge.
    runs.push_back({key.type, RunShapeKey(key.type, 0.3, 0.1, kWidth, pixels, area)});
    runs.push_back({key.type, RunShapeKey(key.type, 0.9, 0.9, kWidth, pixels, area)});
  }
  for (const Run& run : runs) {
    SCOPED_TRACE(run.type);
    ASSERT_EQ(run.out.size(), pixels.size());
    int lowered = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (A(pixels[i]) == 0) {
        EXPECT_EQ(run.out[i], pixels[i]) << i;
      }
      // Keys act on alpha alone, and a soft band lowers alpha without changing colour.
      EXPECT_EQ(Cut(run.out[i]), Cut(pixels[i])) << i;
      EXPECT_LE(A(run.out[i]), A(pixels[i])) << i;
      lowered += A(run.out[i]) < A(pixels[i]) ? 1 : 0;
    }
    EXPECT_GT(lowered, 0);
  }
}

// The table pins the integer YUV formula on its own, and the effect run then checks that zero
// tolerances give single-value windows.
TEST(ChromaKey, ConvertsToYuvTermByTerm) {
  // Worked out by hand from Y = (17·R)/64 + G/2 + (3·B)/32 + 16, U = (−5·R)/32 + (−9·G)/32 + (7·B)/16 + 128,
  // V = (7·R)/16 + (−3·G)/8 + (−B)/16 + 128, each term truncated toward zero.
  struct Case {
    int r, g, b;
    Yuv yuv;
  };
  const Case cases[] = {
      {0, 0, 0, {16, 128, 128}},     {255, 255, 255, {233, 129, 129}}, {255, 0, 0, {83, 89, 239}},
      {0, 255, 0, {143, 57, 33}},    {0, 0, 255, {39, 239, 113}},      {255, 255, 0, {210, 18, 144}},
      {0, 255, 255, {166, 168, 18}}, {16, 32, 48, {40, 138, 120}},     {191, 191, 191, {178, 129, 129}},
  };
  test::TestEnv env;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b));
    EXPECT_EQ(YuvOf(c.r, c.g, c.b), c.yuv);
    // With tolerances 0 the key colour cuts exactly the pixels of its own Y, U and V.
    const std::uint32_t key = PackPixel(255, c.r, c.g, c.b);
    // XOR 1 moves green by one step. Whether the truncated terms move as well depends on the
    // colour.
    const std::uint32_t next = PackPixel(255, c.r, c.g ^ 1, c.b);  // one green step away: Y, U or V may move
    const Pixels out = test::RunEffect(kEffectChromaKey, 2, {key, next}, Rect{0, 0, 2, 1},
                                       {{kVarKeyRed, c.r / 255.0},
                                        {kVarKeyGreen, c.g / 255.0},
                                        {kVarKeyBlue, c.b / 255.0},
                                        {kVarChromaTolerance, 0},
                                        {kVarLumaTolerance, 0}});
    // The neighbour is cut only if its Y, U and V equal the key's exactly.
    EXPECT_EQ(out, (Pixels{Cut(key), YuvOf(next) == c.yuv ? Cut(next) : next}));
  }
}

TEST(ChromaKey, UAndVEachHaveTheirOwnWindow) {
  test::TestEnv env;
  // Where a pixel's Y, U or V lies: in its own window, outside it, or outside it but inside the window of the
  // other chroma component.
  enum Place { kIn, kOut, kInTheOther };
  struct Case {
    const char* name;
    int r, g, b;  // the key colour
    Place y, u, v;
    bool keyed;
  };
  // Red (U 89, V 239) and blue (U 239, V 113) keep U's and V's windows apart.
  const Case cases[] = {
      {"all inside", 255, 0, 0, kIn, kIn, kIn, true},
      {"U inside, V outside", 255, 0, 0, kIn, kIn, kOut, false},
      {"V inside, U outside", 255, 0, 0, kIn, kOut, kIn, false},
      {"Y outside", 255, 0, 0, kOut, kIn, kIn, false},
      {"V in U's window", 255, 0, 0, kIn, kIn, kInTheOther, false},
      {"U in V's window", 0, 0, 255, kIn, kInTheOther, kIn, false},
      {"all inside the blue key", 0, 0, 255, kIn, kIn, kIn, true},
  };
  const double chroma_tolerance = 0.1;  // 25
  const double luma_tolerance = 0.1;    // 25
  const int chroma = Byte(chroma_tolerance);
  const int luma = Byte(luma_tolerance);
  // `kInTheOther` means outside the component's own window but inside the other chroma component's
  // window. For Y, own and other are both `key.y`, so that place cannot match there.
  auto lies = [](Place place, int x, int own, int other, int tolerance) {
    switch (place) {
      case kIn: return InWindow(x, own, tolerance);
      case kOut: return !InWindow(x, own, tolerance);
      case kInTheOther: return !InWindow(x, own, tolerance) && InWindow(x, other, tolerance);
    }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Yuv key = YuvOf(c.r, c.g, c.b);
    // The first few colours whose Y, U and V lie as wanted, found by the plain formula.
    Pixels found;
    // A step of 3 across the RGB cube, stopping at six colours, keeps the search short.
    for (int r = 0; r < 256 && found.size() < 6; r += 3) {
      for (int g = 0; g < 256 && found.size() < 6; g += 3) {
        for (int b = 0; b < 256 && found.size() < 6; b += 3) {
          const Yuv p = YuvOf(r, g, b);
          if (lies(c.y, p.y, key.y, key.y, luma) && lies(c.u, p.u, key.u, key.v, chroma) &&
              lies(c.v, p.v, key.v, key.u, chroma)) {
            found.push_back(PackPixel(255, r, g, b));
          }
        }
      }
    }
    // Each case's placement must be reachable on the grid, or the case would test nothing.
    ASSERT_FALSE(found.empty());
    const int width = static_cast<int>(found.size());
    Pixels expected = found;
    // All found colours share one placement, so they are either all cut or all kept.
    if (c.keyed) {
      for (std::uint32_t& p : expected) p = Cut(p);
    }
    const KeyValues v{.red = c.r / 255.0,
                      .green = c.g / 255.0,
                      .blue = c.b / 255.0,
                      .chroma_tolerance = chroma_tolerance,
                      .luma_tolerance = luma_tolerance};
    EXPECT_EQ(RunPixelKey(kEffectChromaKey, v, width, found, Rect{0, 0, width, 1}), expected);
  }
}

TEST(BrightnessKeys, RangeMayBeGivenInEitherOrder) {
  test::TestEnv env;
  constexpr int kWidth = 40;
  const Pixels pixels = test::RandomPixels(kWidth * 30, 5, 0.1);
  const Rect area{0, 0, kWidth, 30};
  // Adjusting types are included, and `kVarAdjustBlue` gives them a visible change inside the
  // range.
  const StringId types[] = {kEffectBrightnessKey,
                            kEffectBrightnessKeyInverted,
                            kEffectRedKey,
                            kEffectRedKeyInverted,
                            kEffectGreenKey,
                            kEffectGreenKeyInverted,
                            kEffectBlueKey,
                            kEffectBlueKeyInverted,
                            kEffectAdjustBrightnessKey,
                            kEffectAdjustBrightnessKeyInverted,
                            kEffectRedColourKey,
                            kEffectGreenColourExcluded};
  for (StringId type : types) {
    SCOPED_TRACE(type);
    const Pixels upward = test::RunEffect(type, kWidth, pixels, area,
                                          {{kVarBrightness1, 0.2}, {kVarBrightness2, 0.8}, {kVarAdjustBlue, 0.5}});
    const Pixels downward = test::RunEffect(type, kWidth, pixels, area,
                                            {{kVarBrightness1, 0.8}, {kVarBrightness2, 0.2}, {kVarAdjustBlue, 0.5}});
    EXPECT_EQ(upward, downward);
    // The range must do something, or equal results would prove nothing.
    EXPECT_NE(upward, pixels);
  }
}

TEST(BrightnessKeys, TiesCountAsDominant) {
  test::TestEnv env;
  struct Case {
    std::uint32_t pixel;
    bool red, green, blue;  // keyed by the red, green and blue keys over the whole range
  };
  const Case cases[] = {
      {0xFF646464, true, true, true},    // grey: every channel ties for the top
      {0xFF000000, true, true, true},    // black too
      {0xFF646432, true, true, false},   // red and green tie above blue
      {0xFF326464, false, true, true},   // green and blue tie above red
      {0xFF643264, true, false, true},   // red and blue tie above green
      {0xFF656464, true, false, false},  // red one above
      {0xFF646564, false, true, false},  // green one above
      {0xFF646465, false, false, true},  // blue one above
  };
  Pixels pixels;
  for (const Case& c : cases) pixels.push_back(c.pixel);
  const int width = static_cast<int>(pixels.size());
  const Rect area{0, 0, width, 1};
  struct Key {
    StringId type;
    // Pointer-to-member choosing which column of `Case` holds this key's expectation.
    bool Case::*keyed;
  };
  for (const Key key :
       {Key{kEffectRedKey, &Case::red}, Key{kEffectGreenKey, &Case::green}, Key{kEffectBlueKey, &Case::blue}}) {
    SCOPED_TRACE(key.type);
    Pixels expected;
    for (const Case& c : cases) expected.push_back(c.*key.keyed ? Cut(c.pixel) : c.pixel);
    // With no values passed, the case table expects brightness to let everything through, so only
    // dominance decides.
    EXPECT_EQ(test::RunEffect(key.type, width, pixels, area), expected);
    // Brightness 100 lies outside 0.5 … 1 (127 … 255): nothing there is cut.
    EXPECT_EQ(test::RunEffect(key.type, width, pixels, area, {{kVarBrightness1, 0.5}}), pixels);
  }
}

// ---- Shape keys

TEST(ShapeKeys, CircleOfRadiusHalfOnASquareOf100) {
  test::TestEnv env;
  // R = 100/2 − 2 = 48; both radii 0.5 give outer = inner = 2·48²·0.5 = 2304 = 48²: a hard edge at 48.
  struct Case {
    int x, y;
    bool inside_cut, outside_cut;  // cut by "Circle Key" (keeps the inside), by "Circle Key Inside"
  };
  const Case cases[] = {
      {50, 50, false, true}, {98, 50, true, true},  {97, 50, false, true}, {50, 2, true, true},
      {50, 3, false, true},  {2, 50, true, true},   {99, 50, true, false}, {50, 99, true, false},
      {0, 0, true, false},   {84, 84, true, false}, {83, 83, false, true},
  };
  const Pixels pixels(100 * 100, 0xFF204060);
  const Rect area{0, 0, 100, 100};
  const Pixels keep_inside = RunShapeKey(kEffectCircleKey, 0.5, 0.5, 100, pixels, area);
  const Pixels keep_outside = RunShapeKey(kEffectCircleKeyInside, 0.5, 0.5, 100, pixels, area);
  ASSERT_EQ(keep_inside.size(), pixels.size());
  ASSERT_EQ(keep_outside.size(), pixels.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const std::size_t i = static_cast<std::size_t>(c.y * 100 + c.x);
    EXPECT_EQ(keep_inside[i], c.inside_cut ? 0x00204060u : 0xFF204060u);
    EXPECT_EQ(keep_outside[i], c.outside_cut ? 0x00204060u : 0xFF204060u);
  }
}

// Several parameter pairs times several areas, each compared exactly with `ShapeKeyedPicture`,
// including reversed pairs, equal pairs and zero.
TEST(ShapeKeys, SoftBandsFollowTheFormula) {
  test::TestEnv env;
  struct Radii {
    double p1, p2;
  };
  // {0, 0} makes outer and inner both zero.
  const Radii radii[] = {{0.5, 0.25}, {0.25, 0.5}, {1, 0}, {0.9, 0.6}, {0.3, 0.3}, {0, 0}};
  constexpr int kWidth = 90;
  constexpr int kHeight = 64;
  const Rect areas[] = {
      {0, 0, kWidth, kHeight},    // the whole surface
      {7, 5, 80, 44},             // inside it, odd sizes
      {30, 3, 61, 60},            // taller than wide
      {50, 40, kWidth + 40, 90},  // reaching past the surface: the centre lies off it
      {0, 10, kWidth, 11},        // one row
  };
  const Pixels pixels = test::RandomPixels(kWidth * kHeight, 3, 0.1);
  for (const ShapeKey& key : kShapeKeys) {
    int band = 0;
    for (const Radii& r : radii) {
      for (const Rect& area : areas) {
        SCOPED_TRACE(std::to_string(key.type) + " radii " + std::to_string(r.p1) + "/" + std::to_string(r.p2) +
                     " area " + std::to_string(area.left) + "," + std::to_string(area.top) + "," +
                     std::to_string(area.right) + "," + std::to_string(area.bottom));
        const Pixels expected = ShapeKeyedPicture(key, r.p1, r.p2, kWidth, pixels, area);
        const Pixels got = RunShapeKey(key.type, r.p1, r.p2, kWidth, pixels, area);
        ASSERT_EQ(got, expected);
        // Only partly lowered pixels count, meaning those inside a soft band.
        for (std::size_t i = 0; i < got.size(); ++i) band += (A(got[i]) != 0 && A(got[i]) < A(pixels[i])) ? 1 : 0;
      }
    }
    // Soft edges were there to compare, not only cut and kept pixels.
    EXPECT_GT(band, 200) << key.type;
  }
}

TEST(ShapeKeys, OvalAndRectangleFollowTheAreasAspect) {
  test::TestEnv env;
  // On w = 200, dy = ((y − cy)·w)/h is 2·(k − 50) for row k of 100 rows and (2k − 100) for row 2k of 200 rows:
  // the short area's row k is the tall one's row 2k. The scales depend on w alone.
  const Pixels tall_pixels(200 * 200, 0xFF336699);
  const Pixels short_pixels(200 * 100, 0xFF336699);
  struct Radii {
    double p1, p2;
  };
  for (StringId type :
       {kEffectOvalKeyOutside, kEffectOvalKeyInside, kEffectRectangleKeyOutside, kEffectRectangleKeyInside}) {
    for (const Radii r : {Radii{0.5, 0.2}, Radii{0.8, 0.8}, Radii{0.3, 0.9}}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(r.p1) + "/" + std::to_string(r.p2));
      const Pixels tall = RunShapeKey(type, r.p1, r.p2, 200, tall_pixels, Rect{0, 0, 200, 200});
      const Pixels wide = RunShapeKey(type, r.p1, r.p2, 200, short_pixels, Rect{0, 0, 200, 100});
      ASSERT_EQ(tall.size(), tall_pixels.size());
      ASSERT_EQ(wide.size(), short_pixels.size());
      // Short row k must equal tall row 2k byte for byte, since dy and both scales match there.
      for (int k = 0; k < 100; ++k) {
        ASSERT_TRUE(std::equal(wide.begin() + k * 200, wide.begin() + (k + 1) * 200, tall.begin() + 2 * k * 200))
            << "row " << k;
      }
      // Cut and kept pixels both, so rows at different heights differ.
      EXPECT_TRUE(std::any_of(wide.begin(), wide.end(), [](std::uint32_t p) { return A(p) == 0; }));
      EXPECT_TRUE(std::any_of(wide.begin(), wide.end(), [](std::uint32_t p) { return A(p) == 0xFF; }));
    }
  }
}

// A zero width, a zero height and a reversed rect must each leave every pixel as it was.
TEST(ShapeKeys, EmptyAreaLeavesThePicture) {
  test::TestEnv env;
  const Pixels pixels = test::RandomPixels(8 * 6, 9);
  for (const ShapeKey& key : kShapeKeys) {
    for (const Rect area : {Rect{3, 2, 3, 5}, Rect{1, 4, 6, 4}, Rect{5, 5, 2, 1}}) {
      SCOPED_TRACE(key.type);
      EXPECT_EQ(RunShapeKey(key.type, 0.5, 0.1, 8, pixels, area), pixels);
    }
  }
}

// ---- "Adjust With"

/// The adjuster values the "Adjust With" tests use.
constexpr test::Values kAdjust = {{kVarAdjustRed, 0.3},
                                  {kVarAdjustGreen, -0.2},
                                  {kVarAdjustBlue, 0.1},
                                  {kVarAdjustSaturation, 0.4},
                                  {kVarAdjustOpacity, -0.3}};

// The reference sets each pixel to the plain adjuster's result where the key leaves non-zero alpha
// and to the source elsewhere. `got` must equal it exactly.
TEST(AdjustWith, AdjustsExactlyThePixelsItsKeyKeeps) {
  test::TestEnv env;
  constexpr int kWidth = 64;
  constexpr int kHeight = 48;
  const Pixels pixels = test::RandomPixels(kWidth * kHeight, 21, 0.2);
  const Rect area{0, 0, kWidth, kHeight};
  // The plain adjuster over the whole picture, used as the source of adjusted values.
  const Pixels adjusted = test::RunEffect(kEffectAdjuster, kWidth, pixels, area, kAdjust);
  for (const AdjustWith& a : kAdjustWith) {
    SCOPED_TRACE(a.type);
    const Pixels keyed = test::RunEffect(a.key, kWidth, pixels, area, kBusyValues);
    Pixels expected = pixels;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // Any alpha left by the key, even in a soft band, selects the fully adjusted pixel rather
      // than a blend.
      if (A(keyed[i]) != 0) expected[i] = adjusted[i];
    }
    const Pixels got = test::RunEffect(a.type, kWidth, pixels, area, kBusyValues);
    ASSERT_EQ(got, expected);
    int changed = 0, transparent = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      changed += got[i] != pixels[i] ? 1 : 0;
      // A transparent source pixel is never adjusted, whether its key is inverted or not.
      if (A(pixels[i]) == 0) {
        EXPECT_EQ(got[i], pixels[i]) << i;
        ++transparent;
      }
    }
    // At least 50 pixels change and at least 50 non-transparent pixels stay, so the key really
    // splits the picture.
    EXPECT_GT(changed, 50);
    EXPECT_LT(changed, static_cast<int>(pixels.size()) - transparent - 50);
  }
}

// On a single-colour picture, pixels in a shape's soft band get the full adjuster result, and
// fully cut pixels get none.
TEST(AdjustWith, ShapeBandIsAdjustedFully) {
  test::TestEnv env;
  constexpr int kWidth = 80;
  const Pixels pixels(kWidth * kWidth, 0xFFC08040);
  const Rect area{0, 0, kWidth, kWidth};
  const Pixels adjusted = test::RunEffect(kEffectAdjuster, kWidth, pixels, area, kAdjust);
  // The adjuster must change this colour, or the comparisons below could not tell adjusted pixels
  // from kept ones.
  ASSERT_NE(adjusted[0], pixels[0]);
  struct Case {
    StringId type;
    StringId key;
  };
  for (const Case c :
       {Case{kEffectCircleInside, kEffectCircleKey}, Case{kEffectCircleOutside, kEffectCircleKeyInside},
        Case{kEffectOvalInside, kEffectOvalKeyOutside}, Case{kEffectRectangleOutside, kEffectRectangleKeyInside}}) {
    SCOPED_TRACE(c.type);
    const test::Values values = {{kVarRadius1, 0.6},    {kVarRadius2, 0.1},          {kVarSize1, 0.9},
                                 {kVarSize2, 0.2},      {kVarAdjustRed, 0.3},        {kVarAdjustGreen, -0.2},
                                 {kVarAdjustBlue, 0.1}, {kVarAdjustSaturation, 0.4}, {kVarAdjustOpacity, -0.3}};
    const Pixels keyed = test::RunEffect(c.key, kWidth, pixels, area, values);
    const Pixels got = test::RunEffect(c.type, kWidth, pixels, area, values);
    int band = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (A(keyed[i]) == 0) {
        EXPECT_EQ(got[i], pixels[i]) << i;
      } else {
        EXPECT_EQ(got[i], adjusted[i]) << i;
        // Counts band pixels, meaning those with alpha strictly between 0 and 0xFF.
        band += A(keyed[i]) < 0xFF ? 1 : 0;
      }
    }
    EXPECT_GT(band, 100);
  }
}

// Across three key settings, the excluded chroma adjuster gives the same bytes as the plain one
// and still changes the picture.
TEST(AdjustWith, ChromaKeyColourExcludedAdjustsLikeChromaKeyColour) {
  test::TestEnv env;
  constexpr int kWidth = 50;
  const Pixels pixels = test::RandomPixels(kWidth * 20, 17, 0.1);
  const Rect area{0, 0, kWidth, 20};
  struct Key {
    double red, green, blue, chroma, luma;
  };
  for (const Key k : {Key{0.2, 0.8, 0.3, 0.15, 0.3}, Key{1, 0, 0, 0.3, 0.5}, Key{0.5, 0.5, 0.5, 0.05, 1}}) {
    const test::Values values = {{kVarKeyRed, k.red},         {kVarKeyGreen, k.green},
                                 {kVarKeyBlue, k.blue},       {kVarChromaTolerance, k.chroma},
                                 {kVarLumaTolerance, k.luma}, {kVarAdjustRed, 0.5},
                                 {kVarAdjustSaturation, 0.2}};
    const Pixels excluded = test::RunEffect(kEffectChromaKeyColourExcluded, kWidth, pixels, area, values);
    EXPECT_EQ(excluded, test::RunEffect(kEffectChromaKeyColour, kWidth, pixels, area, values)) << k.red;
    EXPECT_NE(excluded, pixels) << k.red;
  }
}

// ---- All 36 types

TEST(KeyEffects, SameBytesOnOneAndTwoThreads) {
  test::TestEnv env;
  constexpr int kWidth = 640;
  constexpr int kHeight = 480;
  const Pixels pixels = test::RandomPixels(kWidth * kHeight, 99, 0.05);
  const Rect area{0, 0, kWidth, kHeight};
  for (StringId type : AllKeyTypes()) {
    SCOPED_TRACE(type);
    // The two-thread run comes first, and the setting is left at one thread after each type.
    SetRenderThreads(2);
    const Pixels two = test::RunEffect(type, kWidth, pixels, area, kBusyValues);
    SetRenderThreads(1);
    const Pixels one = test::RunEffect(type, kWidth, pixels, area, kBusyValues);
    ASSERT_EQ(one.size(), pixels.size());
    // Compared as booleans, so a failure reports no dump of the 640x480 pixels.
    EXPECT_TRUE(one == two);
    EXPECT_TRUE(one != pixels);
  }
}

TEST(KeyEffects, PixelsOutsideTheAreaNeverChange) {
  test::TestEnv env;
  constexpr int kWidth = 37;
  constexpr int kHeight = 29;
  const Pixels pixels = test::RandomPixels(kWidth * kHeight, 23, 0.1);
  // Areas touching the top, the left and no edge, each leaving pixels outside.
  const Rect areas[] = {{0, 0, kWidth, 12}, {0, 9, 20, kHeight}, {4, 3, 30, 25}};
  for (StringId type : AllKeyTypes()) {
    for (const Rect& area : areas) {
      SCOPED_TRACE(std::to_string(type) + " area " + std::to_string(area.left) + "," + std::to_string(area.top));
      const Pixels out = test::RunEffect(type, kWidth, pixels, area, kBusyValues);
      ASSERT_EQ(out.size(), pixels.size());
      bool inside_changed = false;
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::size_t i = static_cast<std::size_t>(y * kWidth + x);
          // Outside the area every pixel must stay, and at least one pixel inside must change.
          if (!area.Contains(x, y)) {
            EXPECT_EQ(out[i], pixels[i]) << x << "," << y;
          } else {
            inside_changed = inside_changed || out[i] != pixels[i];
          }
        }
      }
      EXPECT_TRUE(inside_changed);
    }
  }
}

TEST(KeyEffects, FailedLockLeavesThePicture) {
  test::TestEnv env;
  const Pixels pixels = test::RandomPixels(6 * 4, 31);
  for (StringId type : AllKeyTypes()) {
    SCOPED_TRACE(type);
    // Built with the busy values, so every type has settings that change a picture.
    auto effect = test::MakeEffect(type, kBusyValues);
    ASSERT_NE(effect, nullptr);
    auto source = test::SurfaceOf(6, pixels);
    auto destination = test::SurfaceOf(6, pixels);
    // No destination to lock: a key fails; an "Adjust With" effect has keyed its scratch source by then.
    EXPECT_EQ(effect->Process(source.get(), nullptr, 0, 0, 6, 4), 0);
    // No source: a key does not need one; an "Adjust With" effect fails and leaves the destination.
    const int without_source = effect->Process(nullptr, destination.get(), 0, 0, 6, 4);
    // A type counts as adjusting exactly when it appears in `kAdjustWith`.
    const bool adjusts = std::any_of(std::begin(kAdjustWith), std::end(kAdjustWith),
                                     [type](const AdjustWith& a) { return a.type == type; });
    EXPECT_EQ(without_source, adjusts ? 0 : 1);
    if (adjusts) {
      // A failed adjuster leaves the destination's pixels as they were.
      EXPECT_EQ(test::PixelsOf(*destination), pixels);
    }
  }
}

}  // namespace
}  // namespace corvex
