// The options dialogs of the FFmpeg writers under a QApplication, answered as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>
#include <string>

#include "export/plugin_host.h"
#include "realmedia_writer.h"
#include "tests/support/modal_answer.h"

namespace corvex {
namespace {

// Discovers the plug-ins from CORVEX_PLUGINS only while the host has none, so repeated calls on
// one host reuse the first discovery; returns the writer whose file name matches exactly, or
// nullptr when no plug-in has that name.
OutputWriter* WriterOf(PluginHost& host, const std::string& file_name) {
  if (host.Count() == 0) host.Discover(CORVEX_PLUGINS);
  for (std::size_t i = 0; i < host.Count(); ++i) {
    if (host.At(i).file_name == file_name) return host.At(i).writer;
  }
  return nullptr;
}

using test::AnswerNextDialog;

TEST(FfmpegWriters, DialogStoresOnOkAndKeepsOnCancel) {
  PluginHost host;
  OutputWriter* writer = WriterOf(host, "mp4h264.so");
  ASSERT_NE(writer, nullptr);
  int owner = 0;  // any window the program names: the dialog takes the active window as its parent

  // This first answer changes quality and speed and then cancels; the next dialog checks that both
  // came back at their defaults.
  AnswerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("MPEG-4 H.264/AAC"));
    dialog.findChild<QSpinBox*>(QStringLiteral("quality"))->setValue(18);
    dialog.findChild<QComboBox*>(QStringLiteral("speed"))->setCurrentText(QStringLiteral("slow"));
    dialog.reject();
  });
  // A rejected dialog makes ShowOptions return 0.
  EXPECT_EQ(writer->ShowOptions(&owner), 0);

  AnswerNextDialog([](QDialog& dialog) {
    auto* quality = dialog.findChild<QSpinBox*>(QStringLiteral("quality"));
    auto* speed = dialog.findChild<QComboBox*>(QStringLiteral("speed"));
    auto* bit_rate = dialog.findChild<QSpinBox*>(QStringLiteral("audio_bit_rate"));
    ASSERT_TRUE(quality && speed && bit_rate);
    EXPECT_EQ(quality->value(), 23);  // the cancelled choice was not kept
    // These limits match what WriterOptions enforces for the H.264 family: quality at most 51 and
    // nine speed presets, with medium as the default.
    EXPECT_EQ(quality->maximum(), 51);
    EXPECT_EQ(speed->currentText(), QStringLiteral("medium"));
    EXPECT_EQ(speed->count(), 9);
    EXPECT_EQ(bit_rate->value(), 160);
    quality->setValue(18);
    speed->setCurrentText(QStringLiteral("slow"));
    bit_rate->setValue(192);
    // Accepting stores 18, slow and 192, which the third dialog must show, and makes ShowOptions
    // return 1.
    dialog.accept();
  });
  EXPECT_EQ(writer->ShowOptions(&owner), 1);

  // This answer only reads what the accept stored and then cancels, so ShowOptions answers 0
  // again.
  AnswerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("quality"))->value(), 18);
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("speed"))->currentText(), QStringLiteral("slow"));
    EXPECT_EQ(dialog.findChild<QSpinBox*>(QStringLiteral("audio_bit_rate"))->value(), 192);
    dialog.reject();
  });
  EXPECT_EQ(writer->ShowOptions(&owner), 0);
  // Without an owner the make is headless: no dialog, the options stay.
  EXPECT_EQ(writer->ShowOptions(nullptr), 1);
}

TEST(FfmpegWriters, LosslessDialogOffersTheLayoutsOnly) {
  PluginHost host;
  OutputWriter* writer = WriterOf(host, "ffv1flac.so");
  ASSERT_NE(writer, nullptr);
  int owner = 0;
  AnswerNextDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lossless FFV1/FLAC"));
    // A findChild with no name matches any spin box, so this checks that the lossless dialog has
    // no quality or bit rate control at all.
    EXPECT_EQ(dialog.findChild<QSpinBox*>(), nullptr);
    auto* layout = dialog.findChild<QComboBox*>(QStringLiteral("layout"));
    ASSERT_NE(layout, nullptr);
    // The same default layout label that WriterOptions gives the FFV1 family.
    EXPECT_EQ(layout->currentText(), QStringLiteral("Level 3, slices"));
    dialog.accept();
  });
  EXPECT_EQ(writer->ShowOptions(&owner), 1);
}

