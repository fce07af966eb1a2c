/*
 * Checks the element tree and the controls built on it. Elements carry a start, a length and a
 * current time, pass times and services from parent to child, and fold result flags through
 * ProcessResult, which also ends a mouse capture. Panels route mouse messages to the deepest child
 * under the point and keep sending them to a child that captured the mouse until it releases it.
 * Controls attach with caption and help ids, load skin pictures and offer tooltips, help, skin
 * menus, colours, texts and skin files through the scripted dialogs. Push buttons capture on press
 * and send their caption to the parent as a command on a release inside.
 */
#include "app/element.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/application.h"
#include "app/global_settings.h"
#include "app/preferences.h"
#include "tests/support/fake_window.h"
#include "tests/support/test_env.h"

namespace corvex {
namespace {

/// An element that answers a fixed result to every mouse message and records what reached it.
class Probe : public Element {
 public:
  // Answers the fixed value unless answers are queued; queued answers are used first, oldest
  // first.
  explicit Probe(int answer = 0) : answer(answer) {}
  int OnMouse(HostWindow*, std::uint32_t message, int x, int y, WParam) override {
    seen.push_back({message, x, y});
    return next_answers.empty() ? answer : Pop();
  }
  bool OnCommand(HostWindow*, StringId command, int* out) override {
    commands.push_back(command);
    if (handles && out) *out = 0x10;
    return handles;
  }
  // Only the element without a parent records the topic, so the list shows which topics reached
  // the top of the tree.
  int ShowHelp(StringId topic) override {
    if (!parent_) helps.push_back(topic);
    return Element::ShowHelp(topic);
  }
  // A probe with a parent hands the tip to Element's own handling; the parentless root records the
  // text and rectangle and accepts the tip.
  bool ShowTooltip(StringId text, int l, int t, int r, int b) override {
    if (parent_) return Element::ShowTooltip(text, l, t, r, b);
    tips.push_back(text);
    tip_rect = Rect{l, t, r, b};
    return true;
  }
  int Pop() {
    const int a = next_answers.front();
    next_answers.erase(next_answers.begin());
    return a;
  }
  struct Seen {
    std::uint32_t message;
    int x, y;
  };
  int answer;
  bool handles = false;
  std::vector<int> next_answers;
  std::vector<Seen> seen;
  std::vector<StringId> commands;
  std::vector<StringId> helps;
  std::vector<StringId> tips;
  Rect tip_rect;
};

class PanelOf : public Panel {
 public:
  // Marks the panel valid without attaching it, so the routing tests can use plain panels that
  // have no services.
  PanelOf() { valid_ = true; }
};

TEST(Element, TimesAndRanges) {
  Element e;
  // A new element has length 10000 and is pending.
  EXPECT_EQ(e.GetLength(), 10000);
  EXPECT_TRUE(e.Pending());
  // SetRange lifts the start -5 to 0 and the length 0 to 1. SetStart and SetLength further down
  // take -30 and 0 as given, so only SetRange clamps.
  EXPECT_EQ(e.SetRange(-5, 0), 0x10);
  EXPECT_EQ(e.GetStart(), 0);
  EXPECT_EQ(e.GetLength(), 1);
  EXPECT_EQ(e.SetRange(100, 250), 0x10);
  EXPECT_EQ(e.GetStart(), 100);
  EXPECT_EQ(e.GetLength(), 250);
  // The current time is kept relative to the start: setting 1000 with start 100 gives 900.
  // Comparing with an element at 400 gives 900 - 400 = 500.
  EXPECT_EQ(e.SetCurrentTime(1000), 0x80);
  EXPECT_EQ(e.CurrentTime(), 900);
  Element other;
  other.SetCurrentTime(400);
  EXPECT_EQ(e.CompareTime(other), 500);
  EXPECT_EQ(e.SetStart(-30), 0x10);
  EXPECT_EQ(e.GetStart(), -30);
  EXPECT_EQ(e.SetLength(0), 0x10);
  EXPECT_EQ(e.GetLength(), 0);
}

TEST(Element, RootTimeGoesToTheTop) {
  Element top;
  Element child;
  top.SetStart(0);
  AttachChild(&top, &child);
  // SetRootTime and MoveRootTime act on the top element: setting 700 there and moving by -200
  // leaves it at 500.
  EXPECT_EQ(child.SetRootTime(700), 0x80);
  EXPECT_EQ(top.CurrentTime(), 700);
  EXPECT_EQ(child.MoveRootTime(-200), 0x80);
  EXPECT_EQ(top.CurrentTime(), 500);
  // Top returns the element itself when it has no parent.
  EXPECT_EQ(Top(&child), &top);
  EXPECT_EQ(Top(&top), &top);
}

TEST(Element, AttachChildCopiesTimeAndServices) {
  Element parent;
  parent.SetServices(reinterpret_cast<SurfaceManager*>(0x10), reinterpret_cast<Application*>(0x20));
  parent.SetCurrentTime(300);
  Element child;
  child.SetStart(100);
  // Attaching converts the parent's time into the child's range: the parent is at 300 and the
  // child starts at 100, so the child's current time becomes 200. The child also gets the parent's
  // surfaces and application.
  EXPECT_EQ(AttachChild(&parent, &child), 0x80);
  EXPECT_EQ(child.Parent(), &parent);
  EXPECT_EQ(child.CurrentTime(), 200);
  EXPECT_EQ(child.Surfaces(), parent.Surfaces());
  EXPECT_EQ(child.App(), parent.App());
}

TEST(Element, ProcessResultFlags) {
  test::TestEnv env;
  test::FakeWindow window;
  Application app(&window, SurfaceManager::Create, 0x409);
  Element e;
  // The services let ProcessResult reach the application's window, which is how the capture gets
  // released below.
  e.SetServices(app.Surfaces(), &app);
  e.SetPending(false);
  // Flags of 0 come back as 0 and leave the element not pending.
  EXPECT_EQ(e.ProcessResult(0), 0);
  EXPECT_FALSE(e.Pending());
  // 0x10 comes back with 0x80 added and makes the element pending again.
  EXPECT_EQ(e.ProcessResult(0x10), 0x90);
  EXPECT_TRUE(e.Pending());
  Probe child;
  e.SetCapturedChild(&child);
  window.captured = true;
  // 0x02 with a captured child drops the child, releases the window's capture and adds 0x80,
  // giving 0x82.
  EXPECT_EQ(e.ProcessResult(0x02), 0x82);
  EXPECT_EQ(e.CapturedChild(), nullptr);
  EXPECT_FALSE(window.captured);
  // 0x200 passes through with nothing added.
  EXPECT_EQ(e.ProcessResult(0x200), 0x200);
}

TEST(Panel, RoutesToTheDeepestElementUnderThePoint) {
  PanelOf outer;
  PanelOf inner;
  Probe a, b, c;
  outer.SetRect(Rect{0, 0, 200, 200});
  inner.SetRect(Rect{100, 0, 200, 100});
  a.SetRect(Rect{0, 0, 100, 100});
  b.SetRect(Rect{100, 0, 150, 100});
  c.SetRect(Rect{150, 0, 200, 100});
  outer.AddChild(&a);
  outer.AddChild(&inner);
  inner.AddChild(&b);
  inner.AddChild(&c);
  // Point (160, 50) lies in inner and then in c. Point (100, 0) lands in b, because left and top
  // edges count as inside while a's right edge at 100 does not. Point (99, 99) is the last point
  // inside a.
  outer.OnMouse(nullptr, WM_LBUTTONDOWN, 160, 50, 0);
  outer.OnMouse(nullptr, WM_LBUTTONDOWN, 100, 0, 0);
  outer.OnMouse(nullptr, WM_LBUTTONDOWN, 99, 99, 0);
  EXPECT_EQ(c.seen.size(), 1u);
  EXPECT_EQ(b.seen.size(), 1u);
  EXPECT_EQ(a.seen.size(), 1u);
  // (50, 150) lies inside outer but under no child, so no probe sees it and the result is 0.
  EXPECT_EQ(outer.OnMouse(nullptr, WM_LBUTTONDOWN, 50, 150, 0), 0);  // nobody there
  EXPECT_EQ(a.seen.size() + b.seen.size() + c.seen.size(), 3u);
}

TEST(Panel, CaptureKeepsMessagesGoingToTheChildUntilRelease) {
  PanelOf panel;
  Probe child(0);
  Probe other(0);
  panel.SetRect(Rect{0, 0, 300, 300});
  child.SetRect(Rect{0, 0, 50, 50});
  other.SetRect(Rect{100, 100, 200, 200});
  panel.AddChild(&child);
  panel.AddChild(&other);
  // The first answer, 0x01, makes the panel capture the child on the button press; the fourth,
  // 0x02, ends the capture on the release.
  child.next_answers = {0x01, 0, 0, 0x02};
  EXPECT_EQ(panel.OnMouse(nullptr, WM_LBUTTONDOWN, 10, 10, 0), 0x01);
  EXPECT_EQ(panel.CapturedChild(), &child);
  panel.OnMouse(nullptr, WM_MOUSEMOVE, 150, 150, 0);  // over `other`, still the captured child's
  panel.OnMouse(nullptr, WM_MOUSEMOVE, -40, 400, 0);  // outside everything
  // Ending the capture also adds 0x80, so the release result holds both bits of 0x82.
  EXPECT_EQ(panel.OnMouse(nullptr, WM_LBUTTONUP, 150, 150, 0) & 0x82, 0x82);
  EXPECT_EQ(panel.CapturedChild(), nullptr);
  ASSERT_EQ(child.seen.size(), 4u);
  // The captured child receives the outside point (-40, 400) unchanged, with no clipping to its
  // rectangle.
  EXPECT_EQ(child.seen[2].x, -40);
  EXPECT_TRUE(other.seen.empty());
  panel.OnMouse(nullptr, WM_MOUSEMOVE, 150, 150, 0);
  // Once the capture is released, routing goes by position again and the move over `other` reaches
  // it.
  EXPECT_EQ(other.seen.size(), 1u);
}

class ControlTest : public ::testing::Test {
 protected:
  // The root probe gets the application's services but no parent, so it acts as the top of every
  // control attached to it.
  ControlTest() : app(&window, SurfaceManager::Create, 0x409) { root.SetServices(app.Surfaces(), &app); }
  test::TestEnv env;
  test::FakeWindow window;
  Application app;
  Probe root;
};

TEST_F(ControlTest, AttachNeedsServicesAndIds) {
  Control missing_caption;
  // Attach fails when the caption id or the help id is 0, or when there is no application, and the
  // control then stays invalid.
  EXPECT_FALSE(missing_caption.Attach(&root, app.Surfaces(), &app, 0, 342));
  EXPECT_FALSE(missing_caption.IsValid());
  Control missing_help;
  EXPECT_FALSE(missing_help.Attach(&root, app.Surfaces(), &app, 342, 0));
  Control missing_app;
  EXPECT_FALSE(missing_app.Attach(&root, app.Surfaces(), nullptr, 342, 342));
  Control no_parent;
  // A null parent is allowed; the control becomes valid and stays unparented.
  EXPECT_TRUE(no_parent.Attach(nullptr, app.Surfaces(), &app, 342, 342));
  EXPECT_TRUE(no_parent.IsValid());
  EXPECT_EQ(no_parent.Parent(), nullptr);

  PanelOf panel;
  Control a, b;
  EXPECT_FALSE(a.Attach(&panel, app.Surfaces(), &app, 0, 1));
  EXPECT_TRUE(b.Attach(&panel, app.Surfaces(), &app, 343, 343));
  // The failed attach did not add `a`, so the panel lists only `b`.
  EXPECT_EQ(panel.Children(), (std::vector<Element*>{&b}));
}

TEST_F(ControlTest, AttachLoadsTheSkinPictureOnce) {
  const std::string png = env.Path("skin.png");
  QImage image(3, 2, QImage::Format_ARGB32);
  image.fill(QColor(10, 20, 30, 128));
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  // The skin picture for id 342 is a 3 by 2 PNG, and Attach loads it into the surface table under
  // that id.
  Settings().SetSkinPicture(342, png);
  Control c;
  ASSERT_TRUE(c.Attach(&root, app.Surfaces(), &app, 342, 342));
  EXPECT_EQ(c.SkinPictureId(), 342);
  EXPECT_TRUE(app.Surfaces()->HasPicture(342));
  Control second;
  ASSERT_TRUE(second.Attach(&root, app.Surfaces(), &app, 342, 342));
  // A second control with the same id finds the picture already loaded and does not take it over,
  // so its picture id is 0.
  EXPECT_EQ(second.SkinPictureId(), 0);  // the table already held it

  Settings().SetSkinPicture(343, env.Path("missing.png"));
  Control broken;
  // A skin picture file that is missing still lets Attach succeed, with no picture id.
  EXPECT_TRUE(broken.Attach(&root, app.Surfaces(), &app, 343, 343));
  EXPECT_EQ(broken.SkinPictureId(), 0);
}

TEST_F(ControlTest, MouseMoveOffersToolTipAndF1AsksTheTopForHelp) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  c.SetRect(Rect{10, 10, 60, 30});
  window.cursor = CursorShape::kWait;
  // A move inside the control returns 0, offers its caption and rectangle as a tip to the root,
  // and sets the cursor back to the arrow.
  EXPECT_EQ(c.OnMouse(&window, WM_MOUSEMOVE, 20, 20, 0), 0);
  EXPECT_EQ(root.tips, (std::vector<StringId>{342}));
  EXPECT_EQ(root.tip_rect, (Rect{10, 10, 60, 30}));
  EXPECT_EQ(window.cursor, CursorShape::kArrow);
  // A caption with no help topic still reaches the top with its own id.
  Control no_topic;
  no_topic.Attach(&root, app.Surfaces(), &app, 999, 999);
  // The key code arrives in the keys argument. F1 sends the help topic to the top, and F9 sends
  // nothing.
  c.OnMouse(&window, WM_KEYUP, 0, 0, VK_F1);
  no_topic.OnMouse(&window, WM_KEYUP, 0, 0, VK_F1);
  c.OnMouse(&window, WM_KEYUP, 0, 0, VK_F9);
  EXPECT_EQ(root.helps, (std::vector<StringId>{342, 999}));
}

TEST_F(ControlTest, SkinMenuNeedsControlKeyAndRunsTheChoice) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  c.SetRect(Rect{0, 0, 50, 20});
  // The right button alone opens no menu and returns 0.
  EXPECT_EQ(c.OnMouse(&window, WM_RBUTTONDOWN, 5, 5, MK_RBUTTON), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  env.dialogs.Push(ScriptedAnswer::Menu(608));
  env.dialogs.Push(ScriptedAnswer::Text("Anwenden"));
  // With the control key held, the menu is shown; choosing 608 asks for a text, the answer becomes
  // the caption text, and the result is 0x80.
  EXPECT_EQ(c.OnMouse(&window, WM_RBUTTONDOWN, 5, 5, MK_RBUTTON | MK_CONTROL), 0x80);
  ASSERT_EQ(env.dialogs.Asked().size(), 2u);
  const auto& menu = env.dialogs.Asked()[0].menu;
  std::vector<int> ids;
  for (const MenuItem& m : menu) ids.push_back(m.id);
  // The menu items in their order, with a three-item submenu on the last entry; changing the menu
  // must keep these ids.
  EXPECT_EQ(ids, (std::vector<int>{608, 609, 618, 619, 557, 558, 559, 637, 89, 575}));
  ASSERT_EQ(menu.back().submenu.size(), 3u);
  EXPECT_EQ(menu.back().submenu[0].id, 572);
  EXPECT_EQ(menu.back().submenu[1].id, 570);
  EXPECT_EQ(menu.back().submenu[2].id, 190);
  EXPECT_EQ(Text(342), "Anwenden");
  // Outside the rectangle the menu does not open.
  EXPECT_EQ(c.OnMouse(&window, WM_RBUTTONDOWN, 70, 5, MK_CONTROL), 0);
  EXPECT_EQ(env.dialogs.Asked().size(), 2u);
}

TEST_F(ControlTest, DoubleClickWithControlChangesText) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 343, 343);
  c.SetRect(Rect{0, 0, 50, 20});
  env.dialogs.Push(ScriptedAnswer::Text("Zurück"));
  // A double click with the control key asks for the caption text and stores it; without the key
  // nothing is asked and the result is 0.
  EXPECT_EQ(c.OnMouse(&window, WM_LBUTTONDBLCLK, 5, 5, MK_CONTROL), 0x80);
  EXPECT_EQ(Text(343), "Zurück");
  EXPECT_EQ(c.OnMouse(&window, WM_LBUTTONDBLCLK, 5, 5, 0), 0);
}

