#include "render/compositor.h"

#include <gtest/gtest.h>

#include "app/ids.h"
#include "effects/effect.h"
#include "media/generators.h"
#include "media/import.h"
#include "media/readers.h"
#include "model/clip.h"
#include "platform/row_slicer.h"
#include "render/blend.h"
#include "render/clip_state.h"
#include "render/registry.h"
#include "tests/support/ffmpeg_media.h"
#include "tests/support/project_builders.h"
#include "tests/support/surface_builders.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

// ---------------------------------------------------------------------------------------------------------
// Rectangles

TEST(Rects, ToPixelRectTruncatesTowardZeroAndValidates) {
  bool ok = false;
  EXPECT_EQ(ToPixelRect(UnitRect{0.25, 0.5, 0.999, 1}, 100, 10, &ok), (Rect{25, 5, 99, 10}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(ToPixelRect(UnitRect{-0.004, 0, 0.5, 1}, 100, 10, &ok), (Rect{0, 0, 50, 10}));  // -0.4 → 0
  EXPECT_TRUE(ok);
  ToPixelRect(UnitRect{-0.5, 0, 0.5, 1}, 100, 10, &ok);
  EXPECT_FALSE(ok);
  ToPixelRect(UnitRect{0.5, 0, 0.5, 1}, 100, 10, &ok);  // width 0
  EXPECT_FALSE(ok);
}

TEST(Rects, FitCenteredShrinksOnlyWhenLarger) {
  const Rect frame{0, 0, 320, 240};
  EXPECT_EQ(FitCentered(100, 50, frame), (Rect{110, 95, 210, 145}));
  EXPECT_EQ(FitCentered(640, 240, frame), (Rect{0, 60, 320, 180}));
  EXPECT_EQ(FitCentered(320, 480, frame), (Rect{80, 0, 240, 240}));
}

TEST(Rects, ClipPairAdjustsThePartner) {
  UnitRect a{-0.5, 0, 0.5, 1};
  UnitRect b{0, 0, 1, 1};
  ASSERT_TRUE(ClipUnitRectPair(a, b));
  EXPECT_DOUBLE_EQ(a.left, 0);
  EXPECT_DOUBLE_EQ(b.left, 0.5);  // the right half of b maps onto what is left of a
  UnitRect c{0.5, 0.5, 2, 2};
  UnitRect d{0, 0, 1, 1};
  ASSERT_TRUE(ClipUnitRectPair(c, d));
  EXPECT_DOUBLE_EQ(d.right, 1.0 / 3);
  EXPECT_DOUBLE_EQ(d.bottom, 1.0 / 3);
  UnitRect out{1.2, 0, 2, 1};
  UnitRect e{0, 0, 1, 1};
  EXPECT_FALSE(ClipUnitRectPair(out, e));  // wholly right of the frame
  UnitRect inverted{0.6, 0, 0.4, 1};
  EXPECT_FALSE(ClipUnitRectPair(inverted, e));
}

// ---------------------------------------------------------------------------------------------------------
// Composition

/// A still-picture clip filled with one colour.
std::unique_ptr<Clip> Still(const std::string& name, std::uint32_t colour, int track = 0, int w = 32, int h = 24) {
  auto c = test::PlainClip(name, 0, 1000, track);
  c->DeclareClipVariables(false);
  c->SetPicture(test::Filled(w, h, colour));
  return c;
}

std::unique_ptr<Clip> SmallRoot() {
  auto root = Clip::MakeDetachedRoot();
  root->SetVideoFormat(80);  // 160 × 120
  return root;
}

std::uint32_t Out(Clip& root, int x, int y) {
  return root.FrameBuffer(kFrameOutput)->PixelAt(x, y);
}

TEST(Compose, EmptyRootIsOpaqueBlack) {
  auto root = SmallRoot();
  EXPECT_EQ(ComposeArrangement(*root, kComposeMake), 1);
  EXPECT_EQ(Out(*root, 0, 0), 0xFF000000u);
  EXPECT_EQ(Out(*root, 159, 119), 0xFF000000u);
  Clip plain;
  EXPECT_EQ(ComposeArrangement(plain, 0), 0);
}

TEST(Compose, OpaqueStillFillsTheFrame) {
  auto root = SmallRoot();
  root->AddSubClip(Still("red", 0x00FF0000u));  // decoded pictures carry alpha 0; opacity 1 makes them opaque
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  // Alpha 255 blended over black: 255 → 254, then the root is made opaque.
  EXPECT_EQ(Out(*root, 10, 10), 0xFFFE0000u);
  EXPECT_EQ(Out(*root, 159, 119), 0xFFFE0000u);
}

TEST(Compose, LaneZeroIsOnTopAndLaterClipsCoverEarlierOnes) {
  auto root = SmallRoot();
  root->AddSubClip(Still("lane1", 0x000000FFu, 1));
  root->AddSubClip(Still("lane0", 0x0000FF00u, 0));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 5, 5), 0xFF00FE00u);
  auto same_lane = SmallRoot();
  same_lane->AddSubClip(Still("first", 0x000000FFu, 0));
  same_lane->AddSubClip(Still("second", 0x00FF0000u, 0));
  same_lane->SetCurrentTime(0);
  ComposeArrangement(*same_lane, kComposeMake);
  EXPECT_EQ(Out(*same_lane, 5, 5), 0xFFFE0000u);
}

