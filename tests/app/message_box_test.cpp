/*
 * Tests the message-box helpers against the dialogs the test environment records. ShowMessage
 * looks up its caption and text ids in the string table. ShowErrorCode scans an ErrorText table.
 * AskFile passes its caption, filter and path to a file dialog whose answer can be pushed
 * beforehand.
 */
#include "app/message_box.h"

#include <gtest/gtest.h>

#include "tests/support/test_env.h"

namespace corvex {
namespace {

TEST(MessageBox, ShowMessageUsesBothTextsOkAndInformationIcon) {
  test::TestEnv env;
  ShowMessage(590, 411);
  ASSERT_EQ(env.dialogs.Asked().size(), 1u);
  const Question& q = env.dialogs.Asked()[0];
  EXPECT_EQ(q.caption, "Error");
  EXPECT_EQ(q.text, "Unable to run Corvex Media Compositor. \nExiting Now!");
  EXPECT_EQ(q.buttons, MessageButtons::kOk);
  EXPECT_EQ(q.icon, MessageIcon::kInformation);
  ShowMessage(0, 1024);  // ids outside the table show empty texts
  EXPECT_EQ(env.dialogs.Asked()[1].caption, "");
  EXPECT_EQ(env.dialogs.Asked()[1].text, "");
}

TEST(MessageBox, ErrorCodeTableLookUp) {
  test::TestEnv env;
  // The scan stops at the entry with a null text, so 9, listed after it, is as unknown as the
  // absent 42.
  static const ErrorText kTable[] = {{5, "five"}, {-3, "minus three"}, {0, nullptr}, {9, "after the end"}};
  EXPECT_EQ(ShowErrorCode(kTable, -3), "minus three");
  EXPECT_EQ(ShowErrorCode(kTable, 9), "Unknown Error");
  EXPECT_EQ(ShowErrorCode(kTable, 42), "Unknown Error");
  // A null text ends the table, so 3, though listed, is never reached.
  static const ErrorText kNoText[] = {{1, "one"}, {2, nullptr}, {3, "three"}};
  EXPECT_EQ(ShowErrorCode(kNoText, 3), "Unknown Error");
  // Each of the four lookups shows one dialog, whether or not the code was found.
  ASSERT_EQ(env.dialogs.Asked().size(), 4u);
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Hallo!");
  EXPECT_EQ(env.dialogs.Asked()[0].text, "minus three");
}

TEST(MessageBox, AskFileKeepsThePathUnlessConfirmedAndCutsIt) {
  test::TestEnv env;
  std::string path = "/start/here.tap";
  // With no answer pushed, AskFile returns 0 and leaves path exactly as it was.
  EXPECT_EQ(AskFile("Open Project", "*.tap", path, false), 0);
  EXPECT_EQ(path, "/start/here.tap");
  EXPECT_EQ(env.dialogs.Asked()[0].caption, "Open Project");
  EXPECT_EQ(env.dialogs.Asked()[0].text, "*.tap");
  EXPECT_EQ(env.dialogs.Asked()[0].path, "/start/here.tap");
  env.dialogs.Push(ScriptedAnswer::File("/" + std::string(400, 'p')));
  EXPECT_EQ(AskFile("Save As", "*.tap", path, true), 1);
  // The 401-character answer is cut to kMaxPath - 1 characters.
  EXPECT_EQ(path.size(), kMaxPath - 1);
  EXPECT_TRUE(env.dialogs.Asked()[1].save);
}

}  // namespace
}  // namespace corvex
