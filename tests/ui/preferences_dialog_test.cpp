/*
 * Drives the preferences editor without a window. Each test builds a tree of PrefItem groups and
 * opens a PreferencesEditor on it with the scripted dialogs of TestEnv. It then selects lines,
 * types into the field and presses the button, checking the lines shown, the values left in the
 * items and the questions asked. Nested groups open through a PreferencesRunner, here Answering,
 * which hands each level to the next queued answer and returns that answer's OK or Cancel. The
 * last tests go through EditPreferences and the clip's command handler, checking what reaches the
 * settings store and what a restarted GlobalSettings reads back.
 */
#include "ui/preferences_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/ids.h"
#include "model/clip.h"
#include "tests/support/pref_builders.h"
#include "tests/support/project_builders.h"
#include "tests/support/test_env.h"
#include "ui/clip_page.h"

namespace corvex {
namespace {

using test::Item;

// A path item carries its file-dialog filter apart from its value; with an empty filter the item
// gets no line, as EveryKind shows.
PrefItem PathItem(StringId id, std::string path, std::string filter) {
  PrefItem i = Item(id, PrefKind::kPath, 0, std::move(path));
  i.filter = std::move(filter);
  return i;
}

/// A group with one item of every kind, in a known order, with known labels.
PrefItem EveryKind() {
  // The nested group comes first, so the group tests can Select(0) and Press to open it.
  PrefItem inner = Item(pref::kLayout, PrefKind::kGroup);
  inner.items = {Item(pref::kLocatorsInRoot, PrefKind::kFlag, 1)};
  PrefItem built_in = Item(pref::kExampleProjectMenu, PrefKind::kFlag, 0);
  // This flag makes the line use the program's own label, which the first test checks against a
  // translated string.
  built_in.flags = kPrefBuiltInLabel;
  PrefItem top = Item(pref::kGlobal, PrefKind::kGroup);
  top.items = {
      inner,                                                           // 0
      Item(pref::kUseToolTips, PrefKind::kFlag, 1),                    // 1
      Item(pref::kShowStatusMessages, PrefKind::kFlag, 0),             // 2
      built_in,                                                        // 3
      Item(pref::kSkinForeground, PrefKind::kColour, 0xFF0000),        // 4
      Item(pref::kSkinBackground, PrefKind::kColour, 0x00000F),        // 5
      Item(pref::kAuthor, PrefKind::kText, 0, "Ann"),                  // 6
      PathItem(pref::kSkinPicture, "/p/a.jpg", "*.jpg"),               // 7
      Item(pref::kLanguage, PrefKind::kNumber, 9),                     // no line
      Item(pref::kLocatorsInDetail, PrefKind::kNumber2, -3),           // no line
      Item(pref::kComments, PrefKind::kHidden, 5, "hidden"),           // no line
      PathItem(pref::kCopyright, "/no/filter", ""),                    // no line
      Item(kCmdChangeBackgroundColour, PrefKind::kColour, kNoColour),  // 8
  };
  return top;
}

/// The runner of a test: no window; `answer` acts on the level shown and says OK or Cancel.
PreferencesRunner Answering(std::vector<std::function<bool(PreferencesEditor&)>>& answers) {
  // The vector is captured by reference and must outlive the runner. Each nested level takes the
  // front answer and removes it, and an empty queue counts as Cancel.
  return [&answers](PreferencesEditor& e) {
    if (answers.empty()) return false;
    auto answer = answers.front();
    answers.erase(answers.begin());
    return answer(e);
  };
}

TEST(PreferencesDialog, EveryKindOfItemHasItsLineOrNone) {
  test::TestEnv env;
  // A translated label must not reach an item whose label is the program's own text.
  env.Settings().Strings().Set(pref::kExampleProjectMenu, "Beispielprojekt");
  PrefItem top = EveryKind();
  // The command id picks the title: kCmdPreferences gives "Preferences", while 0 in the next test
  // gives "Edit Values". With a null runner no group can open a nested level.
  PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, nullptr);
  // A group shows "(group)" and a flag "(X)" when set and "()" when not. A colour shows six
  // lowercase hex digits, and kNoColour an empty quote. A text or path shows its quoted value. The
  // built-in item keeps its own label despite the translation set above.
  const std::vector<std::string> expected = {
      "Layout (group)",
      "Use Tool Tips (X)",
      "Show Status Messages ()",
      "Show Example Project Menu Option ()",
      "Change Forground Color = \"ff0000\"",
      "Change Background Color = \"00000f\"",
      "Author (545) = \"Ann\"",
      "Change Picture = \"/p/a.jpg\"",
      "Change Background Color = \"\"",
  };
  ASSERT_EQ(editor.Lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(editor.Lines()[i].text, expected[i]) << i;
  // Each line points at the item it shows by address into top, so edits land in the caller's tree
  // in place.
  EXPECT_EQ(editor.Lines()[6].item, &top.items[6]);
  EXPECT_EQ(editor.Title(), "Preferences");
  // A new editor starts with the first line selected.
  EXPECT_EQ(editor.Selected(), 0);
}

TEST(PreferencesDialog, TheSelectedItemDecidesFieldAndButton) {
  test::TestEnv env;
  PrefItem top = EveryKind();
  PreferencesEditor editor(top, {pref::kGlobal}, 0, env.dialogs, nullptr);
  EXPECT_EQ(editor.Title(), "Edit Values");
  struct Case {
    int line;
    PrefButton button;
    bool checked;
    const char* field;
    bool editable;
  };
  // A flag gets the True button with its check mirroring the value; every other kind shown gets
  // Change. Only a text item's field is editable. A colour's field shows its label with the hex
  // value, and a path's field shows the path.
  const Case cases[] = {
      {0, PrefButton::kChange, false, "Layout", false},
      {1, PrefButton::kTrue, true, "Use Tool Tips", false},
      {2, PrefButton::kTrue, false, "Show Status Messages", false},
      {4, PrefButton::kChange, false, "Change Forground Color = (hex) ff0000", false},
      {6, PrefButton::kChange, false, "Ann", true},
      {7, PrefButton::kChange, false, "/p/a.jpg", false},
      {8, PrefButton::kChange, false, "Change Background Color = (hex) ", false},
  };
  for (const Case& c : cases) {
    editor.Select(c.line);
    EXPECT_EQ(editor.Button(), c.button) << c.line;
    EXPECT_EQ(editor.TrueChecked(), c.checked) << c.line;
    EXPECT_EQ(editor.Field(), c.field) << c.line;
    EXPECT_EQ(editor.FieldEditable(), c.editable) << c.line;
  }
  // A read-only field takes no typing.
  editor.Select(7);
  editor.SetField("/typed");
  EXPECT_EQ(editor.Field(), "/p/a.jpg");
  // A line outside the list keeps the selection.
  editor.Select(99);
  EXPECT_EQ(editor.Selected(), 7);
}

TEST(PreferencesDialog, TrueTogglesTheFlagAndKeepsTheSelection) {
  test::TestEnv env;
  PrefItem top = EveryKind();
  PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, nullptr);
  editor.Select(2);
  // Pressing True on a flag flips its value between 0 and 1 without a dialog and rebuilds that
  // line's text.
  editor.Press();
  EXPECT_EQ(top.items[2].value, 1);
  EXPECT_EQ(editor.Lines()[2].text, "Show Status Messages (X)");
  EXPECT_EQ(editor.Selected(), 2);
  EXPECT_TRUE(editor.TrueChecked());
  editor.Press();
  EXPECT_EQ(top.items[2].value, 0);
  EXPECT_EQ(editor.Lines()[2].text, "Show Status Messages ()");
  // Neither press asked any question.
  EXPECT_TRUE(env.dialogs.Asked().empty());
}

// The item holds 0x00RRGGBB and the desktop's chooser 0x00BBGGRR: pure red reaches the chooser as 0x0000ff,
// and what the user picks comes back with red and blue in their places again.
TEST(PreferencesDialog, TheChooserGetsTheColourWithRedAndBlueExchanged) {
  test::TestEnv env;
  struct Case {
    std::int32_t stored;
    const char* chooser_sees;
    std::uint32_t chosen;  ///< as the chooser gives it
    const char* line_after;
  };
  // Worked case: stored 0x123456 has red 12, green 34 and blue 56, so the chooser gets 563412. A
  // pick of 0xABCDEF read as blue AB, green CD, red EF is stored as efcdab. kNoColour reaches the
  // chooser as zero.
  const Case cases[] = {
      {0xFF0000, "0000ff", 0x0000FF, "Change Forground Color = \"ff0000\""},
      {0x0000FF, "ff0000", 0x00FF00, "Change Forground Color = \"00ff00\""},
      {0x123456, "563412", 0xABCDEF, "Change Forground Color = \"efcdab\""},
      {kNoColour, "000000", 0xFF0000, "Change Forground Color = \"0000ff\""},
  };
  for (const Case& c : cases) {
    PrefItem top = Item(pref::kGlobal, PrefKind::kGroup);
    top.items = {Item(pref::kSkinForeground, PrefKind::kColour, c.stored)};
    PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, nullptr);
    // env is shared across the loop, so clearing here makes Asked()[0] this case's chooser
    // question.
    env.dialogs.ClearAsked();
    env.dialogs.Push(ScriptedAnswer::Colour(c.chosen));
    // The only line is selected from the start, so Press goes straight to the chooser.
    editor.Press();
    ASSERT_EQ(env.dialogs.Asked().size(), 1u);
    EXPECT_EQ(env.dialogs.Asked()[0].kind, QuestionKind::kColour);
    EXPECT_EQ(env.dialogs.Asked()[0].text, c.chooser_sees) << c.chooser_sees;
    EXPECT_EQ(editor.Lines()[0].text, c.line_after);
    // A cancelled chooser keeps the colour.
    const std::int32_t kept = top.items[0].value;
    env.dialogs.Push(ScriptedAnswer::Cancel());
    editor.Press();
    // The cancel left the value from the first press, not the stored one.
    EXPECT_EQ(top.items[0].value, kept);
  }
}

