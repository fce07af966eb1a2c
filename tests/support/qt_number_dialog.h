// Answers the next Qt number dialog as a user would: types into its spin box and presses OK. For tests that
// run a QApplication and go through the real dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QInputDialog>
#include <QTest>
#include <QTimer>
#include <string>

namespace corvex::test {

/// Once the event loop runs (inside the dialog), types `typed` into the number dialog on top and accepts it.
inline void TypeIntoNextNumberDialog(const std::string& typed) {
  QTimer::singleShot(0, [typed] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QDoubleSpinBox*>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, QString::fromStdString(typed));
    dialog->accept();
  });
}

}  // namespace corvex::test
