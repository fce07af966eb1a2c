#include "effects/keys.h"

#include <gtest/gtest.h>

#include "effects/catalogue.h"
#include "platform/page_painter.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// Stands in for the clip page: keeps the tool tip and help topic its children ask for.
class RecordingPage : public Element {
 public:
  bool ShowTooltip(StringId text, int left, int top, int right, int bottom) override {
    tip = text;
    tip_rect = Rect{left, top, right, bottom};
    return true;
  }
  int ShowHelp(StringId topic) override {
    help = topic;
    return topic;
  }
  StringId tip = 0;
  Rect tip_rect;
  StringId help = 0;
};

std::unique_ptr<KeyColourEffect> KeyEffect(StringId type) {
  auto made = CreateVideoEffect(type, nullptr, nullptr, nullptr);
  auto* key = dynamic_cast<KeyColourEffect*>(made.get());
  if (key) made.release();
  return std::unique_ptr<KeyColourEffect>(key);
}

TEST(ColourPicker, EveryKeyColourEffectHasOneAndNoOtherEffectDoes) {
  test::TestEnv env;
  for (StringId type : {28, 130, 29, 131, 419, 252, 253, 254, 255}) {
    auto key = KeyEffect(type);
    ASSERT_NE(key, nullptr) << type;
    EXPECT_EQ(key->LayoutControl(Rect{0, 0, 100, 100}), (Rect{0, 20, 100, 100})) << type;
  }
  for (StringId type : {31, 181, 550, 103, 266}) {
    auto other = CreateVideoEffect(type, nullptr, nullptr, nullptr);
    EXPECT_EQ(dynamic_cast<KeyColourEffect*>(other.get()), nullptr) << type;
    auto& e = dynamic_cast<Effect&>(*other);
    EXPECT_EQ(e.Layout(0, 0, 100, 100), (Rect{0, 0, 100, 100})) << type;
    EXPECT_TRUE(e.ControlRect().IsEmpty()) << type;
  }
}

TEST(ColourPicker, LayoutTakesOneRowFromTheTop) {
  test::TestEnv env;
  auto key = KeyEffect(29);
  EXPECT_EQ(key->Layout(10, 40, 210, 300), (Rect{10, 60, 210, 300}));
  EXPECT_EQ(key->ControlRect(), (Rect{10, 40, 210, 60}));
  EXPECT_EQ(key->GetRect(), (Rect{10, 40, 210, 300}));
  EXPECT_EQ(key->Layout(0, 0, 50, 12), (Rect{0, 12, 50, 12}));
  EXPECT_EQ(key->ControlRect(), (Rect{0, 0, 50, 12}));
}

TEST(ColourPicker, DragPicksThePagePixelUnderThePointer) {
  test::TestEnv env;
  test::FakeWindow window(320, 240);
  window.Page().Fill(0xFF000000);
  window.Page().Row(100)[150] = 0xFF336699;
  window.Page().Row(120)[200] = 0x80FF00FE;
  RecordingPage page;
  auto key = KeyEffect(29);
  key->SetParent(&page);
  key->SetCurrentTime(500);
  key->Layout(10, 40, 210, 300);

  // Outside the swatch the picker is not involved.
  EXPECT_EQ(key->OnMouse(&window, WM_LBUTTONDOWN, 150, 100, MK_LBUTTON) & kResultCapture, 0);
  EXPECT_FALSE(key->ControlCaptured());

  EXPECT_EQ(key->OnMouse(&window, WM_LBUTTONDOWN, 20, 45, MK_LBUTTON), kResultCapture);
  EXPECT_TRUE(key->ControlCaptured());
  EXPECT_TRUE(window.captured);
  EXPECT_FALSE(key->HasKeyAt(kVarKeyRed));

  EXPECT_EQ(key->OnMouse(&window, WM_MOUSEMOVE, 150, 100, MK_LBUTTON),
            kResultChanged | kResultInvalidate | kResultRedraw);
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyRed), 0x33 / 255.0);
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyGreen), 0x66 / 255.0);
  EXPECT_DOUBLE_EQ(key->GetValue(kVarKeyBlue), 0x99 / 255.0);
  EXPECT_EQ(key->KeyColour(), 0xFF336699u);

  const int up = key->OnMouse(&window, WM_LBUTTONUP, 200, 120, 0);
  EXPECT_NE(up & kResultRelease, 0);
  EXPECT_NE(up & kResultChanged, 0);
  EXPECT_FALSE(key->ControlCaptured());
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(key->KeyColour(), 0xFFFF00FEu);  // the page's alpha plays no part
  for (StringId id : {kVarKeyRed, kVarKeyGreen, kVarKeyBlue}) {
    const Variable* v = key->Variables().ById(id);
    ASSERT_EQ(v->KeyCount(), 1);
    EXPECT_EQ(v->KeyAt(0).time, 500);
  }
  EXPECT_TRUE(key->Variables().Edited());

  // Released, a move outside the swatch leaves the colour alone.
  key->OnMouse(&window, WM_MOUSEMOVE, 150, 100, 0);
  EXPECT_EQ(key->KeyColour(), 0xFFFF00FEu);
}

TEST(ColourPicker, HoverShowsThePickCursorTipAndHelp) {
  test::TestEnv env;
  test::FakeWindow window;
  RecordingPage page;
  auto key = KeyEffect(419);
  key->SetParent(&page);
  key->Layout(0, 100, 300, 400);

  EXPECT_EQ(key->OnMouse(&window, WM_MOUSEMOVE, 150, 110, 0), 0);
  EXPECT_EQ(window.cursor, CursorShape::kPick);
  EXPECT_EQ(page.tip, 566);
  EXPECT_EQ(page.tip_rect, (Rect{0, 100, 300, 120}));
  EXPECT_FALSE(key->HasKeyAt(kVarKeyRed));

  key->OnMouse(&window, WM_KEYUP, 150, 110, VK_F1 + 1);
  EXPECT_EQ(page.help, 0);
  key->OnMouse(&window, WM_KEYUP, 150, 110, VK_F1);
  EXPECT_EQ(page.help, 616);
}

TEST(ColourPicker, SwatchShowsTheKeyColour) {
  test::TestEnv env;
  auto key = KeyEffect(28);
  key->Variables().SetKey(kVarKeyRed, 0, 1.0);
  key->Variables().SetKey(kVarKeyGreen, 0, 0.5);
  key->Variables().SetKey(kVarKeyBlue, 0, -0.25);  // bounded to 0
  EXPECT_EQ(key->KeyColour(), 0xFFFF7F00u);
  key->Layout(4, 8, 204, 108);

  PageSurface page;
  ASSERT_TRUE(page.Resize(240, 120));
  page.Fill(0xFF101010);
  {
    PagePainter painter(page);
    key->Paint(painter);
  }
  EXPECT_EQ(page.PixelAt(4, 8), 0xFFFF7F00u);
  EXPECT_EQ(page.PixelAt(203, 27), 0xFFFF7F00u);
  EXPECT_EQ(page.PixelAt(4, 28), 0xFF101010u);
  EXPECT_EQ(page.PixelAt(3, 8), 0xFF101010u);
}

}  // namespace
}  // namespace corvex
