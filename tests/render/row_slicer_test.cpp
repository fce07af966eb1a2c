/*
 * Tests the row slicer: RunRows must hand every row of a half-open range to the callback exactly
 * once for any thread count, and composing on two threads must give the same pixels as on one. The
 * thread count is global, so each test sets it back to 1.
 */
#include "render/row_slicer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "model/clip.h"
#include "render/compositor.h"
#include "tests/support/project_builders.h"

namespace corvex {
namespace {

TEST(RowSlicer, EveryRowOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 3}) {
    SetRenderThreads(threads);
    EXPECT_EQ(RenderThreads(), threads);
    // Counts include an empty range, a single row and odd counts around 32 and 600, so slices come
    // out uneven.
    for (int rows : {0, 1, 31, 32, 33, 600, 601}) {
      // Five extra slots below the range catch any row handed out before y0 = 5.
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows) + 5);
      RunRows(5, 5 + rows, [](void* context, int y0, int y1) {
        auto& s = *static_cast<std::vector<std::atomic<int>>*>(context);
        for (int y = y0; y < y1; ++y) s[static_cast<std::size_t>(y)].fetch_add(1);
      }, &seen);
      for (int y = 0; y < 5; ++y) ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 0);
      for (int y = 5; y < 5 + rows; ++y) ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 1) << threads << "/" << rows;
    }
  }
  SetRenderThreads(1);
}

TEST(RowSlicer, TwoThreadsComposeTheSamePixels) {
  // Built twice from one recipe so each compose starts from an identical arrangement.
  const auto make = [] {
    auto root = Clip::MakeDetachedRoot();
    root->SetVideoFormat(85);
    for (int i = 0; i < 3; ++i) {
      auto c = test::PlainClip("layer", 0, 1000, i);
      c->DeclareClipVariables(false);
      // Layer sizes 100×80, 137×91 and 174×102 overlap unevenly, and channels follow x and y so
      // any misplaced row shows.
      auto p = Surface::Create(100 + i * 37, 80 + i * 11);
      for (int y = 0; y < p->Height(); ++y) {
        for (int x = 0; x < p->Width(); ++x) p->Row(y)[x] = PackPixel(static_cast<std::uint32_t>((x * 3 + y) & 255), static_cast<std::uint32_t>(x & 255), static_cast<std::uint32_t>(y & 255), static_cast<std::uint32_t>(i * 60));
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

}  // namespace
}  // namespace corvex
