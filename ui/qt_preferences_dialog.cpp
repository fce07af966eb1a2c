#include "ui/qt_preferences_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvex {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
}  // namespace

QtPreferencesDialog::QtPreferencesDialog(PreferencesEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor) {
  setWindowTitle(Q(editor_.Title()));
  setModal(true);
  auto* layout = new QVBoxLayout(this);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("items"));
  list_->setMinimumSize(420, 260);
  layout->addWidget(list_);

  auto* values = new QLabel(QStringLiteral("Values"), this);
  values->setObjectName(QStringLiteral("values"));
  layout->addWidget(values);

  // The field, and beside it "Change" and "True" stacked in one cell: only one of them is ever shown.
  auto* row = new QGridLayout();
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("field"));
  field_->setMaxLength(static_cast<int>(kPrefTextSize - 1));
  row->addWidget(field_, 0, 0);
  change_ = new QPushButton(QStringLiteral("Change"), this);
  change_->setObjectName(QStringLiteral("change"));
  true_ = new QCheckBox(QStringLiteral("True"), this);
  true_->setObjectName(QStringLiteral("true"));
  row->addWidget(change_, 0, 1);
  row->addWidget(true_, 0, 1);
  row->setColumnStretch(0, 1);
  layout->addLayout(row);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);

  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (refreshing_) return;
    editor_.Select(row);
    ShowSelection();
  });
  // A double click on a line acts as its button does, which is how a group is usually opened. Enter in the
  // field is OK, which takes what was typed.
  connect(list_, &QListWidget::itemActivated, this, [this] { Press(); });
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { editor_.SetField(text.toStdString()); });
  connect(change_, &QPushButton::clicked, this, [this] { Press(); });
  connect(true_, &QCheckBox::clicked, this, [this] { Press(); });
  Refresh();
}

void QtPreferencesDialog::Press() {
  editor_.Press();
  Refresh();
}

void QtPreferencesDialog::Refresh() {
  refreshing_ = true;
  // The lines keep their number when values change; setting their texts keeps the list where it was scrolled.
  const std::vector<PrefLine>& lines = editor_.Lines();
  if (list_->count() != static_cast<int>(lines.size())) {
    list_->clear();
    for (const PrefLine& line : lines) list_->addItem(Q(line.text));
  } else {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setText(Q(lines[static_cast<std::size_t>(i)].text));
  }
  list_->setCurrentRow(editor_.Selected());
  refreshing_ = false;
  ShowSelection();
}

void QtPreferencesDialog::ShowSelection() {
  field_->setText(Q(editor_.Field()));
  field_->setReadOnly(!editor_.FieldEditable());
  const PrefButton button = editor_.Button();
  change_->setVisible(button == PrefButton::kChange);
  true_->setVisible(button == PrefButton::kTrue);
  true_->setChecked(editor_.TrueChecked());
}

bool RunQtPreferencesDialog(PreferencesEditor& editor) {
  // The owner the program knows is its own window object; the active window stands for it.
  QtPreferencesDialog dialog(editor, QApplication::activeWindow());
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace corvex