TEST(Compose, OnlyTheLanesInUseAreWalkedWhateverTheirNumbers) {
  // Lanes far apart: the highest is drawn first, lane 0 last; a clip on the highest lane there is still drawn,
  // and one on a negative lane never is. Walking every lane number would take minutes here.
  struct Case {
    std::int32_t low;
    std::int32_t high;
  };
  for (const Case c : {Case{0, 2000000000}, Case{7, 2147483647}, Case{0, 1}}) {
    auto root = SmallRoot();
    // Each clip but the highest is placed in a corner, so what shows in the middle is the highest lane.
    const auto in_corner = [](std::unique_ptr<Clip> clip, double right, double bottom) {
      clip->Variables().SetKey(kVarDestRight, 0, right);
      clip->Variables().SetKey(kVarDestBottom, 0, bottom);
      return clip;
    };
    root->AddSubClip(Still("negative", 0x00FFFFFFu, -5));
    root->AddSubClip(Still("high", 0x000000FFu, c.high));
    for (int i = 0; i < 62; ++i) {
      root->AddSubClip(in_corner(Still("filler", 0x00FF0000u, c.high - 1 - i % 3), 0.5, 0.5));
    }
    root->AddSubClip(in_corner(Still("low", 0x0000FF00u, c.low), 0.25, 0.25));
    for (int frame = 0; frame < 3; ++frame) {
      root->SetCurrentTime(frame);
      ComposeArrangement(*root, kComposeMake);
    }
    EXPECT_EQ(Out(*root, 100, 100), 0xFF0000FEu) << c.high;  // the highest lane shows where nothing covers it
    EXPECT_EQ(Out(*root, 0, 0), 0xFF00FE00u) << c.high;      // the lowest lane is on top
    EXPECT_EQ(RenderStateOf(*root).lane_count, std::int64_t{c.high} + 1);
  }
}