TEST_F(ControlTest, ColourCommandsStoreAndRemove) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::Colour(0x0000FF));  // red, as the chooser gives it
  EXPECT_TRUE(c.OnCommand(&window, 618, &flags));
  EXPECT_EQ(flags, 0x80);
  // The chooser's 0x0000FF is stored as 0xFF0000, so the byte order is swapped when the colour is
  // saved.
  EXPECT_EQ(Settings().SkinColour(342, 618), 0xFF0000);
  env.dialogs.Push(ScriptedAnswer::Cancel());
  c.OnCommand(&window, 619, &flags);
  // Cancelling the chooser stores nothing, and command 558 removes the colour that was already
  // stored for 618.
  EXPECT_EQ(Settings().SkinColour(342, 619), kNoColour);
  c.OnCommand(&window, 558, &flags);
  EXPECT_EQ(Settings().SkinColour(342, 618), kNoColour);
  // An unknown command is not claimed.
  EXPECT_FALSE(c.OnCommand(&window, 12345, &flags));
}

TEST_F(ControlTest, ChangePictureOffersThePictureKindsThatLoad) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  env.dialogs.Push(ScriptedAnswer::Cancel());
  int flags = 0;
  c.OnCommand(&window, 609, &flags);
  ASSERT_FALSE(env.dialogs.Asked().empty());
  // The file dialog's filter lists exactly the picture kinds offered for change picture.
  EXPECT_EQ(env.dialogs.Asked().back().text, "*.png;*.jpg;*.gif;*.bmp;*.jpeg;");
  // The skin picture items of the preferences offer no kind the picture loader cannot read.
  const PrefItem tree = DefaultPreferences(9);
  // Walks the default preference tree depth-first with an explicit stack, checking every item's
  // filter.
  std::vector<const PrefItem*> stack{&tree};
  while (!stack.empty()) {
    const PrefItem* item = stack.back();
    stack.pop_back();
    EXPECT_EQ(item->filter.find(".emf"), std::string::npos) << item->id;
    for (const PrefItem& child : item->items) stack.push_back(&child);
  }
}

