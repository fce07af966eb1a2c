/*
 * Shows the platform's modal dialogs with Qt widgets: message boxes, file choosers, text and
 * number prompts, popup menus and a colour picker. Each dialog is parented to the active window
 * through Owner() and runs its own event loop, returning only once it closes. A cancelled or
 * closed dialog comes back as nullopt, false, 0 or the box's cancelling answer. Popup menus are
 * built recursively from MenuItem trees, and each command's id rides on its action.
 */
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>

namespace corvex {

namespace {
// Null when no window of the application is active; the dialogs then open as top-level windows.
QWidget* Owner() {
  return QApplication::activeWindow();
}
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Recurses into submenus; each leaf action carries the item's id as its data, which PopupMenu
// reads back.
void FillMenu(QMenu& menu, const std::vector<MenuItem>& items) {
  for (const MenuItem& item : items) {
    if (item.IsSeparator()) {
      menu.addSeparator();
    } else if (!item.submenu.empty()) {
      QMenu* sub = menu.addMenu(Q(item.label));
      FillMenu(*sub, item.submenu);
    } else {
      QAction* a = menu.addAction(Q(item.label));
      a->setData(item.id);
      // Only checked items become checkable, so an unchecked item shows no check mark at all.
      a->setCheckable(item.checked);
      a->setChecked(item.checked);
      a->setEnabled(item.enabled);
    }
  }
}
}  // namespace

// Semicolons become spaces, the separator Qt expects between patterns: title Pictures with pattern
// *.png;*.gif gives "Pictures (*.png *.gif);;All Files (*.*) (*)", a second filter for all files.
std::string QtFileFilters(const FileRequest& request) {
  std::string patterns = request.pattern;
  for (char& c : patterns) {
    if (c == ';') c = ' ';
  }
  return request.title + " (" + patterns + ");;All Files (*.*) (*)";
}

MessageAnswer QtDialogs::MessageBox(const std::string& caption, const std::string& text, MessageButtons buttons,
                                    MessageIcon icon) {
  QMessageBox box(Owner());
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  switch (icon) {
    case MessageIcon::kInformation: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::kWarning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::kError: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::kQuestion: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::kNone: break;
  }
  switch (buttons) {
    case MessageButtons::kOk: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::kOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::kYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::kYesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
  // exec blocks until the box closes and returns the standard button that was pressed.
  switch (box.exec()) {
    case QMessageBox::Ok: return MessageAnswer::kOk;
    case QMessageBox::Yes: return MessageAnswer::kYes;
    case QMessageBox::No: return MessageAnswer::kNo;
    default:
      // Closing the box counts as its cancelling answer.
      return buttons == MessageButtons::kOk      ? MessageAnswer::kOk
             : buttons == MessageButtons::kYesNo ? MessageAnswer::kNo
                                                 : MessageAnswer::kCancel;
  }
}

bool QtDialogs::AskFile(FileRequest& request) {
  QFileDialog dialog(Owner(), Q(request.title));
  dialog.setNameFilter(Q(QtFileFilters(request)));
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (request.save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  // An existing folder opens as itself; otherwise the dialog opens in the path's folder and
  // preselects its file name, unless that name is a wildcard pattern.
  const QFileInfo initial(Q(request.path));
  if (!request.path.empty()) {
    dialog.setDirectory(initial.isDir() ? initial.absoluteFilePath() : initial.absolutePath());
    if (!initial.isDir() && !initial.fileName().contains('*')) dialog.selectFile(initial.fileName());
  }
  // A cancelled dialog leaves request.path as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  request.path = dialog.selectedFiles().front().toStdString();
  return true;
}

std::optional<std::string> QtDialogs::AskText(const std::string& caption, const std::string& prompt,
                                              const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(Owner(), Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return text.toStdString();
}

std::optional<double> QtDialogs::AskNumber(const std::string& caption, const std::string& prompt, double initial,
                                           double minimum, double maximum) {
  bool ok = false;
  // Three decimals are allowed, and the dialog keeps the value within minimum and maximum.
  const double v = QInputDialog::getDouble(Owner(), Q(caption), Q(prompt), initial, minimum, maximum, 3, &ok);
  if (!ok) return std::nullopt;
  return v;
}

int QtDialogs::PopupMenu(const std::vector<MenuItem>& items) {
  QMenu menu(Owner());
  FillMenu(menu, items);
  QAction* chosen = menu.exec(QCursor::pos());
  // Zero when the menu is dismissed, which is indistinguishable from choosing an item whose id is
  // 0.
  return chosen ? chosen->data().toInt() : 0;
}

std::optional<std::uint32_t> QtDialogs::ChooseColour(std::uint32_t initial) {
  // QColorDialog returns an invalid colour when cancelled; a chosen colour goes back through
  // ExchangeRedBlue, the same conversion applied to the initial colour.
  const QColor c = QColorDialog::getColor(QColor::fromRgb(ExchangeRedBlue(initial)), Owner());
  if (!c.isValid()) return std::nullopt;
  return ExchangeRedBlue(static_cast<std::uint32_t>(c.rgb()));
}

}  // namespace corvex
