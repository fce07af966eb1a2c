// The preferences dialog without a window: the lines of one group of preference items, what the edit field
// and the Change / True buttons show for the selected item, what pressing them does, OK and Cancel. A Qt
// dialog mirrors it on screen; tests drive it directly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/global_settings.h"
#include "app/preferences.h"
#include "platform/dialogs.h"

namespace corvex {

/// The button that acts on the selected item; "Change" and "True" share one place, so one shows at most.
enum class PrefButton { kNone, kChange, kTrue };

/// One line of the list: the item it stands for and its text.
struct PrefLine {
  PrefItem* item = nullptr;
  std::string text;
};

/// The label of an item: its text in the string table, or the program's own text when the item says so.
std::string PrefLabel(const PrefItem& item);
/// The list line of an item, or nothing for an item the list does not show (kind 5, a path without filter).
std::optional<std::string> PrefLineText(const PrefItem& item);
/// `text` cut to what a text or path item holds (255 bytes), never inside a UTF-8 character.
std::string FitPrefText(const std::string& text);

class PreferencesEditor;
/// Shows one level of the dialog modally and returns true when the user confirmed with OK.
using PreferencesRunner = std::function<bool(PreferencesEditor&)>;

/// One level of the dialog: the items of one group.
class PreferencesEditor {
 public:
  /// Edits `group`'s items; `path` names the group from the top down (its settings section), `caption` gives
  /// the title (0 for "Edit Values"); `dialogs` asks for files and colours; `run_nested` shows a deeper level.
  PreferencesEditor(PrefItem& group, std::vector<StringId> path, StringId caption, Dialogs& dialogs,
                    PreferencesRunner run_nested);

  /// The dialog's title.
  std::string Title() const;
  /// The group path of this level, from the top group down to this group.
  const std::vector<StringId>& Path() const { return path_; }
  /// The lines of the list, in the group's order; items without a line are left out.
  const std::vector<PrefLine>& Lines() const { return lines_; }
  /// The selected line, -1 when the list is empty.
  int Selected() const { return selected_; }
  /// Selects a line (a line outside the list is ignored); the field and the buttons follow it.
  void Select(int line);
  /// The item of the selected line, or nullptr.
  PrefItem* SelectedItem() const;

  /// The button the selected item offers.
  PrefButton Button() const;
  /// The state of the "True" check box: the selected flag is on.
  bool TrueChecked() const;
  /// The edit field's text.
  const std::string& Field() const { return field_; }
  /// Whether the field may be typed into (a text or a number item).
  bool FieldEditable() const;
  /// What the user typed into the field; it is taken when "Change" or OK is pressed.
  void SetField(std::string text);

  /// Presses "Change" or "True" for the selected item: opens a group one level deeper, toggles a flag, asks
  /// for a colour or a file, or takes the field for a text or a number; then refills the list.
  void Press();
  /// Shows this level with `run`; OK keeps the changes (taking a pending edit of the field), Cancel puts
  /// every item of the group back as it was when this level opened. True on OK.
  bool Run(const PreferencesRunner& run);

 private:
  void Fill();
  void TakeField();

  PrefItem& group_;
  std::vector<StringId> path_;
  StringId caption_;
  Dialogs& dialogs_;
  PreferencesRunner run_nested_;
  std::vector<PrefItem> before_;
  std::vector<PrefLine> lines_;
  int selected_ = -1;
  std::string field_;
};

/// Installs how the dialog is shown (the Qt layer does at start); an empty runner leaves command 477 idle.
void InstallPreferencesDialog(PreferencesRunner run);
/// The installed runner (empty when none).
const PreferencesRunner& InstalledPreferencesDialog();
/// Opens the dialog on the top group "Global Preferences" with `run`; after OK every preference is written
/// to `settings`' store; after Cancel the tree is as before and nothing is written. True on OK.
bool EditPreferences(GlobalSettings& settings, Dialogs& dialogs, const PreferencesRunner& run);
/// The same with the program's settings, dialogs and installed runner; false when no runner is installed.
bool EditPreferences();

}  // namespace corvex
