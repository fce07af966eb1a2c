/*
 * Checks a time grid's step length per quantize mode, its snapping, bar arithmetic, commit and
 * revert of settings, its menu choices and its handling of tempos read from a file. Most tests
 * build a grid with GridWith and read Step, StepLength or Snap. The commit, choice and tempo tests
 * drive a default-constructed grid directly.
 */
#include "model/time_grid.h"

#include <gtest/gtest.h>

#include <memory>


namespace corvex {
namespace {

// Builds a heap grid from one GridSettings carrying the quantize id, tempo and bar signature. The
// defaults are 60 beats per minute and four units of size four.
std::unique_ptr<TimeGrid> GridWith(StringId quantize, double bpm = 60, int units_per_bar = 4, int unit_size = 4) {
  auto g = std::make_unique<TimeGrid>();
  GridSettings s;
  s.quantize = quantize;
  s.beats_per_minute = bpm;
  s.units_per_bar = units_per_bar;
  s.unit_size = unit_size;
  g->SetSettings(s);
  return g;
}

TEST(TimeGrid, StepOfEveryQuantizeMode) {
  struct Case {
    StringId mode;
    double step;
    std::int32_t step_length;
  };
  // Tempo 60: one beat is 1000 ms.
  for (const Case c : {Case{158, 100, 100}, Case{159, 10, 10}, Case{634, 1000.0 / 30, 33}, Case{633, 40, 40},
                       Case{632, 1000.0 / 24, 41}, Case{631, 50, 50}, Case{588, 1000.0 / 15, 66},
                       Case{160, 100, 100}, Case{161, 1000, 1000}, Case{162, 4000, 4000}, Case{163, 2000, 2000},
                       Case{164, 1000, 1000}, Case{165, 500, 500}, Case{166, 250, 250}, Case{167, 125, 125},
                       Case{168, 62.5, 62}, Case{999, 100, 100}}) {
    // step_length is the step cut to a whole number, e.g. 1000.0 / 30 ≈ 33.33 gives 33 and 62.5
    // gives 62. The last case, 999, expects the same 100 ms as 158.
    const auto g = GridWith(c.mode);
    EXPECT_DOUBLE_EQ(g->Step(), c.step) << c.mode;
    EXPECT_EQ(g->StepLength(), c.step_length) << c.mode;
  }
}

TEST(TimeGrid, SnapRoundsToTheNearestStepAndTruncatesTowardZero) {
  const auto quarter = GridWith(164);
  struct Case {
    std::int32_t t, snapped;
  };
  // A time exactly between two steps goes to the lower one: 1500 stays at 1000 while 1501 goes to
  // 2000. Negatives mirror this, -1499 giving 0 and -1501 giving -1000, and a time just below
  // INT32_MAX snaps without overflow to 2147483000.
  for (const Case c : {Case{1499, 1000}, Case{1500, 1000}, Case{1501, 2000}, Case{0, 0}, Case{-1499, 0},
                       Case{-1501, -1000}, Case{-499, 0}, Case{2147483000, 2147483000 / 1000 * 1000}}) {
    EXPECT_EQ(quarter->Snap(c.t), c.snapped) << c.t;
  }
  // Mode 158 returns every time unchanged, positive or negative.
  const auto off = GridWith(158);
  EXPECT_EQ(off->Snap(1234), 1234);
  EXPECT_EQ(off->Snap(-7), -7);
}

TEST(TimeGrid, BarStepFollowsUnitsAndUnitSize) {
  // A bar is units_per_bar units of 4 / unit_size beats. At 120 bpm a beat is 500 ms, so 3
  // quarters give 1500, 6 eighths give 6 × 250 = 1500, and 4 units of size 0 give 4 × 500 = 2000.
  EXPECT_DOUBLE_EQ(GridWith(162, 120, 3, 4)->Step(), 1500);
  EXPECT_DOUBLE_EQ(GridWith(162, 120, 6, 8)->Step(), 1500);
  EXPECT_DOUBLE_EQ(GridWith(162, 120, 4, 0)->Step(), 2000);  // damaged unit size counts as quarters
}

TEST(TimeGrid, CommitAndRevert) {
  TimeGrid grid;
  grid.SetTempo(120);
  // A tempo that was never committed is dropped by Revert, back to the default 60.
  grid.Revert();
  EXPECT_EQ(grid.Settings().beats_per_minute, 60);
  grid.SetTempo(120);
  // After Commit the 120 survives Revert, and nothing is left pending.
  grid.Commit();
  grid.Revert();
  EXPECT_EQ(grid.Settings().beats_per_minute, 120);
  EXPECT_FALSE(grid.GridPending());
}

TEST(TimeGrid, ChoicesAreTheMenusListsAndOnlyListedValuesAreTaken) {
  TimeGrid grid;
  EXPECT_EQ(GridChoices(337).size(), 16u);
  EXPECT_EQ(GridChoices(338).size(), 7u);
  EXPECT_EQ(GridChoices(339).size(), 16u);
  EXPECT_TRUE(GridChoices(336).empty());
  // Choose returns 0 for a value not listed for that menu, and the choice stays at its initial 4.
  // A listed new value returns 0x10, and choosing it again returns 0, while the change stays
  // pending.
  EXPECT_EQ(grid.Choose(338, 3), 0);  // not a unit size
  EXPECT_EQ(grid.ChoiceOf(338), 4);
  EXPECT_EQ(grid.Choose(338, 16), 0x10);
  EXPECT_EQ(grid.Choose(338, 16), 0);  // no change
  EXPECT_EQ(grid.ChoiceOf(338), 16);
  EXPECT_TRUE(grid.GridPending());
  // Without the window layer's questions a grid command changes nothing, yet is taken.
  int flags = -1;
  // GridQuestions returns a settable static slot, so it is saved and restored around the null case
  // and the tests that follow see the original hook.
  TimeGrid::Questions saved = TimeGrid::GridQuestions();
  TimeGrid::GridQuestions() = nullptr;
  // With a null hook OnCommand still returns true and writes 0 into flags. flags starts at -1 so
  // that the write can be seen.
  EXPECT_TRUE(grid.OnCommand(nullptr, 339, &flags));
  EXPECT_EQ(flags, 0);
  TimeGrid::GridQuestions() = saved;
}

TEST(TimeGrid, ATempoBelowOneFromAFileGivesItsLongBeat) {
  struct Case {
    double bpm;
    double quarter;  // ms
  };
  // A quarter lasts 60000 / bpm ms, so 0.5 gives 120000 and 0.25 gives 240000. Zero and negative
  // tempos fall back to the 1000 ms of 60 bpm.
  for (const Case c : {Case{0.5, 120000}, Case{0.25, 240000}, Case{1, 60000}, Case{0, 1000}, Case{-3, 1000}}) {
    TimeGrid grid;
    GridSettings g;
    g.beats_per_minute = c.bpm;
    g.quantize = kQuantizeQuarter;
    grid.SetSettings(g);
    EXPECT_DOUBLE_EQ(grid.Step(), c.quarter) << c.bpm;
  }
}

}  // namespace
}  // namespace corvex