TEST(Compose, PicturesAreMadeWhenComposedKeptWithinBoundsAndShared) {
  test::TestEnv env;
  Factories().generator = CreateGenerator;
  auto root = SmallRoot();
  const int gradients = kGeneratedPicturesKept + 36;
  for (int i = 0; i < gradients; ++i) {
    auto g = std::make_unique<Clip>();
    ASSERT_TRUE(MakeGenerator(*g, kTypeGradient));
    g->SetRange(0, 1000);
    g->Record().track = i;
    root->AddSubClip(std::move(g));
  }
  // Two sub-arrangements side by side, one holding another: three nesting depths.
  for (int i = 0; i < 2; ++i) {
    auto sub = test::SubArrangement("sub");
    sub->AddSubClip(Still("inner", 0x000000FFu));
    if (i == 1) {
      auto inner = test::SubArrangement("deeper");
      inner->AddSubClip(Still("deepest", 0x00FF0000u));
      sub->AddSubClip(std::move(inner));
    }
    root->AddSubClip(std::move(sub));
  }
  const auto pictures_kept = [&root, gradients] {
    int kept = 0;
    for (int i = 0; i < gradients; ++i) kept += root->SubClip(i)->Picture() ? 1 : 0;
    return kept;
  };
  EXPECT_EQ(pictures_kept(), 0);  // nothing is drawn yet, so nothing is held
  EXPECT_EQ(root->SubClip(gradients)->FrameBuffer(kFrameOutput), nullptr);
  root->SetCurrentTime(500);
  for (int frame = 0; frame < 2; ++frame) ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(pictures_kept(), kGeneratedPicturesKept);
  EXPECT_NE(root->SubClip(gradients)->FrameBuffer(kFrameOutput), nullptr);  // an arrangement keeps its output
  EXPECT_EQ(RenderStateOf(*root).work_by_depth.size(), 3u);                 // work pictures: one set a depth
  for (int i = 0; i < 2; ++i) EXPECT_EQ(RenderStateOf(*root->SubClip(gradients + i)).work_by_depth.size(), 0u);
  // Clips that do not show let their generated pictures go.
  root->SetCurrentTime(1500);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(pictures_kept(), 0);
  Factories().generator = nullptr;
}

TEST(Compose, SubArrangementsKeepTheirPicturesWithinBounds) {
  auto root = SmallRoot();
  const int subs = kArrangementOutputsKept + 6;
  for (int i = 0; i < subs; ++i) {
    auto sub = test::SubArrangement("sub");
    sub->AddSubClip(Still("inner", 0x000000FFu));
    sub->Record().track = i;
    root->AddSubClip(std::move(sub));
  }
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  int kept = 0;
  for (int i = 0; i < subs; ++i) kept += root->SubClip(i)->FrameBuffer(kFrameOutput) ? 1 : 0;
  EXPECT_EQ(kept, kArrangementOutputsKept);
  EXPECT_EQ(Out(*root, 5, 5), 0xFF0000FDu);  // drawn all the same (blue blended twice: 255 → 254 → 253)
}

TEST(Compose, SpanEndsAreInclusive) {
  auto root = SmallRoot();
  root->AddSubClip(Still("a", 0x00FF0000u));
  root->AddSubClip(Still("filler", 0, 5));  // keeps the arrangement longer than the clip
  root->SubClip(0)->SetRange(1000, 500);
  root->SubClip(1)->SetRange(0, 3000);
  root->SubClip(1)->Record().video_mute = 1;
  struct Case {
    std::int32_t t;
    bool drawn;
  };
  for (const Case c : {Case{999, false}, Case{1000, true}, Case{1500, true}, Case{1501, false}}) {
    root->SetCurrentTime(c.t);
    ComposeArrangement(*root, kComposeMake);
    EXPECT_EQ(Out(*root, 5, 5) == 0xFFFE0000u, c.drawn) << c.t;
  }
}

TEST(Compose, DestinationShowsTheRightHalfInTheLeftHalf) {
  auto root = SmallRoot();
  auto c = Still("split", 0, 0, 40, 30);
  // Left half blue, right half green.
  FillRectangle(c->Picture(), 0, 0, 20, 30, 0x000000FFu);
  FillRectangle(c->Picture(), 20, 0, 40, 30, 0x0000FF00u);
  c->Variables().SetKey(49, 0, -0.5);
  c->Variables().SetKey(51, 0, 0.5);
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 5, 60), 0xFF00FE00u);
  EXPECT_EQ(Out(*root, 75, 60), 0xFF00FE00u);
  EXPECT_EQ(Out(*root, 85, 60), 0xFF000000u);  // the right half of the frame stays empty
}

