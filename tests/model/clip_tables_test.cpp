/*
 * Checks the fixed tables behind clip variables and formats: the text and gradient declaration
 * tables, the packing of four channel variables into one colour, and the lookups from video,
 * frame-rate and audio ids, including what ids outside the tables give.
 */
#include "model/clip_tables.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

// The count and positions pin the table order, so inserting or reordering entries moves every
// index after it, such as entry 11 with id 280.
TEST(ClipTables, DeclarationTablesHoldTheirVariablesInOrder) {
  VariableSet text;
  text.DeclareAll(kTextVariables);
  EXPECT_EQ(text.Count(), 19);
  EXPECT_EQ(text.At(0).Key(), "IDS_COLOR_FG");
  EXPECT_EQ(text.At(11).Id(), 280);
  EXPECT_DOUBLE_EQ(text.ValueAt(280, 0), 32);
  EXPECT_TRUE(IsSwitchKind(text.At(13).Kind()));
  VariableSet gradient;
  gradient.DeclareAll(kGradientVariables);
  EXPECT_EQ(gradient.Count(), 20);
  // Corner defaults: white top left, red bottom left, green top right, blue bottom right.
  EXPECT_EQ(ColourGroupAt(gradient, 656, 657, 658, 659, 0), 0xFFFFFFFFu);
  EXPECT_EQ(ColourGroupAt(gradient, 671, 672, 673, 674, 0), 0xFFFF0000u);
  EXPECT_EQ(ColourGroupAt(gradient, 661, 662, 663, 664, 0), 0xFF00FF00u);
  EXPECT_EQ(ColourGroupAt(gradient, 666, 667, 668, 669, 0), 0xFF0000FFu);
}

TEST(ClipTables, ColourChannelsClampAndTruncate) {
  VariableSet set;
  set.DeclareAll(kGradientVariables);
  // Each channel value is scaled by 255 and truncated. 656 gives 0x7F, 657 gives 0xFF, 658 gives
  // 0xFE and 659 gives 0x00. The packed result 0x007FFFFE therefore carries 659 in the top byte,
  // then 656, 657 and 658.
  set.SetKey(656, 0, 0.5);    // 127.5 → 127
  set.SetKey(657, 0, 1.0);    // exactly 255
  set.SetKey(658, 0, 0.999);  // 254.7 → 254
  set.SetKey(659, 0, 0.0);
  EXPECT_EQ(ColourGroupAt(set, 656, 657, 658, 659, 0), 0x007FFFFEu);
}

TEST(ClipTables, FormatTables) {
  EXPECT_EQ(VideoFormatSize(320).width, 720);
  EXPECT_EQ(VideoFormatSize(320).height, 576);
  EXPECT_EQ(VideoFormatSize(640).height, 288);
  // Ids the tables do not hold still get a size, 10 frames per second, and, for audio, the entry
  // with id 93, while IsKnownAudioFormat reports false.
  EXPECT_EQ(VideoFormatSize(1).width, 320);
  EXPECT_EQ(FramesPerSecond(638), 24);
  EXPECT_EQ(FramesPerSecond(0), 10);
  EXPECT_EQ(AudioFormatOf(95).samples_per_second, 44100);
  EXPECT_EQ(AudioFormatOf(12345).id, 93);
  EXPECT_FALSE(IsKnownAudioFormat(12345));
}

}  // namespace
}  // namespace corvex
