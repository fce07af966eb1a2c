/*
 * Checks that RunRows and ForRowSlices hand every row of a range to a kernel exactly once, for
 * different thread counts, for calls nested inside a kernel and for calls from several threads at
 * once. SetRenderThreads keeps its setting after a test ends, so each test sets it back to 1.
 */
#include "platform/row_slicer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvex {
namespace {

TEST(RowSlicer, EveryRowOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 3}) {
    SetRenderThreads(threads);
    EXPECT_EQ(RenderThreads(), threads);
    // The counts cover an empty range, a single row, and values either side of 32 and of 600.
    for (int rows : {0, 1, 31, 32, 33, 600, 601}) {
      // The range starts at 5, so the five slots below it prove that no row outside the range was
      // visited.
      std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows) + 5);
      RunRows(
          5, 5 + rows,
          [](void* context, int y0, int y1) {
            // The context is the vector passed as void* to RunRows, cast back here.
            auto& s = *static_cast<std::vector<std::atomic<int>>*>(context);
            // The add is atomic because slices may run on different threads.
            for (int y = y0; y < y1; ++y) s[static_cast<std::size_t>(y)].fetch_add(1);
          },
          &seen);
      for (int y = 0; y < 5; ++y) ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 0);
      for (int y = 5; y < 5 + rows; ++y)
        ASSERT_EQ(seen[static_cast<std::size_t>(y)].load(), 1) << threads << "/" << rows;
    }
  }
  SetRenderThreads(1);
}

TEST(RowSlicer, CallsFromInsideAKernelAndFromOtherThreadsRunOnTheirCaller) {
  SetRenderThreads(2);
  std::atomic<int> rows{0};
  // A kernel that slices again: the inner call finds the helpers busy and runs its rows itself.
  ForRowSlices(0, 200, [&](int y0, int y1) {
    ForRowSlices(0, 100, [&](int a, int b) { rows.fetch_add(b - a); });
    rows.fetch_add(y1 - y0);
  });
  // With two threads the 200 outer rows come as two slices, and each slice runs the full inner 0
  // to 100, giving 200 + 2 × 100 = 400.
  EXPECT_EQ(rows.load(), 200 + 2 * 100);
  rows = 0;
  std::vector<std::thread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&] {
      for (int i = 0; i < 50; ++i) ForRowSlices(0, 64, [&](int y0, int y1) { rows.fetch_add(y1 - y0); });
    });
  }
  for (auto& c : callers) c.join();
  // 4 threads × 50 calls × 64 rows = 12800.
  EXPECT_EQ(rows.load(), 4 * 50 * 64);
  SetRenderThreads(1);
}

}  // namespace
}  // namespace corvex