TEST(Compose, PreEffectOpacityDoesNotAccumulateOverFrames) {
  auto root = SmallRoot();
  auto c = Still("half", 0x00FFFFFFu);
  c->Variables().SetKey(kVarPreEffectOpacity, 0, 0.5);
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  std::uint32_t first = 0;
  for (int frame = 0; frame < 5; ++frame) {
    ComposeArrangement(*root, kComposeMake);
    if (frame == 0) first = Out(*root, 10, 10);
    EXPECT_EQ(Out(*root, 10, 10), first) << frame;
  }
  EXPECT_EQ(root->SubClip(0)->Picture()->PixelAt(0, 0), 0x00FFFFFFu);  // the source frame keeps its alpha
  EXPECT_EQ(first, 0xFF7F7F7Fu);                                       // alpha 128: (255 × 128) >> 8
}

TEST(Compose, SourceRectangleOfWidthZeroDrawsNothing) {
  auto root = SmallRoot();
  auto c = Still("thin", 0x00FF0000u);
  c->Variables().SetKey(47, 0, 0.0);  // right edge on the left edge
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 10, 10), 0xFF000000u);
}

TEST(Compose, OnePixelWideDestinationDrawsNothing) {
  auto root = SmallRoot();
  auto c = Still("line", 0x00FF0000u);
  c->Variables().SetKey(49, 0, 0.5);
  c->Variables().SetKey(51, 0, 0.5 + 1.5 / 160);  // one pixel of a 160-pixel frame
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  for (int x = 78; x < 84; ++x) EXPECT_EQ(Out(*root, x, 10), 0xFF000000u) << x;
}

TEST(Compose, NestedArrangementKeepsItsTransparentAreas) {
  auto root = SmallRoot();
  root->AddSubClip(Still("background", 0x000000FFu, 1));
  auto inner = test::SubArrangement("inner");
  inner->SetVideoFormat(80);
  auto small = Still("dot", 0x00FF0000u);
  small->Variables().SetKey(51, 0, 0.5);  // left half of the inner frame only
  inner->AddSubClip(std::move(small));
  inner->Apply();
  root->AddSubClip(std::move(inner));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  // Inner composite: left half red with alpha 254, right half transparent; drawn without opacity shift.
  EXPECT_EQ(Out(*root, 10, 60), 0xFFFC0000u);   // red 254 at alpha 254 over the blue: (254 × 254) >> 8
  EXPECT_EQ(Out(*root, 120, 60), 0xFF0000FDu);  // the blue shows through, lowered by the transparent layer
}

/// A test effect that paints its area one colour, and can stand for "Extra Output".
class PaintEffect : public Effect {
 public:
  PaintEffect(StringId type, Clip* owner, std::uint32_t colour) : Effect(type, owner), colour_(colour) {
    static constexpr VariableDecl kArea[] = {{"IDS_EFF_RECT", 424, 0, 0, 0, -1, -1, kVarHeading},
                                             {"IDS_EFF_L", 53, 0, 1, 0, -1, -1, 0},
                                             {"IDS_EFF_T", 54, 0, 1, 0, -1, -1, 0},
                                             {"IDS_EFF_R", 55, 0, 1, 1, -1, -1, 0},
                                             {"IDS_EFF_B", 56, 0, 1, 1, -1, -1, 0}};
    variables_.DeclareAll(kArea);
    if (type == kEffectExtraOutput) variables_.DeclareAll(kRectangleVariables);
  }
  int Process(Surface*, Surface* destination, int left, int top, int right, int bottom) override {
    ++calls;
    return FillRectangle(destination, left, top, right, bottom, colour_) ? 1 : 0;
  }
  int calls = 0;

 private:
  std::uint32_t colour_;
};

TEST(Compose, EffectRunsInsideItsAreaOnTheWorkPicture) {
  auto root = SmallRoot();
  auto c = Still("fx", 0x00FF0000u, 0, 160, 120);
  Clip* clip = c.get();
  auto effect = std::make_unique<PaintEffect>(103, clip, 0xFF00FF00u);
  effect->Variables().SetKey(55, 0, 0.5);  // left half of the picture only
  clip->AppendEffect(true, std::move(effect));
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 10, 10), 0xFF00FE00u);
  EXPECT_EQ(Out(*root, 150, 10), 0xFFFE0000u);
  EXPECT_EQ(WorkRectOf(*clip), (Rect{0, 0, 160, 120}));
}

