#include "app/window_placement.h"

#include <gtest/gtest.h>

#include "app/entry.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

class WindowPlacementTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
  SettingsStore store{folder.Path("settings.ini")};
  const Rect desktop{0, 0, 1280, 800};
};

TEST_F(WindowPlacementTest, AStoredPlaceComesBackAsItWasAlsoInTheNextRun) {
  for (const WindowPlacement& place :
       {WindowPlacement{Rect{100, 80, 900, 680}, false}, WindowPlacement{Rect{0, 0, 1280, 800}, true},
        WindowPlacement{Rect{-40, 30, 560, 430}, false}}) {
    StoreWindowPlacement(store, place);
    EXPECT_EQ(StoredWindowPlacement(store), place);
    // A new store over the same file is what the next run reads.
    EXPECT_EQ(StoredWindowPlacement(SettingsStore(store.Path())), place);
    EXPECT_EQ(StartPlacement(SettingsStore(store.Path()), desktop), place);
  }
}

TEST_F(WindowPlacementTest, NothingStoredOpensMaximisedInTheMiddleQuarterAsBefore) {
  EXPECT_EQ(StoredWindowPlacement(store), std::nullopt);
  EXPECT_EQ(StartPlacement(store, desktop), (WindowPlacement{MainWindowPlacement(desktop), true}));
  // A window without a rectangle leaves nothing behind.
  StoreWindowPlacement(store, WindowPlacement{Rect{}, true});
  EXPECT_EQ(StoredWindowPlacement(store), std::nullopt);
  EXPECT_FALSE(store.Has(kWindowPlacementSection, "maximised"));
}

TEST_F(WindowPlacementTest, ValuesThatAreNoPlaceCountAsNothingStored) {
  struct Case {
    const char* value;
    const char* text;
  };
  for (const Case c : {Case{"width", "0"}, Case{"height", "-5"}, Case{"left", "12px"}, Case{"top", ""},
                       Case{"maximised", "yes"}, Case{"width", "99999999999"}, Case{"left", "2147483600"}}) {
    StoreWindowPlacement(store, WindowPlacement{Rect{10, 20, 410, 320}, false});
    store.Write(kWindowPlacementSection, c.value, c.text);
    EXPECT_EQ(StoredWindowPlacement(store), std::nullopt) << c.value << "=" << c.text;
    EXPECT_EQ(StartPlacement(store, desktop), (WindowPlacement{MainWindowPlacement(desktop), true})) << c.value;
  }
}

TEST_F(WindowPlacementTest, AWindowOffTheDesktopIsPulledBackOntoIt) {
  struct Case {
    Rect stored;
    Rect expected;
  };
  for (const Case c : {
           Case{Rect{2000, 100, 2400, 400}, Rect{880, 100, 1280, 400}},     // wholly right of the desktop
           Case{Rect{-900, -700, -500, -400}, Rect{0, 0, 400, 300}},        // wholly above and left of it
           Case{Rect{300, 780, 700, 1080}, Rect{300, 500, 700, 800}},       // only a strip of the top shows
           Case{Rect{1250, 100, 1650, 400}, Rect{880, 100, 1280, 400}},     // 30 pixels across: too few to grab
           Case{Rect{300, -20, 700, 280}, Rect{300, 0, 700, 300}},          // the title bar above the desktop
           Case{Rect{-100, -50, 2000, 1500}, Rect{0, 0, 1280, 800}},        // larger than the desktop
           Case{Rect{1200, 700, 1600, 1000}, Rect{1200, 700, 1600, 1000}},  // 80 × 100 on it: kept
           Case{Rect{-300, 500, 100, 800}, Rect{-300, 500, 100, 800}},      // 100 × 300 on it: kept
       }) {
    EXPECT_EQ(PullOntoDesktop(c.stored, desktop), c.expected)
        << c.stored.left << "," << c.stored.top << " " << c.stored.Width() << "x" << c.stored.Height();
    StoreWindowPlacement(store, WindowPlacement{c.stored, true});
    EXPECT_EQ(StartPlacement(store, desktop), (WindowPlacement{c.expected, true})) << c.stored.left;
  }
  // A desktop that starts elsewhere (a second screen left of the first) is measured from its own edges.
  EXPECT_EQ(PullOntoDesktop(Rect{10, 10, 410, 310}, Rect{-1920, 0, 0, 1080}), (Rect{-400, 10, 0, 310}));
}

}  // namespace
}  // namespace corvex
