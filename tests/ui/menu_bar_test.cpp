// The main window's menu bar on the offscreen platform: every entry, chosen by pointer or by its key, reaches
// the window procedure as the command it names, and the page keeps its own area below the bar.
#include "ui/menu_bar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "platform/qt_window.h"
#include "platform/settings_store.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

struct Message {
  std::uint32_t message;
  WParam wparam;
  LParam lparam;
};

class MenuBarTest : public ::testing::Test {
 protected:
  MenuBarTest() {
    previous_ = InstallSettings(
        std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(folder_.Path("settings.ini")), 0x0409));
    window = CreateQtWindow("Corvex menu test", Rect{20, 30, 660, 510},
                            [this](HostWindow&, std::uint32_t m, WParam w, LParam l) -> LParam {
                              got.push_back(Message{m, w, l});
                              return 0;
                            });
    InstallMainMenus(*window);
    window->ShowNormal();
    frame = static_cast<QWidget*>(window->NativeHandle());
    page = frame->findChild<QWidget*>(kPageWidgetName);
    bar = frame->findChild<QMenuBar*>();
    QCoreApplication::processEvents();
    got.clear();
  }
  ~MenuBarTest() override {
    window.reset();
    InstallSettings(std::move(previous_));
  }

  /// The entry of the bar that runs `command`, or nullptr.
  QAction* Entry(StringId command) const {
    for (QAction* a : bar->findChildren<QAction*>()) {
      if (a->data().isValid() && a->data().toInt() == command) return a;
    }
    return nullptr;
  }
  /// The commands that reached the window procedure, in order.
  std::vector<StringId> Commands() const {
    std::vector<StringId> commands;
    for (const Message& m : got) {
      if (m.message == WM_COMMAND) commands.push_back(static_cast<StringId>(LowWord(m.wparam)));
    }
    return commands;
  }
  std::vector<WParam> KeyUps() const {
    std::vector<WParam> keys;
    for (const Message& m : got) {
      if (m.message == WM_KEYUP) keys.push_back(m.wparam);
    }
    return keys;
  }

  test::TempFolder folder_;
  std::unique_ptr<GlobalSettings> previous_;
  std::unique_ptr<HostWindow> window;
  QWidget* frame = nullptr;
  QWidget* page = nullptr;
  QMenuBar* bar = nullptr;
  std::vector<Message> got;
};

TEST_F(MenuBarTest, TheMenusAreTitledFromTheTextTable) {
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> titles;
  for (QAction* a : bar->actions()) titles.push_back(a->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Clip", "View", "Playback", "Help"}));
}

TEST_F(MenuBarTest, EveryEntryPostsExactlyItsOwnCommand) {
  ASSERT_NE(bar, nullptr);
  int entries = 0;
  for (const MenuItem& menu : MainMenus()) {
    for (const MenuItem& item : menu.submenu) {
      if (item.IsSeparator()) continue;
      ++entries;
      QAction* action = Entry(item.id);
      ASSERT_NE(action, nullptr) << item.label;
      EXPECT_FALSE(item.label.empty()) << item.id;
      EXPECT_EQ(action->text().toStdString(), Text(item.id));
      got.clear();
      action->trigger();
      // Posted: nothing runs inside the menu; it arrives once the event loop turns.
      EXPECT_TRUE(Commands().empty()) << item.label;
      QCoreApplication::processEvents();
      EXPECT_EQ(Commands(), std::vector<StringId>{item.id}) << item.label;
    }
  }
  EXPECT_EQ(entries, 10 + 6 + 8 + 1 + 4 + 4);
}

TEST_F(MenuBarTest, EntriesShowTheirKeysAndF1StaysThePages) {
  struct Case {
    StringId command;
    const char* keys;
  };
  for (const Case c : {Case{kCmdSaveProject, "Ctrl+S"}, Case{kCmdOpenProject, "Ctrl+O"}, Case{kCmdUndo, "Ctrl+Z"},
                       Case{kCmdSaveAs, "Ctrl+Shift+S"}, Case{kCmdQuit, "Ctrl+Q"}, Case{kCmdDeleteClip, "Del"},
                       Case{kCmdPreferences, "Ctrl+,"}, Case{kCmdHelpHome, ""}, Case{kCmdPlay, ""}}) {
    QAction* action = Entry(c.command);
    ASSERT_NE(action, nullptr) << c.keys;
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), c.keys) << c.command;
  }
}

TEST_F(MenuBarTest, AKeyRunsItsEntryOnceAndItsReleaseIsNoPageKey) {
  constexpr WParam kVkS = VK_A + ('S' - 'A');
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  page->setFocus();
  QTest::keyClick(page, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(page, Qt::Key_Delete);
  QCoreApplication::processEvents();
  EXPECT_EQ(Commands(), (std::vector<StringId>{kCmdSaveProject, kCmdDeleteClip}));
  // The Control key itself was the page's to see pressed, so its release is the page's too.
  EXPECT_EQ(KeyUps(), std::vector<WParam>{VK_CONTROL});
  // Keys that run no entry still reach the page on release, F1 among them, and so does S without Control.
  got.clear();
  QTest::keyClick(page, Qt::Key_F1);
  QTest::keyClick(page, Qt::Key_S);
  QCoreApplication::processEvents();
  EXPECT_EQ(KeyUps(), (std::vector<WParam>{VK_F1, kVkS}));
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, TheClientAreaIsThePageBelowTheBar) {
  ASSERT_NE(page, nullptr);
  EXPECT_GT(bar->height(), 0);
  EXPECT_GE(page->y(), bar->height());
  const Rect client = window->ClientRect();
  EXPECT_EQ(client, (Rect{0, 0, page->width(), page->height()}));
  EXPECT_EQ(client.Width(), 640);
  EXPECT_EQ(client.Height(), 480 - page->y());
  EXPECT_EQ(window->Page().Height(), client.Height());
  QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(SignedLowWord(got.front().lparam), 7);
  EXPECT_EQ(SignedHighWord(got.front().lparam), 9);
}

TEST_F(MenuBarTest, ThePlaceIsTheNormalRectangleAlsoWhileMaximised) {
  EXPECT_EQ(window->Placement(), (WindowPlacement{Rect{20, 30, 660, 510}, false}));
  window->ShowMaximised();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->Placement(), (WindowPlacement{Rect{20, 30, 660, 510}, true}));
}

TEST_F(MenuBarTest, QuitIsAnEntryLikeAnyOther) {
  // What it does (closing the window) is the window procedure's; the menu only names it.
  QAction* quit = Entry(kCmdQuit);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->text().toStdString(), "Quit");
  quit->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(Commands(), std::vector<StringId>{kCmdQuit});
  EXPECT_TRUE(frame->isVisible());
}

}  // namespace
}  // namespace corvex
