// The grid's tempo question through the real Qt dialog: what the user types reaches the grid, which clamps it.
#include <gtest/gtest.h>

#include "app/ids.h"
#include "app/message_box.h"
#include "model/time_grid.h"
#include "platform/qt_dialogs.h"
#include "tests/support/qt_number_dialog.h"
#include "ui/grid_questions.h"

namespace corvex {
namespace {

TEST(GridQuestionsQt, TheTempoTypedIsClampedByTheGridNotRefusedByTheDialog) {
  QtDialogs dialogs;
  InstallDialogs(&dialogs);
  struct Case {
    const char* typed;
    double stored;
  };
  for (const Case c : {Case{"5", 10}, Case{"300", 240}, Case{"120", 120}}) {
    TimeGrid grid;
    test::TypeIntoNextNumberDialog(c.typed);
    AskGridQuestion(grid, kCmdBeatsPerMinute);
    EXPECT_DOUBLE_EQ(grid.Settings().beats_per_minute, c.stored) << c.typed;
  }
  InstallDialogs(nullptr);
}

}  // namespace
}  // namespace corvex