TEST(Compose, ExtraOutputDrawsItsCopyAndHidesTheMainPicture) {
  auto root = SmallRoot();
  auto c = Still("extra", 0x00FF0000u, 0, 160, 120);
  Clip* clip = c.get();
  auto extra = std::make_unique<PaintEffect>(kEffectExtraOutput, clip, 0xFF0000FFu);
  extra->Variables().SetKey(51, 0, 0.5);  // the copy goes to the left half of the frame
  clip->AppendEffect(true, std::move(extra));
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 10, 10), 0xFF0000FEu);
  EXPECT_EQ(Out(*root, 120, 10), 0xFF000000u);  // no main picture
}

TEST(Compose, MasterEffectsRunOverTheFrameAndSkipExtraOutput) {
  auto root = SmallRoot();
  auto master = std::make_unique<PaintEffect>(103, root.get(), 0xFF112233u);
  master->Variables().SetKey(53, 0, 0.5);  // a master effect is handed the whole frame whatever its area says
  PaintEffect* m = master.get();
  root->AppendEffect(true, std::move(master));
  auto extra = std::make_unique<PaintEffect>(kEffectExtraOutput, root.get(), 0xFFFFFFFFu);
  PaintEffect* x = extra.get();
  root->AppendEffect(true, std::move(extra));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(m->calls, 1);
  EXPECT_EQ(x->calls, 0);
  EXPECT_EQ(Out(*root, 10, 10), 0xFF112233u);
  EXPECT_EQ(Out(*root, 159, 119), 0xFF112233u);
}

TEST(Compose, EffectsWithSourceRectangleOfWidthZeroDrawNothing) {
  auto root = SmallRoot();
  auto c = Still("fx0", 0x00FF0000u, 0, 160, 120);
  c->Variables().SetKey(47, 0, 0.0);
  Clip* clip = c.get();
  clip->AppendEffect(true, std::make_unique<PaintEffect>(103, clip, 0xFF00FF00u));
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(Out(*root, 10, 10), 0xFF000000u);
}

TEST(Compose, PreviewFlagFillsThePreviewSurface) {
  auto root = SmallRoot();
  root->AddSubClip(Still("p", 0x00FF0000u));
  root->SetCurrentTime(0);
  ASSERT_TRUE(root->MakeFrameBuffer(kFramePreview));
  FillRectangle(root->FrameBuffer(kFramePreview), 0, 0, 160, 120, 0x12345678u);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(root->FrameBuffer(kFramePreview)->PixelAt(0, 0), 0x12345678u);
  ComposeArrangement(*root, kComposePreview);
  EXPECT_EQ(root->FrameBuffer(kFramePreview)->PixelAt(64, 0), 0x00FFFFFFu);
}

// ---------------------------------------------------------------------------------------------------------
// Generated clips in the composite (the generators' own pictures are checked in the media tests)

TEST(Generators, TextAppearsThroughPreEffectOpacity) {
  test::TestEnv env;
  auto root = SmallRoot();
  auto c = test::PlainClip("t", 0, 1000);
  ASSERT_TRUE(MakeGenerator(*c, kTypeText));
  c->SetName("HELLO");
  c->Variables().SetKey(280, 0, 200.0);
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  int bright = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) bright += (Out(*root, x, y) & 0xFF) > 200 ? 1 : 0;
  }
  EXPECT_GT(bright, 100);
}

TEST(StatusLine, CompositionProgressShowsWhenStatusMessagesAreOn) {
  test::TestEnv env;
  Settings().SetValue(335, 1);
  auto root = Clip::MakeDetachedRoot();
  auto c = test::PlainClip("Opening Shot", 0, 1000);
  c->DeclareClipVariables(false);
  c->SetPicture(Surface::Create(4, 4));
  root->AddSubClip(std::move(c));
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(StatusTextOf(*root), "Processing: Drawing Video Frame Opening Shot");  // a clip without effects
  Settings().SetValue(335, 0);
  RenderStateOf(*root).SetStatus("");
  ComposeArrangement(*root, kComposeMake);
  EXPECT_EQ(StatusTextOf(*root), "");  // nothing is formatted while the status line is off
}