TEST_F(ControlTest, DroppedFileBecomesTheSkinPictureAndHelpTellsHowToKeepIt) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  DropList drop{{"/pics/first.png", "/pics/second.png"}};
  // The drop list travels as a pointer in the keys argument. Only the first file becomes the skin
  // picture, and the result is 0x80.
  EXPECT_EQ(c.OnMouse(&window, WM_DROPFILES, 0, 0, reinterpret_cast<WParam>(&drop)), 0x80);
  EXPECT_EQ(Settings().SkinPicture(342), "/pics/first.png");
  // After the drop, help topic 620 goes to the top.
  EXPECT_EQ(root.helps, (std::vector<StringId>{620}));
}

TEST_F(ControlTest, SaveAndLoadSkinThroughFileDialogs) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  Settings().Strings().Set(342, "Anwenden");
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::File(env.Path("my.skin.txt")));
  c.OnCommand(&window, 570, &flags);
  // The chosen name has its extension forced to .skn, and the file holds the control's text in a
  // Translation section.
  EXPECT_EQ(env.ReadFile(env.Path("my.skin.skn")), "[Translation]\n342=Anwenden\n");
  const Question& save = env.dialogs.Asked().back();
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.caption, Text(570));
  EXPECT_EQ(save.text, "*.skn");

  Settings().Strings().Set(342, "Apply");
  env.dialogs.Push(ScriptedAnswer::File(env.Path("my.skin.skn")));
  c.OnCommand(&window, 572, &flags);
  // Loading the saved skin brings back the text stored in it, overwriting the current one.
  EXPECT_EQ(Text(342), "Anwenden");
  const Question& load = env.dialogs.Asked().back();
  EXPECT_FALSE(load.save);
  // The load dialog opens in language folder 9 under the program directory, filtered to skin
  // files.
  EXPECT_EQ(load.path, env.ProgramDir() + "9/*.skn");
}