TEST(PreferencesDialog, TextsComeFromTheField) {
  test::TestEnv env;
  PrefItem top = EveryKind();
  PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, nullptr);
  struct Case {
    int line;
    std::string typed;
    std::string line_after;
  };
  const std::string long_text(300, 'w');
  // "é" is two bytes; 254 letters and one "é" would end one byte past what the item holds.
  const std::string split = std::string(254, 'a') + "\xC3\xA9";
  // The cases run in order on the same item. An empty text is kept as empty. The 300 letters are
  // cut to the first 255 bytes. The split case drops the whole "é" rather than keep half of it,
  // leaving 254 letters.
  const Case cases[] = {
      {6, "Bob Brown", "Author (545) = \"Bob Brown\""},
      {6, "", "Author (545) = \"\""},
      {6, long_text, "Author (545) = \"" + long_text.substr(0, 255) + "\""},
      {6, split, "Author (545) = \"" + std::string(254, 'a') + "\""},
  };
  for (const Case& c : cases) {
    editor.Select(c.line);
    editor.SetField(c.typed);
    // Press on a text line copies the field into the item, cut to fit, and keeps the selection.
    editor.Press();
    EXPECT_EQ(editor.Lines()[static_cast<std::size_t>(c.line)].text, c.line_after) << c.typed;
    EXPECT_EQ(editor.Selected(), c.line);
  }
  // The last case leaves 254 bytes: the letters without the dropped "é".
  EXPECT_EQ(top.items[6].text.size(), 254u);
  // The refill shows the text kept, not what was typed.
  EXPECT_EQ(editor.Field(), std::string(254, 'a'));
}