TEST(RowSlicer, TwoThreadsComposeTheSamePixels) {
  const auto make = [] {
    auto root = Clip::MakeDetachedRoot();
    root->SetVideoFormat(85);
    for (int i = 0; i < 3; ++i) {
      auto c = test::PlainClip("layer", 0, 1000, i);
      c->DeclareClipVariables(false);
      auto p = Surface::Create(100 + i * 37, 80 + i * 11);
      for (int y = 0; y < p->Height(); ++y) {
        for (int x = 0; x < p->Width(); ++x)
          p->Row(y)[x] = PackPixel(static_cast<std::uint32_t>((x * 3 + y) & 255), static_cast<std::uint32_t>(x & 255),
                                   static_cast<std::uint32_t>(y & 255), static_cast<std::uint32_t>(i * 60));
      }
      c->SetPicture(std::move(p));
      c->Variables().SetKey(kVarPreEffectOpacity, 0, -0.3 + 0.2 * i);
      c->Variables().SetKey(49, 0, 0.1 * i);
      root->AddSubClip(std::move(c));
    }
    root->Apply();
    root->SetCurrentTime(0);
    return root;
  };
  auto one = make();
  auto two = make();
  SetRenderThreads(1);
  ComposeArrangement(*one, kComposeMake);
  SetRenderThreads(2);
  ComposeArrangement(*two, kComposeMake);
  SetRenderThreads(1);
  const Surface* a = one->FrameBuffer(kFrameOutput);
  const Surface* b = two->FrameBuffer(kFrameOutput);
  for (int y = 0; y < a->Height(); ++y) {
    for (int x = 0; x < a->Width(); ++x) ASSERT_EQ(a->PixelAt(x, y), b->PixelAt(x, y)) << x << "," << y;
  }
}

// A movie clip whose time mapper holds one source time shows one decoded frame however the project's time
// moves; when the mapper moves on, each new source time is one more frame.
TEST(MovieClips, AHeldTimeMapperDecodesOneFrame) {
  test::TestEnv env;
  RegisterRenderers();
  const std::string movie = env.Path("steps.avi");
  ASSERT_TRUE(test::MakeWithFfmpeg("-f lavfi -i testsrc=size=32x24:rate=10 -t 4 -c:v mjpeg", movie));
  auto root = Clip::MakeDetachedRoot();
  std::string reason;
  auto clip = ImportNewClip(*root, movie, &reason);
  ASSERT_NE(clip, nullptr) << reason;
  Clip* c = clip.get();
  root->PlaceNewClip(std::move(clip), true);
  c->Variables().ById(kVarClipTimeMapper)->ClearKeys();
  c->Variables().SetKey(kVarClipTimeMapper, 0, 0.5);
  root->Apply();
  const MediaSource& source = *c->AviSource();
  root->SetCurrentTime(0);
  ComposeArrangement(*root, kComposeMake);
  const std::int64_t first = ActivityOf(source).pictures_drawn;
  for (const std::int32_t t : {40, 1000, 2500, 3999, 10}) {
    root->SetCurrentTime(t);
    ComposeArrangement(*root, kComposeMake);
  }
  EXPECT_EQ(ActivityOf(source).pictures_drawn, first);
  // The identity mapper: every new tenth of a second is one more frame, and times in between draw nothing.
  c->ResetTimeMapper();
  root->Apply();
  const std::int64_t before = ActivityOf(source).pictures_drawn;
  for (std::int32_t t = 0; t < 1000; t += 25) {
    root->SetCurrentTime(t);
    ComposeArrangement(*root, kComposeMake);
  }
  EXPECT_EQ(ActivityOf(source).pictures_drawn - before, 10);
}

}  // namespace
}  // namespace corvex