TEST_F(ControlTest, ChangePictureLoadsTheChosenFileAndRemoveDropsIt) {
  const std::string png = env.Path("button.png");
  QImage image(4, 4, QImage::Format_ARGB32);
  image.fill(QColor(200, 0, 0));
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  int flags = 0;
  env.dialogs.Push(ScriptedAnswer::File(png));
  EXPECT_TRUE(c.OnCommand(&window, 609, &flags));
  EXPECT_EQ(c.SkinPictureId(), 342);
  ASSERT_NE(app.Surfaces()->Picture(342), nullptr);
  // The 200, 0, 0 fill reads back as opaque 0xFFC80000, and the chosen path is stored as the skin
  // picture.
  EXPECT_EQ(app.Surfaces()->Picture(342)->PixelAt(1, 1), 0xFFC80000u);
  EXPECT_EQ(Settings().SkinPicture(342), png);
  EXPECT_EQ(env.dialogs.Asked().back().caption, Text(609));
  // A damaged picture file is refused and the old picture stays.
  const std::string broken = env.WriteFile(env.Path("broken.png"), "\x89PNG not really");
  env.dialogs.Push(ScriptedAnswer::File(broken));
  c.OnCommand(&window, 609, &flags);
  // A damaged file is refused, and the picture loaded earlier keeps its pixels.
  EXPECT_EQ(app.Surfaces()->Picture(342)->PixelAt(1, 1), 0xFFC80000u);
  // Command 557 drops the picture from the table and clears the stored path.
  c.OnCommand(&window, 557, &flags);
  EXPECT_EQ(c.SkinPictureId(), 0);
  EXPECT_FALSE(app.Surfaces()->HasPicture(342));
  EXPECT_EQ(Settings().SkinPicture(342), "");
}

