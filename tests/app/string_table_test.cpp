/*
 * Tests StringTable: each slot starts with its BuiltInText, Set writes are capped at 1023
 * characters, and ids below 1 or above 1023 read empty and ignore writes.
 */
#include "app/string_table.h"

#include <gtest/gtest.h>

namespace corvex {
namespace {

TEST(StringTable, IdsOutsideTheTableGiveEmptyText) {
  StringTable t;
  for (int id : {0, -1, 1024, 5000}) EXPECT_EQ(t.Text(id), "") << id;
  t.Set(1023, "last slot");
  EXPECT_EQ(t.Text(1023), "last slot");
  t.Set(1024, "ignored");
  t.Set(0, "ignored");
  EXPECT_EQ(t.Text(1024), "");
  EXPECT_EQ(t.Text(0), "");
}

TEST(StringTable, BuiltInTextsWithLineBreaksAndTrailingBlanks) {
  StringTable t;
  EXPECT_EQ(t.Text(412), "Sub Arrangement");
  EXPECT_EQ(t.Text(590), "Error");
  EXPECT_EQ(t.Text(411), "Unable to run Corvex Media Compositor. \nExiting Now!");
  EXPECT_EQ(t.Text(331), "Use Mouse Pointer + F1 for Help ");
  EXPECT_EQ(t.Text(220), "Done!");
  EXPECT_EQ(BuiltInText(6), nullptr);  // an id with no text of its own
  // An id whose built-in text is null reads as an empty string.
  EXPECT_EQ(t.Text(6), "");
}

TEST(StringTable, SlotHoldsAtMost1023Characters) {
  StringTable t;
  t.Set(5, std::string(2000, 'x'));
  EXPECT_EQ(t.Text(5).size(), 1023u);
  // Resetting brings back the built-in text the long Set replaced.
  t.ResetToBuiltIn();
  EXPECT_EQ(t.Text(5), BuiltInText(5));
}

}  // namespace
}  // namespace corvex