// The RealMedia dialog follows its rules as the user clicks, and the writer keeps what it last showed.
TEST(RealMediaWriter, DialogFollowsTheTargetRulesAndKeepsItsChoices) {
  // Built directly on the engine at CORVEX_REAL_ENGINE rather than found through PluginHost; the
  // test stops when the writer reports itself unavailable.
  rm::RealMediaWriter writer(CORVEX_REAL_ENGINE);
  ASSERT_TRUE(writer.Available());
  int owner = 0;
  // Each rate target's checkbox is named target_ followed by the target's number, so box(dialog,
  // rm::k56K) finds the 56K box or returns nullptr.
  const auto box = [](QDialog& dialog, int target) {
    return dialog.findChild<QCheckBox*>(QStringLiteral("target_%1").arg(target));
  };
  AnswerNextDialog([&box](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Real Media Options"));
    auto* single = dialog.findChild<QRadioButton*>(QStringLiteral("single_rate"));
    auto* multi = dialog.findChild<QRadioButton*>(QStringLiteral("multi_rate"));
    auto* audio = dialog.findChild<QComboBox*>(QStringLiteral("audio_format"));
    auto* video = dialog.findChild<QComboBox*>(QStringLiteral("video_quality"));
    // Every widget the clicks below use is checked first; a failure returns from this lambda.
    ASSERT_TRUE(single && multi && audio && video && box(dialog, rm::k56K));
    // Defaults: single rate, only 56K ticked, Music audio and Normal video.
    EXPECT_TRUE(single->isChecked());
    EXPECT_TRUE(box(dialog, rm::k56K)->isChecked());
    EXPECT_EQ(audio->currentText(), QStringLiteral("Music"));
    EXPECT_EQ(video->currentText(), QStringLiteral("Normal"));
    // Single rate: a click moves the one target.
    box(dialog, rm::k512K)->click();
    EXPECT_TRUE(box(dialog, rm::k512K)->isChecked());
    EXPECT_FALSE(box(dialog, rm::k56K)->isChecked());
    // Multi rate: clicks add; unticking the last brings 56K back.
    multi->click();
    box(dialog, rm::k28K)->click();
    EXPECT_TRUE(box(dialog, rm::k28K)->isChecked() && box(dialog, rm::k512K)->isChecked());
    box(dialog, rm::k28K)->click();
    box(dialog, rm::k512K)->click();
    EXPECT_TRUE(box(dialog, rm::k56K)->isChecked());
    box(dialog, rm::k384K)->click();
    // Index 0 is the format the next dialog shows as Voice.
    audio->setCurrentIndex(0);
    video->setCurrentIndex(3);
    dialog.reject();
  });
  EXPECT_EQ(writer.ShowOptions(&owner), 0);
  // Cancel keeps what the dialog read.
  EXPECT_EQ(writer.options().multi_rate, 1);
  // Exactly two targets remain set: 56K, brought back when the last box was unticked, and 384K,
  // clicked after it; the next dialog checks these by name.
  EXPECT_EQ(writer.options().targets, (std::array<std::uint8_t, rm::kTargetCount>{0, 1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(writer.options().audio_content, 0);
  EXPECT_EQ(writer.options().video_quality, 3);

  AnswerNextDialog([&box](QDialog& dialog) {
    EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("multi_rate"))->isChecked());
    EXPECT_TRUE(box(dialog, rm::k56K)->isChecked() && box(dialog, rm::k384K)->isChecked());
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("audio_format"))->currentText(), QStringLiteral("Voice"));
    // Going back to single rate keeps one target, the 56K box, and drops 384K.
    dialog.findChild<QRadioButton*>(QStringLiteral("single_rate"))->click();
    EXPECT_TRUE(box(dialog, rm::k56K)->isChecked());
    EXPECT_FALSE(box(dialog, rm::k384K)->isChecked());
    dialog.accept();
  });
  EXPECT_EQ(writer.ShowOptions(&owner), 1);
  // Accepting stores the single-rate state, with one target set.
  EXPECT_EQ(writer.options().targets, (std::array<std::uint8_t, rm::kTargetCount>{0, 1, 0, 0, 0, 0, 0}));
  // As with the FFmpeg writers, a null owner shows nothing and returns 1.
  EXPECT_EQ(writer.ShowOptions(nullptr), 1);
}

}  // namespace
}  // namespace corvex