TEST_F(ControlTest, InfoMenuOnlyForAPlacedControl) {
  Control c;
  c.Attach(&root, app.Surfaces(), &app, 342, 342);
  // With an empty rectangle ShowInfo returns 0 and shows no menu.
  EXPECT_EQ(c.ShowInfo(&window), 0);
  EXPECT_TRUE(env.dialogs.Asked().empty());
  c.SetRect(Rect{0, 0, 10, 10});
  env.dialogs.Push(ScriptedAnswer::Menu(342));
  // Once the control is placed, the menu's first item is the caption id, and choosing it sends
  // that topic to the top as help.
  EXPECT_EQ(c.ShowInfo(&window), 0x80);
  EXPECT_EQ(env.dialogs.Asked()[0].menu[0].id, 342);
  EXPECT_EQ(root.helps, (std::vector<StringId>{342}));
}

/// A page with one button whose parent records commands.
class ButtonTest : public ControlTest {
 protected:
  ButtonTest() {
    // The button is attached to the page first; it then becomes the page's child, so page-level
    // mouse routing reaches it.
    button.Attach(&page, app.Surfaces(), &app, 342, 342);
    button.SetRect(Rect{10, 10, 60, 30});
    page.SetRect(Rect{0, 0, 400, 300});
  }
  class Page : public PanelOf {
   public:
    bool OnCommand(HostWindow*, StringId command, int* out) override {
      commands.push_back(command);
      if (handles && out) *out = 0x10;
      return handles;
    }
    std::vector<StringId> commands;
    bool handles = true;
  };
  Page page;
  PushButton button;
};

