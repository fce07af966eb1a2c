/*
 * Drives TimeGrid's OnCommand with scripted dialog answers from TestEnv, and checks the stored
 * settings, the flags written to out, and the commands the grid sends its parent Owner. Each test
 * attaches the grid to an Owner before any command, so every command it sends is recorded. Each
 * answer is pushed before the command that asks for it.
 */
#include "ui/grid_questions.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/test_env.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

/// The grid's commands ask through the window layer's questions.
class GridQuestions : public ::testing::Test {
 protected:
  // Registration is in the fixture's constructor, so it runs before each test body builds its
  // TestEnv and grid.
  GridQuestions() { RegisterClipPages(); }
};

/// An owner that records the command the grid sends after every change.
class Owner : public Element {
 public:
  bool OnCommand(HostWindow*, StringId command, int* out) override {
    commands.push_back(command);
    // Writes 0 to out only when a pointer is given, and answers true to every command.
    if (out) *out = 0;
    return true;
  }
  std::vector<StringId> commands;
};

TEST_F(GridQuestions, TempoIsClampedAndOnlyAChangeCounts) {
  test::TestEnv env;
  Owner owner;
  TimeGrid grid;
  grid.SetParent(&owner);
  int flags = -1;
  env.dialogs.Push(ScriptedAnswer::Number(5));
  // An answer of 5 is stored as 10 and, below, 300 as 240: the grid clamps the value rather than
  // refusing it.
  EXPECT_TRUE(grid.OnCommand(nullptr, 336, &flags));
  EXPECT_EQ(grid.Settings().beats_per_minute, 10);
  EXPECT_EQ(flags, 0x10);
  EXPECT_TRUE(grid.GridPending());
  env.dialogs.Push(ScriptedAnswer::Number(300));
  grid.OnCommand(nullptr, 336, &flags);
  EXPECT_EQ(grid.Settings().beats_per_minute, 240);
  // Answering 240 when 240 is already stored leaves flags at 0, yet the owner still receives a
  // third 636.
  env.dialogs.Push(ScriptedAnswer::Number(240));
  grid.OnCommand(nullptr, 336, &flags);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(owner.commands, (std::vector<StringId>{636, 636, 636}));
}

TEST_F(GridQuestions, MenusOfferTheirListsAndTakeOnlyListedChoices) {
  test::TestEnv env;
  Owner owner;
  TimeGrid grid;
  grid.SetParent(&owner);
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::Menu(16));
  grid.OnCommand(nullptr, 337, &flags);
  EXPECT_EQ(grid.Settings().units_per_bar, 16);
  EXPECT_EQ(flags, 0x10);
  // The menu for 337 offers 16 items, and the first is labelled "1".
  ASSERT_EQ(env.dialogs.Asked().back().menu.size(), 16u);
  EXPECT_EQ(env.dialogs.Asked().back().menu[0].label, "1");
  env.dialogs.Push(ScriptedAnswer::Menu(3));  // not a unit size
  grid.OnCommand(nullptr, 338, &flags);
  // Choice 3 isn't in the 7-item list, so unit_size keeps 4 and flags stay 0.
  EXPECT_EQ(grid.Settings().unit_size, 4);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(env.dialogs.Asked().back().menu.size(), 7u);
  env.dialogs.Push(ScriptedAnswer::Menu(164));
  grid.OnCommand(nullptr, 339, &flags);
  EXPECT_EQ(grid.Settings().quantize, 164);
  std::vector<int> offered;
  for (const MenuItem& m : env.dialogs.Asked().back().menu) offered.push_back(m.id);
  EXPECT_EQ(offered,
            (std::vector<int>{158, 159, 634, 633, 632, 631, 588, 160, 161, 162, 163, 164, 165, 166, 167, 168}));
  EXPECT_EQ(env.dialogs.Asked().back().menu[0].label, "Quantize Off");
}

}  // namespace
}  // namespace corvex
