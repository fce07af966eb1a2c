// Answering a modal Qt dialog from a test, once the dialog's own event loop runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace corvex::test {

/// Hands the modal dialog on top to `answer`, which closes it; a dialog an answer leaves open (a failed
/// check returns early) is cancelled so the test goes on.
inline void AnswerNextDialog(std::function<void(QDialog&)> answer) {
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

}  // namespace corvex::test
