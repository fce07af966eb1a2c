/*
 * Runs a real Qt window from CreateQtWindow and checks that mouse, key, drop, timer and close
 * events reach the callback as the numeric messages of messages.h, each recorded in got. The
 * fixture finds the inner page widget by window title and kPageWidgetName. It then drains pending
 * events and clears got, so each test sees only the messages it caused. Last searches backwards
 * for the newest message of a kind. The two QtDialogs tests use no window.
 */
#include "platform/qt_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <limits>
#include <string>

#include "platform/qt_dialogs.h"
#include "tests/support/qt_number_dialog.h"

namespace corvex {
namespace {

struct Received {
  std::uint32_t message;
  WParam wparam;
  LParam lparam;
  std::vector<std::string> dropped;
};

class QtWindowTest : public ::testing::Test {
 protected:
  QtWindowTest() {
    window = CreateQtWindow("Corvex test window", Rect{10, 10, 330, 250},
                            [this](HostWindow&, std::uint32_t m, WParam w, LParam l) -> LParam {
                              Received r{m, w, l, {}};
                              // For WM_DROPFILES the wparam carries a pointer to a DropList; the
                              // paths are copied so the record does not depend on that pointer.
                              if (m == WM_DROPFILES) r.dropped = reinterpret_cast<const DropList*>(w)->paths;
                              got.push_back(r);
                              return 0;
                            });
    window->ShowMaximised();
    // Input arrives at the page inside the window, below where a menu bar would be.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // If no match is found, widget stays null, and each test that uses it asserts on that first.
      if (w->windowTitle() == "Corvex test window") widget = w->findChild<QWidget*>(kPageWidgetName);
    }
    QCoreApplication::processEvents();
    // Messages caused by showing and maximising are discarded.
    got.clear();
  }
  const Received* Last(std::uint32_t message) const {
    for (auto it = got.rbegin(); it != got.rend(); ++it) {
      // The pointer returned points into got and is invalid after any later push_back.
      if (it->message == message) return &*it;
    }
    return nullptr;
  }
  std::unique_ptr<HostWindow> window;
  QWidget* widget = nullptr;
  std::vector<Received> got;
};

TEST_F(QtWindowTest, TitleUserDataAndPageFollowTheClientArea) {
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(window->Title(), "Corvex test window");
  int marker = 0;
  window->SetUserData(&marker);
  EXPECT_EQ(window->UserData(), &marker);
  const Rect client = window->ClientRect();
  EXPECT_EQ(window->Page().Width(), client.Width());
  EXPECT_EQ(window->Page().Height(), client.Height());
}

TEST_F(QtWindowTest, MouseEventsBecomeMessagesWithFlagsAndSignedCoordinates) {
  ASSERT_NE(widget, nullptr);
  QTest::mousePress(widget, Qt::LeftButton, Qt::ControlModifier, QPoint(12, 34));
  const Received* down = Last(WM_LBUTTONDOWN);
  ASSERT_NE(down, nullptr);
  EXPECT_EQ(SignedLowWord(down->lparam), 12);
  EXPECT_EQ(SignedHighWord(down->lparam), 34);
  // Only these two flag bits are compared; other bits may be set.
  EXPECT_EQ(down->wparam & (MK_LBUTTON | MK_CONTROL), MK_LBUTTON | MK_CONTROL);
  // With the mouse captured, a release left of and above the window arrives with negative coordinates.
  window->SetCapture();
  EXPECT_TRUE(window->HasCapture());
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(-7, -9));
  window->ReleaseCapture();
  const Received* up = Last(WM_LBUTTONUP);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(SignedLowWord(up->lparam), -7);
  EXPECT_EQ(SignedHighWord(up->lparam), -9);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_NE(Last(WM_LBUTTONDBLCLK), nullptr);
  QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_NE(Last(WM_RBUTTONDOWN), nullptr);
  EXPECT_NE(Last(WM_RBUTTONUP), nullptr);
}

TEST_F(QtWindowTest, KeyReleasesCarryVirtualKeyCodes) {
  ASSERT_NE(widget, nullptr);
  QTest::keyRelease(widget, Qt::Key_F1);
  ASSERT_NE(Last(WM_KEYUP), nullptr);
  EXPECT_EQ(Last(WM_KEYUP)->wparam, VK_F1);
  QTest::keyRelease(widget, Qt::Key_F9);
  EXPECT_EQ(Last(WM_KEYUP)->wparam, VK_F9);
  QTest::keyPress(widget, Qt::Key_A);
  // A press sends no WM_KEYUP, so the newest one is still F9's.
  EXPECT_EQ(Last(WM_KEYUP)->wparam, VK_F9);  // presses send nothing
}