TEST(PreferencesDialog, APathIsChosenThroughTheFileDialog) {
  test::TestEnv env;
  PrefItem top = EveryKind();
  PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, nullptr);
  editor.Select(7);
  // The queued answer goes to the next question asked, the file dialog this Press opens.
  env.dialogs.Push(ScriptedAnswer::File("/pictures/b.jpg"));
  editor.Press();
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  // The dialog is captioned with the item's label, filtered by the item's filter and starts at its
  // current path, as an open dialog rather than a save one.
  const Question& q = env.dialogs.Asked()[0];
  EXPECT_EQ(q.kind, QuestionKind::kFile);
  EXPECT_EQ(q.caption, "Change Picture");
  EXPECT_EQ(q.text, "*.jpg");
  EXPECT_EQ(q.path, "/p/a.jpg");
  EXPECT_FALSE(q.save);
  EXPECT_EQ(top.items[7].text, "/pictures/b.jpg");
  EXPECT_EQ(editor.Lines()[7].text, "Change Picture = \"/pictures/b.jpg\"");
  EXPECT_EQ(editor.Field(), "/pictures/b.jpg");
  // A cancelled file dialog leaves the chosen path in place.
  env.dialogs.Push(ScriptedAnswer::Cancel());
  editor.Press();
  EXPECT_EQ(top.items[7].text, "/pictures/b.jpg");
}

