// The preferences dialog on screen: Qt Widgets that show one PreferencesEditor and hand it every choice.
#pragma once

#include <QDialog>

#include "ui/preferences_dialog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace corvex {

/// One level of the preferences dialog: the list, the "Values" label, the edit field, "Change" and "True"
/// in one place, OK and Cancel. It keeps no state of its own; after every action it shows the editor again.
class QtPreferencesDialog : public QDialog {
 public:
  QtPreferencesDialog(PreferencesEditor& editor, QWidget* parent);

 private:
  /// Shows the editor's lines, selection, field and button.
  void Refresh();
  /// Shows the field and the button of the selected line.
  void ShowSelection();
  void Press();

  PreferencesEditor& editor_;
  QListWidget* list_;
  QLineEdit* field_;
  QPushButton* change_;
  QCheckBox* true_;
  bool refreshing_ = false;
};

/// Shows `editor` as a modal Qt dialog over the active window; true when the user pressed OK.
bool RunQtPreferencesDialog(PreferencesEditor& editor);

}  // namespace corvex