TEST_F(QtWindowTest, VirtualKeyTable) {
  struct Case {
    int qt;
    bool keypad;
    WParam vk;
  };
  // The keypad flag changes digits: Key_0 gives 0x30 on the main keys and 0x60 on the keypad; an
  // unknown key gives 0.
  for (const Case c : {Case{Qt::Key_F1, false, 112}, Case{Qt::Key_F12, false, 123}, Case{Qt::Key_Escape, false, 27},
                       Case{Qt::Key_Left, false, 0x25}, Case{Qt::Key_Down, false, 0x28}, Case{Qt::Key_Print, false, 44},
                       Case{Qt::Key_0, false, 0x30}, Case{Qt::Key_9, false, 0x39}, Case{Qt::Key_0, true, 0x60},
                       Case{Qt::Key_9, true, 0x69}, Case{Qt::Key_A, false, 0x41}, Case{Qt::Key_unknown, false, 0}}) {
    EXPECT_EQ(VirtualKeyFromQt(c.qt, c.keypad), c.vk) << c.qt;
  }
}

TEST_F(QtWindowTest, DroppedFilesArriveAsOneList) {
  ASSERT_NE(widget, nullptr);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.jpg")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &enter);
  // The enter event must be accepted, or the drop that follows would not be delivered.
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &drop);
  const Received* r = Last(WM_DROPFILES);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dropped, (std::vector<std::string>{"/tmp/a.png", "/tmp/b.jpg"}));
}

TEST_F(QtWindowTest, TimerDeliversItsIdUntilStopped) {
  ASSERT_TRUE(window->StartTimer(1, 20));
  // qWait runs the event loop for 120 ms, long enough for the 20 ms timer to fire several times.
  QTest::qWait(120);
  const Received* t = Last(WM_TIMER);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->wparam, 1u);
  window->StopTimer(1);
  QCoreApplication::processEvents();
  // Ticks already queued before the stop are processed and thrown away, so the 80 ms wait only
  // sees ticks arriving after it.
  got.clear();
  QTest::qWait(80);
  EXPECT_EQ(Last(WM_TIMER), nullptr);
}

TEST_F(QtWindowTest, ClosingSendsDestroyOnceAndTheLoopEndsWithTheQuitCode) {
  ASSERT_NE(widget, nullptr);
  window->Destroy();
  QCoreApplication::processEvents();
  int destroys = 0;
  // Each bool comparison adds 1 or 0.
  for (const Received& r : got) destroys += r.message == WM_DESTROY;
  EXPECT_EQ(destroys, 1);
  window->PostQuit(0);
  // The window is already destroyed, so the loop returns at once with the posted quit code.
  EXPECT_EQ(RunQtMessageLoop(*window), 0);  // already closed: returns at once
}

TEST(QtDialogs, ANumberTypedIsTakenAsTypedWhenTheRangeIsOpen) {
  // What the grid asks for its tempo: any number, clamped by the grid afterwards.
  QtDialogs dialogs;
  // "120.5" shows that a fractional value is taken as typed.
  for (const char* typed : {"5", "300", "120.5"}) {
    test::TypeIntoNextNumberDialog(typed);
    const auto v = dialogs.AskNumber("Beats Per Minute", "Beats Per Minute", 60, -std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::max());
    ASSERT_TRUE(v.has_value()) << typed;
    EXPECT_DOUBLE_EQ(*v, std::stod(typed)) << typed;
  }
}

TEST(QtDialogs, FileFiltersNameTheTitleThenAllFiles) {
  FileRequest r{"Open Project", "*.tap", "", false};
  // Semicolon-separated patterns become space-separated inside parentheses after the title; the
  // all-files entry keeps "(*.*)" in its name and matches "*".
  EXPECT_EQ(QtFileFilters(r), "Open Project (*.tap);;All Files (*.*) (*)");
  FileRequest pictures{"Change Picture", "*.jpg;*.png", "", false};
  EXPECT_EQ(QtFileFilters(pictures), "Change Picture (*.jpg *.png);;All Files (*.*) (*)");
}

}  // namespace
}  // namespace corvex
