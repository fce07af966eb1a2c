/*
 * Pins the numeric values of the message, modifier and key constants, and checks that the WParam
 * and LParam packing helpers give back both halves, with coordinates keeping their sign.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(Messages, OldNumericValues) {
  EXPECT_EQ(WM_MOUSEMOVE, 0x200u);
  EXPECT_EQ(WM_LBUTTONDOWN, 0x201u);
  EXPECT_EQ(WM_LBUTTONUP, 0x202u);
  EXPECT_EQ(WM_LBUTTONDBLCLK, 0x203u);
  EXPECT_EQ(WM_RBUTTONDOWN, 0x204u);
  EXPECT_EQ(WM_RBUTTONUP, 0x205u);
  EXPECT_EQ(WM_KEYUP, 0x101u);
  EXPECT_EQ(WM_DROPFILES, 0x233u);
  EXPECT_EQ(MK_CONTROL, 8u);
  EXPECT_EQ(VK_F1, 112u);
  EXPECT_EQ(VK_F9, 120u);
  EXPECT_EQ(VK_ESCAPE, 27u);
  EXPECT_EQ(VK_SNAPSHOT, 44u);
  // Keypad digits are consecutive, so digit 9 is VK_NUMPAD0 + 9.
  EXPECT_EQ(VK_NUMPAD0 + 9, 0x69u);
}

struct CoordCase {
  int x, y;
};

TEST(Messages, CoordinatesSurviveThePackingWithTheirSign) {
  // The cases include -1 and both ends of the signed 16-bit range, which would read back as large
  // positive numbers if the sign were lost.
  for (const CoordCase c : {CoordCase{0, 0}, CoordCase{-1, -1}, CoordCase{-32768, 32767}, CoordCase{640, -20},
                            CoordCase{-5, 480}}) {
    const LParam l = MakeLParam(c.x, c.y);
    EXPECT_EQ(SignedLowWord(l), c.x);
    EXPECT_EQ(SignedHighWord(l), c.y);
  }
  // Bits above the low 32 are no part of the coordinates.
  EXPECT_EQ(SignedHighWord(static_cast<LParam>(0x1234FFFF0005LL)), -1);
  // MakeWParam takes the low word first, then the high word.
  EXPECT_EQ(LowWord(MakeWParam(2, 1)), 2u);
  EXPECT_EQ(HighWord(MakeWParam(2, 1)), 1u);
}

}  // namespace
}  // namespace corvex
