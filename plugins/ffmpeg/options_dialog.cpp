/*
 * Builds a modal form that holds only the rows the writer's family has: quality and speed, FFV1
 * layout, or audio bit rate. Each row starts from the current options. Only when OK is pressed are
 * the widget values written back through the options' setters, so the setters' clamping still
 * applies.
 */
#include "options_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QString>

namespace corvex::ffw {

namespace {

// QSpinBox::setValue clamps to the range just set, so a stored value outside it appears at the
// nearer bound.
QSpinBox* SpinFor(const IntRange& range, int value, const QString& suffix, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(range.low, range.high);
  spin->setValue(value);
  spin->setSuffix(suffix);
  return spin;
}

}  // namespace

bool RunOptionsDialog(const char* title, WriterOptions& options) {
  // The owner the program passes is not a Qt object of ours; the active window is the dialog's parent.
  QDialog dialog(QApplication::activeWindow());
  dialog.setWindowTitle(QString::fromUtf8(title));
  dialog.setModal(true);
  auto* form = new QFormLayout(&dialog);

  // A pointer left null marks a row the family lacks. After the dialog closes, it tells which
  // options to write back.
  QSpinBox* quality = nullptr;
  QComboBox* speed = nullptr;
  QSpinBox* bit_rate = nullptr;
  QComboBox* layout = nullptr;
  // The family only changes row labels here; which rows appear depends on the Has* checks.
  const bool x264 = options.family() == Family::kMp4H264;
  if (options.HasQuality()) {
    quality = SpinFor(options.QualityRange(), options.quality(), QString(), &dialog);
    quality->setObjectName(QStringLiteral("quality"));
    quality->setToolTip(QStringLiteral("Constant rate factor: lower is better and larger"));
    form->addRow(QStringLiteral("Quality (CRF):"), quality);
    speed = new QComboBox(&dialog);
    speed->setObjectName(QStringLiteral("speed"));
    // Items are added in SpeedChoices order, so a combo index equals the options' speed index.
    for (const std::string& choice : options.SpeedChoices()) speed->addItem(QString::fromStdString(choice));
    speed->setCurrentIndex(options.speed_index());
    form->addRow(x264 ? QStringLiteral("Preset:") : QStringLiteral("Speed (cpu-used):"), speed);
  }
  if (options.HasLayout()) {
    layout = new QComboBox(&dialog);
    layout->setObjectName(QStringLiteral("layout"));
    // The layout combo likewise follows the Layouts order, so its index is the layout index.
    for (const Ffv1Layout& choice : WriterOptions::Layouts()) layout->addItem(QString::fromUtf8(choice.label));
    layout->setCurrentIndex(options.layout_index());
    form->addRow(QStringLiteral("FFV1 layout:"), layout);
  }
  if (options.HasAudioBitRate()) {
    bit_rate = SpinFor(options.AudioBitRateRange(), options.audio_kbps(), QStringLiteral(" kbit/s"), &dialog);
    bit_rate->setObjectName(QStringLiteral("audio_bit_rate"));
    form->addRow(x264 ? QStringLiteral("AAC bit rate:") : QStringLiteral("Opus bit rate:"), bit_rate);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);

  // Cancel, or closing the window, returns before any setter runs, so the options keep their
  // earlier values.
  if (dialog.exec() != QDialog::Accepted) return false;
  if (quality) options.SetQuality(quality->value());
  if (speed) options.SetSpeedIndex(speed->currentIndex());
  if (layout) options.SetLayoutIndex(layout->currentIndex());
  if (bit_rate) options.SetAudioKbps(bit_rate->value());
  return true;
}

}  // namespace corvex::ffw
