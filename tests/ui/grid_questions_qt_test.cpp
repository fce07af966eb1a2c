// The grid's tempo question through the real Qt dialog: what the user types reaches the grid, which clamps it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QTest>
#include <QTimer>

#include "app/ids.h"
#include "app/message_box.h"
#include "model/time_grid.h"
#include "platform/qt_dialogs.h"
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
    QTimer::singleShot(0, [typed = c.typed] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* box = dialog->findChild<QDoubleSpinBox*>();
      ASSERT_NE(box, nullptr);
      box->selectAll();
      QTest::keyClicks(box, typed);
      dialog->accept();
    });
    AskGridQuestion(grid, kCmdBeatsPerMinute);
    EXPECT_DOUBLE_EQ(grid.Settings().beats_per_minute, c.stored) << c.typed;
  }
  InstallDialogs(nullptr);
}

}  // namespace
}  // namespace corvex