TEST_F(ButtonTest, PressAndReleaseInsideSendsTheCaptionAsCommand) {
  // A press inside returns 0x41, captures the mouse and shows the button down.
  EXPECT_EQ(page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON), 0x41);
  EXPECT_TRUE(window.captured);
  EXPECT_EQ(button.ShownState(), PushButton::kDown);
  EXPECT_EQ(page.CapturedChild(), &button);
  const int r = page.OnMouse(&window, WM_LBUTTONUP, 20, 20, 0);
  // The release inside sends caption 342 to the parent as a command; the result holds the parent's
  // 0x10 plus the 0x40 and 0x02 bits of the release.
  EXPECT_EQ(r & 0x52, 0x52);  // the parent's flags plus page changed and release
  EXPECT_EQ(page.commands, (std::vector<StringId>{342}));
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(page.CapturedChild(), nullptr);
  EXPECT_EQ(button.ShownState(), PushButton::kUp);
}

TEST_F(ButtonTest, DragOutShowsTheRememberedStateAndReleaseOutsideSendsNothing) {
  page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  // Dragging outside returns 0x40 and shows the state the button had before the press; moving back
  // in shows it down again.
  EXPECT_EQ(page.OnMouse(&window, WM_MOUSEMOVE, 200, 200, MK_LBUTTON), 0x40);
  EXPECT_EQ(button.ShownState(), PushButton::kUp);
  page.OnMouse(&window, WM_MOUSEMOVE, 15, 15, MK_LBUTTON);
  EXPECT_EQ(button.ShownState(), PushButton::kDown);
  page.OnMouse(&window, WM_MOUSEMOVE, -5, -5, MK_LBUTTON);
  // A release outside sends no command but still releases the capture, with result bits 0xC2.
  EXPECT_EQ(page.OnMouse(&window, WM_LBUTTONUP, -5, -5, 0) & 0xC2, 0xC2);
  EXPECT_TRUE(page.commands.empty());
  EXPECT_FALSE(window.captured);
  EXPECT_EQ(page.CapturedChild(), nullptr);
}

