/*
 * Builds the modal options dialog and keeps its widgets in step with a RealMediaOptionsRules. Each
 * click on a target box or rate button first copies every widget's state into the rules' controls
 * (Collect), lets the rules decide, then writes the rules' controls back into the widgets (Show).
 * Combo box changes go straight to the rules, and the showing_ flag stops the changes Show itself
 * makes from being fed back. RunOptionsDialog runs the dialog and reports whether it ended with
 * OK.
 */
#include "options_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QString>
#include <QVBoxLayout>
#include <array>

namespace corvex::rm {

namespace {

/// The dialog's widgets, kept in step with the rules' picture of them.
class OptionsDialog : public QDialog {
 public:
  explicit OptionsDialog(RealMediaOptions& options) : QDialog(QApplication::activeWindow()), rules_(options) {
    setWindowTitle(QStringLiteral("Real Media Options"));
    setModal(true);
    setObjectName(QStringLiteral("realmedia_options"));
    auto* layout = new QVBoxLayout(this);

    auto* rates = new QGroupBox(this);
    auto* rate_layout = new QVBoxLayout(rates);
    single_ = new QRadioButton(QStringLiteral("Single Rate"), rates);
    multi_ = new QRadioButton(QStringLiteral("Multi Rate Surestream"), rates);
    single_->setObjectName(QStringLiteral("single_rate"));
    multi_->setObjectName(QStringLiteral("multi_rate"));
    rate_layout->addWidget(single_);
    rate_layout->addWidget(multi_);
    layout->addWidget(rates);

    auto* targets = new QGroupBox(QStringLiteral("Target Audience"), this);
    auto* target_grid = new QGridLayout(targets);
    for (int i = 0; i < kTargetCount; ++i) {
      auto* box = new QCheckBox(QString::fromUtf8(kTargetLabel[static_cast<std::size_t>(i)]), targets);
      box->setObjectName(QStringLiteral("target_%1").arg(i));
      // Targets fill columns of four from the top, so target 5 goes to row 1, column 1.
      target_grid->addWidget(box, i % 4, i / 4);
      checks_[static_cast<std::size_t>(i)] = box;
      // clicked fires only on a user's click, not on setChecked, so Show's writes never call back
      // into the rules here.
      connect(box, &QCheckBox::clicked, this, [this, i] { TargetClicked(i); });
    }
    layout->addWidget(targets);

    auto* lists = new QGridLayout;
    audio_ = new QComboBox(this);
    video_ = new QComboBox(this);
    audio_->setObjectName(QStringLiteral("audio_format"));
    video_->setObjectName(QStringLiteral("video_quality"));
    lists->addWidget(new QLabel(QStringLiteral("Audio Format"), this), 0, 0);
    lists->addWidget(audio_, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Video Quality"), this), 1, 0);
    lists->addWidget(video_, 1, 1);
    layout->addLayout(lists);
    for (std::size_t i = 0; i < kAudioFormatLabel.size(); ++i) {
      audio_->addItem(QString::fromUtf8(kAudioFormatLabel[i]), static_cast<int>(i));
    }
    for (std::size_t i = 0; i < kVideoQualityLabel.size(); ++i) {
      video_->addItem(QString::fromUtf8(kVideoQualityLabel[i]), static_cast<int>(i));
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The rules settle the record and the widgets are filled before the rate buttons and combo
    // boxes are connected. This keeps the index changes from the addItem calls above, and from
    // this first Show, away from the handlers.
    rules_.Opened();
    Show();
    connect(single_, &QRadioButton::clicked, this, [this] { RateClicked(false); });
    connect(multi_, &QRadioButton::clicked, this, [this] { RateClicked(true); });
    connect(audio_, &QComboBox::currentIndexChanged, this, [this](int index) {
      // Show's setCurrentIndex emits this signal too; showing_ drops those, so only the user's
      // choices reach the rules.
      if (!showing_) rules_.AudioFormatChanged(index);
    });
    connect(video_, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (!showing_) rules_.VideoQualityChanged(index);
    });
  }

 private:
  /// Hands the rules what the user now sees, then shows what the rules made of it.
  void TargetClicked(int target) {
    // The rules read the checkboxes from their controls, so those must hold the state this click
    // just left before TargetClicked runs.
    Collect();
    rules_.TargetClicked(target);
    Show();
  }
  void RateClicked(bool multi) {
    Collect();
    rules_.RateClicked(multi);
    Show();
  }
  void Collect() {
    // Every widget is copied, not just the one clicked, because the rules read all of their
    // controls at once.
    OptionControls& controls = rules_.mutable_controls();
    for (int i = 0; i < kTargetCount; ++i) {
      controls.checked[static_cast<std::size_t>(i)] = checks_[static_cast<std::size_t>(i)]->isChecked();
    }
    controls.audio_selection = audio_->currentIndex();
    controls.video_selection = video_->currentIndex();
  }
  void Show() {
    showing_ = true;
    const OptionControls& controls = rules_.controls();
    for (int i = 0; i < kTargetCount; ++i) {
      checks_[static_cast<std::size_t>(i)]->setChecked(controls.checked[static_cast<std::size_t>(i)]);
    }
    single_->setChecked(!controls.multi_rate);
    multi_->setChecked(controls.multi_rate);
    // A selection of −1 from the rules leaves the combo box with no current item.
    audio_->setCurrentIndex(controls.audio_selection);
    video_->setCurrentIndex(controls.video_selection);
    showing_ = false;
  }

  RealMediaOptionsRules rules_;
  QRadioButton* single_ = nullptr;
  QRadioButton* multi_ = nullptr;
  std::array<QCheckBox*, kTargetCount> checks_ = {};
  QComboBox* audio_ = nullptr;
  QComboBox* video_ = nullptr;
  // True only while Show writes the widgets.
  bool showing_ = false;
};

}  // namespace

bool RunOptionsDialog(RealMediaOptions& options) {
  OptionsDialog dialog(options);
  // exec blocks in a local event loop until the dialog is accepted or rejected; only acceptance
  // gives true.
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace corvex::rm