TEST(PreferencesDialog, AGroupOpensOneLevelDeeperAndItsCancelUndoesOnlyItsOwnChanges) {
  test::TestEnv env;
  PrefItem top = EveryKind();
  std::vector<std::function<bool(PreferencesEditor&)>> answers;
  PreferencesRunner run = Answering(answers);
  // With a runner, pressing a group line builds a nested editor on that group and hands it to the
  // runner.
  PreferencesEditor editor(top, {pref::kGlobal}, kCmdPreferences, env.dialogs, run);
  struct Case {
    bool ok;
    std::int32_t flag_after;
  };
  // Cancel first: the flag turned off inside is put back to 1. Then OK: turning it off again keeps
  // 0. Only the nested level's own change is undone.
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    std::string title;
    std::vector<StringId> path;
    std::vector<std::string> lines;
    // c is copied so the answer sees its own case. The locals are captured by reference, which
    // holds because the answer runs and is removed within this iteration's Press.
    answers.push_back([&, c](PreferencesEditor& nested) {
      title = nested.Title();
      path = nested.Path();
      for (const PrefLine& l : nested.Lines()) lines.push_back(l.text);
      nested.Press();  // the only line: the flag, turned off
      return c.ok;
    });
    editor.Select(0);
    editor.Press();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(title, "Layout");
    // The nested editor's path is the parent's path followed by the group's id.
    EXPECT_EQ(path, (std::vector<StringId>{pref::kGlobal, pref::kLayout}));
    EXPECT_EQ(lines, std::vector<std::string>{"Show Locators in Root Clip (X)"});
    EXPECT_EQ(top.items[0].items[0].value, c.flag_after) << c.ok;
    // The parent's selection is the same after the nested run returns.
    EXPECT_EQ(editor.Selected(), 0);
  }
}

TEST(PreferencesDialog, OkWritesEveryPreferenceAndARestartReadsThemBack) {
  test::TestEnv env;
  env.Settings().LoadDefaults();
  std::vector<std::function<bool(PreferencesEditor&)>> answers;
  // Answers are taken in the order the levels open, depth first. The top comes first, then Output
  // Information from its first Press, then Control Skins from its second, and last the group that
  // Control Skins opens.
  PreferencesRunner run = Answering(answers);
  // Top: open "Output Information" (line 1) and "Control Skins" (last line).
  answers.push_back([](PreferencesEditor& e) {
    EXPECT_EQ(e.Title(), "Preferences");
    e.Select(1);
    e.Press();
    e.Select(static_cast<int>(e.Lines().size()) - 1);
    e.Press();
    return true;
  });
  answers.push_back([](PreferencesEditor& e) {  // Output Information: quick make on, author typed
    EXPECT_EQ(e.Lines()[1].text, "Quick Make Dialog ()");
    e.Select(1);
    e.Press();
    e.Select(5);
    e.SetField("Ann Author");  // taken by OK without "Change"
    return true;
  });
  answers.push_back([](PreferencesEditor& e) {  // Control Skins: the "Preferences" button's group
    for (int i = 0; i < static_cast<int>(e.Lines().size()); ++i) {
      // The line is found by the item's id, not by position; if several lines matched, the last
      // would stay selected.
      if (e.Lines()[static_cast<std::size_t>(i)].item->id == kCmdPreferences) e.Select(i);
    }
    e.Press();
    return true;
  });
  answers.push_back([&env](PreferencesEditor& e) {  // two levels below the top: its background colour
    EXPECT_EQ(e.Path(), (std::vector<StringId>{pref::kGlobal, pref::kControlSkins, kCmdPreferences}));
    e.Select(2);
    // Queued inside the answer so it is the very next question, the chooser opened by Press.
    env.dialogs.Push(ScriptedAnswer::Colour(0x996633));  // the chooser's order: blue, green, red
    e.Press();
    return true;
  });
  // True because the top level said OK, and the whole tree has been written to the store by the
  // time it returns.
  EXPECT_TRUE(EditPreferences(env.Settings(), env.dialogs, run));
  EXPECT_TRUE(answers.empty());
  const std::string skin_section = SectionForPath({pref::kGlobal, pref::kControlSkins, kCmdPreferences});
  // The chooser's 0x996633 is stored with red and blue swapped as 0x336699, and written as
  // std::to_string's decimal text.
  EXPECT_EQ(env.Settings().Store().Read(skin_section, ValueName(pref::kSkinBackground)), std::to_string(0x336699));
  // Every item is written, the untouched ones too.
  EXPECT_TRUE(
      env.Settings().Store().Has(SectionForPath({pref::kGlobal, pref::kLayout}), ValueName(pref::kUseToolTips)));

  // Restart gives fresh settings on the same store. Quick make is off by default (the line showed
  // "()"), so finding it on after LoadDefaults shows the written values are read back.
  GlobalSettings& again = env.Restart();
  again.LoadDefaults();
  EXPECT_TRUE(again.Flag(pref::kQuickMake));
  EXPECT_EQ(again.FindItem(pref::kAuthor)->text, "Ann Author");
  EXPECT_EQ(again.SkinColour(kCmdPreferences, pref::kSkinBackground), 0x336699);
  EXPECT_TRUE(again.Flag(pref::kUseToolTips));
}