TEST_F(ButtonTest, UnhandledCommandStillReleases) {
  page.handles = false;
  page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  // A parent that declines the command does not stop the release from ending the capture.
  EXPECT_EQ(page.OnMouse(&window, WM_LBUTTONUP, 20, 20, 0) & 0xC2, 0xC2);
  EXPECT_EQ(page.commands, (std::vector<StringId>{342}));
}

TEST_F(ButtonTest, DisabledButtonAndControlKeyDoNotPress) {
  button.SetState(PushButton::kDisabled);
  // A disabled button ignores the press, and with the control key held an enabled button neither
  // presses nor captures.
  EXPECT_EQ(page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON), 0);
  EXPECT_FALSE(window.captured);
  button.SetState(PushButton::kUp);
  EXPECT_EQ(page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON | MK_CONTROL), 0);
  EXPECT_EQ(page.CapturedChild(), nullptr);
}

TEST_F(ButtonTest, ADownButtonShowsUpWhilePressed) {
  // A button already in the down state shows up while it is pressed and is still down after the
  // release.
  button.SetState(PushButton::kDown);
  page.OnMouse(&window, WM_LBUTTONDOWN, 20, 20, MK_LBUTTON);
  EXPECT_EQ(button.ShownState(), PushButton::kUp);
  page.OnMouse(&window, WM_LBUTTONUP, 20, 20, 0);
  EXPECT_EQ(button.State(), PushButton::kDown);
}

}  // namespace
}  // namespace corvex
