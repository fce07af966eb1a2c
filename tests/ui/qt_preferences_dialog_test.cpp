// The preferences dialog on the offscreen platform: the widgets show what the editor says, and clicks and typing
// reach the items.
#include "ui/qt_preferences_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/global_settings.h"
#include "app/ids.h"
#include "platform/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "tests/support/modal_answer.h"
#include "tests/support/pref_builders.h"
#include "tests/support/temp_folder.h"

namespace corvex {
namespace {

using test::AnswerNextDialog;

using test::Item;

// Collects the texts of the rows of the list named "items", in order, so whole row lists can be
// compared. The list is used without a check, so the dialog must have one.
std::vector<std::string> Rows(QDialog& dialog) {
  auto* list = dialog.findChild<QListWidget*>(QStringLiteral("items"));
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// Each test gets its own settings, backed by a file in a temporary folder, plus a preference tree
// holding a group with one flag, then a flag, a text, a colour, a path and a number.
class QtPreferencesDialogTest : public ::testing::Test {
 protected:
  // The settings built here replace the global ones, and the replaced settings are kept so the
  // destructor can put them back.
  QtPreferencesDialogTest() {
    previous_ = InstallSettings(
        std::make_unique<GlobalSettings>(std::make_unique<SettingsStore>(folder_.Path("settings.ini")), 0x0409));
    PrefItem layout = Item(pref::kLayout, PrefKind::kGroup);
    layout.items = {Item(pref::kLocatorsInRoot, PrefKind::kFlag, 1)};
    PrefItem picture = Item(pref::kSkinPicture, PrefKind::kPath, 0, "/skins/back.jpg");
    picture.filter = "*.jpg";
    top_ = Item(pref::kGlobal, PrefKind::kGroup);
    top_.items = {layout,
                  Item(pref::kUseToolTips, PrefKind::kFlag, 1),
                  Item(pref::kAuthor, PrefKind::kText, 0, "Ann"),
                  Item(pref::kSkinForeground, PrefKind::kColour, 0xFF0000),
                  picture,
                  Item(pref::kLanguage, PrefKind::kNumber, 9)};
  }
  // Restores the settings that were installed before, so later tests see them again.
  ~QtPreferencesDialogTest() override { InstallSettings(std::move(previous_)); }

  // Declared first, so the folder exists before the constructor names its settings file in it.
  test::TempFolder folder_;
  std::unique_ptr<GlobalSettings> previous_;
  PrefItem top_;
  // Answers the editor's own dialogs, such as the colour chooser, from values pushed beforehand.
  ScriptedDialogs dialogs_;
};

TEST_F(QtPreferencesDialogTest, TheWidgetsMirrorTheEditorAndOkKeepsWhatWasChanged) {
  // The editor works on top_ itself, so the checks after Run read the values it kept.
  PreferencesEditor editor(top_, {pref::kGlobal}, kCmdPreferences, dialogs_, RunQtPreferencesDialog);
  bool checked = false;
  // Registers a callback for the next modal dialog: Run below opens the dialog, and the callback
  // drives it and closes it with OK. Setting checked proves the callback ran.
  AnswerNextDialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("values"))->text(), QStringLiteral("Values"));
    std::vector<std::string> lines;
    for (const PrefLine& l : editor.Lines()) lines.push_back(l.text);
    EXPECT_EQ(Rows(dialog), lines);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("items"));
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("field"));
    auto* change = dialog.findChild<QPushButton*>(QStringLiteral("change"));
    auto* on = dialog.findChild<QCheckBox*>(QStringLiteral("true"));
    ASSERT_TRUE(list && field && change && on);
    // At start the first line, a group: "Change" shows, the field holds the label and is read-only.
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(change->isVisible());
    EXPECT_FALSE(on->isVisible());
    EXPECT_TRUE(field->isReadOnly());
    EXPECT_EQ(field->text(), QStringLiteral("Layout"));

    // The flag: "True" takes the place of "Change", and a click turns the flag off.
    list->setCurrentRow(1);
    EXPECT_FALSE(change->isVisible());
    EXPECT_TRUE(on->isVisible());
    EXPECT_TRUE(on->isChecked());
    on->click();
    EXPECT_FALSE(on->isChecked());
    // An off flag ends its row with "()" and an on flag with "(X)", as the nested row below shows;
    // the selection stays on the changed row.
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Use Tool Tips ()"));
    EXPECT_EQ(list->currentRow(), 1);

    // The text: typed into the field, taken by "Change".
    list->setCurrentRow(2);
    EXPECT_FALSE(field->isReadOnly());
    EXPECT_EQ(field->text(), QStringLiteral("Ann"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Zoe"));
    change->click();
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Author (545) = \"Zoe\""));

    // The colour through the (scripted) chooser.
    list->setCurrentRow(3);
    EXPECT_EQ(field->text(), QStringLiteral("Change Forground Color = (hex) ff0000"));
    // The expected "2080c0" is the pushed value with its bytes reversed: C0 80 20 becomes 20 80
    // C0, which is also the value the item keeps below.
    dialogs_.Push(ScriptedAnswer::Colour(0xC08020));  // the chooser gives blue, green, red
    change->click();
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Change Forground Color = \"2080c0\""));

    // The group opens its own dialog one level deeper.
    list->setCurrentRow(0);
    // Registered before the click on "Change", because that click opens the nested dialog; the
    // callback turns the inner flag off and accepts.
    AnswerNextDialog([&](QDialog& nested) {
      EXPECT_EQ(nested.windowTitle(), QStringLiteral("Layout"));
      EXPECT_EQ(Rows(nested), std::vector<std::string>{"Show Locators in Root Clip (X)"});
      nested.findChild<QCheckBox*>(QStringLiteral("true"))->click();
      nested.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    change->click();

    // The text again: typed, then OK takes it without "Change". The number (the language) has no line.
    EXPECT_EQ(list->count(), 5);
    list->setCurrentRow(2);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Zed"));
    // When the environment variable is set, a picture of the dialog as it stands is saved to the
    // file it names; no check depends on it.
    if (const char* shot = std::getenv("CORVEX_PREFERENCES_SCREENSHOT")) dialog.grab().save(QString::fromUtf8(shot));
    checked = true;
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  // Run returns true when the dialog ends with OK.
  EXPECT_TRUE(editor.Run(RunQtPreferencesDialog));
  EXPECT_TRUE(checked);
  // The flag turned off, the text typed last without "Change", the chosen colour and the nested
  // flag all reach top_; the number, which has no row, stays 9.
  EXPECT_EQ(top_.items[1].value, 0);
  EXPECT_EQ(top_.items[2].text, "Zed");
  EXPECT_EQ(top_.items[3].value, 0x2080C0);
  EXPECT_EQ(top_.items[0].items[0].value, 0);
  EXPECT_EQ(top_.items[5].value, 9);
}

// Runs once with Cancel and once with the window's close box.
TEST_F(QtPreferencesDialogTest, CancelAndTheCloseBoxPutTheValuesBack) {
  for (bool close_box : {false, true}) {
    PreferencesEditor editor(top_, {pref::kGlobal}, kCmdPreferences, dialogs_, RunQtPreferencesDialog);
    // Each round makes the same change, turning the tool tip flag off, before leaving.
    AnswerNextDialog([close_box](QDialog& dialog) {
      auto* list = dialog.findChild<QListWidget*>(QStringLiteral("items"));
      list->setCurrentRow(1);
      dialog.findChild<QCheckBox*>(QStringLiteral("true"))->click();
      EXPECT_EQ(list->item(1)->text(), QStringLiteral("Use Tool Tips ()"));
      if (close_box) {
        dialog.close();
      } else {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
      }
    });
    // Both ways out make Run return false and leave the flag at 1, as set in the fixture;
    // close_box in the message tells which round failed.
    EXPECT_FALSE(editor.Run(RunQtPreferencesDialog)) << close_box;
    EXPECT_EQ(top_.items[1].value, 1) << close_box;
  }
}

}  // namespace
}  // namespace corvex