TEST(PreferencesDialog, CancelAtTheTopKeepsTheOldValuesAndWritesNothing) {
  test::TestEnv env;
  std::vector<std::function<bool(PreferencesEditor&)>> answers;
  PreferencesRunner run = Answering(answers);
  answers.push_back([](PreferencesEditor& e) {
    e.Select(0);
    e.Press();  // Layout
    return false;
  });
  answers.push_back([](PreferencesEditor& e) {  // the nested level says OK; the top's Cancel still wins
    e.Select(0);
    e.Press();
    return true;
  });
  EXPECT_FALSE(EditPreferences(env.Settings(), env.dialogs, run));
  EXPECT_TRUE(answers.empty());
  // Cancel at the top leaves the flag off in memory and writes no value for it.
  EXPECT_FALSE(env.Settings().Flag(pref::kShowStatusMessages));
  EXPECT_FALSE(
      env.Settings().Store().Has(SectionForPath({pref::kGlobal, pref::kLayout}), ValueName(pref::kShowStatusMessages)));
  GlobalSettings& again = env.Restart();
  // After a restart, ReadPreferences still finds it off.
  again.ReadPreferences();
  EXPECT_FALSE(again.Flag(pref::kShowStatusMessages));
}

TEST(PreferencesDialog, CommandPreferencesRunsTheInstalledDialogOnTheTopGroup) {
  test::TestEnv env;
  RegisterClipPages();
  auto root = Clip::MakeDetachedRoot();
  int flags = -1;
  // Without a dialog installed (a headless run) the command is taken and does nothing.
  InstallPreferencesDialog(nullptr);
  EXPECT_TRUE(root->OnCommand(nullptr, kCmdPreferences, &flags));
  // The command sets flags to 0 even though it began at -1.
  EXPECT_EQ(flags, 0);

  std::vector<std::string> top_lines;
  std::vector<StringId> top_path;
  InstallPreferencesDialog([&](PreferencesEditor& e) {
    top_path = e.Path();
    for (const PrefLine& l : e.Lines()) top_lines.push_back(l.text);
    return true;
  });
  EXPECT_TRUE(root->OnCommand(nullptr, kCmdPreferences, &flags));
  // OK leaves nonzero flags, unlike the headless run above and the Cancel below, which both leave
  // 0.
  EXPECT_EQ(flags, 0xC0);
  EXPECT_EQ(top_path, std::vector<StringId>{pref::kGlobal});
  ASSERT_GE(top_lines.size(), 3u);
  EXPECT_EQ(top_lines[0], "Layout (group)");
  EXPECT_EQ(top_lines[1], "Output Information (group)");
  EXPECT_EQ(top_lines.back(), "Control Skins (group)");
  // The runner changed nothing, yet the OK still wrote items to the store.
  EXPECT_TRUE(env.Settings().Store().Has(SectionForPath({pref::kGlobal, pref::kOutputInfo}), ValueName(pref::kAuthor)));
  // A sub-clip's page takes the command as well; Cancel there asks for nothing to be drawn.
  root->AddSubClip(test::PlainClip("a", 0, 1000));
  int runs = 0;
  // ++runs < 0 is false from the first run on, so this dialog counts its runs and always answers
  // Cancel.
  InstallPreferencesDialog([&runs](PreferencesEditor&) { return ++runs < 0; });
  EXPECT_TRUE(root->SubClip(0)->OnCommand(nullptr, kCmdPreferences, &flags));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(flags, 0);
  // Leaves no dialog installed that still refers to this test's runs after it goes out of scope.
  InstallPreferencesDialog(nullptr);
}

}  // namespace
}  // namespace corvex
