/*
 * ScriptedDialogs answers each dialog call with the next answer queued by Push, records every
 * question in Asked, and counts answers whose kind does not fit the call. With an empty queue it
 * gives the cancelling answer, and when constructed with a stream it writes each question there.
 */
#include "platform/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvex {
namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsQuestions) {
  ScriptedDialogs d;
  d.Push(ScriptedAnswer::Message(MessageAnswer::kYes));
  d.Push(ScriptedAnswer::File("/tmp/a.tap"));
  d.Push(ScriptedAnswer::Text("hello"));
  d.Push(ScriptedAnswer::Menu(572));
  d.Push(ScriptedAnswer::Colour(0xFF0000));
  d.Push(ScriptedAnswer::Number(500));
  // Each call takes the answer at the front of the queue.
  EXPECT_EQ(d.MessageBox("Question", "Save?", MessageButtons::kYesNoCancel, MessageIcon::kQuestion), MessageAnswer::kYes);
  FileRequest req{"Open", "*.tap", "/home/x", false};
  // A file answer is written into the request's path, and the call returns true.
  EXPECT_TRUE(d.AskFile(req));
  EXPECT_EQ(req.path, "/tmp/a.tap");
  EXPECT_EQ(d.AskText("c", "p", "i"), "hello");
  EXPECT_EQ(d.PopupMenu({MenuItem{572, "Load Skin"}, MenuItem{}, MenuItem{575, "Skin", {MenuItem{190, "Reset"}}}}), 572);
  EXPECT_EQ(d.ChooseColour(0x00FF00), 0xFF0000u);
  // The scripted 500 is clamped to the offered maximum, 100.
  EXPECT_EQ(d.AskNumber("n", "p", 1, 0, 100), 100.0);  // clamped to the range offered
  ASSERT_EQ(d.Asked().size(), 6u);
  EXPECT_EQ(d.Asked()[0].caption, "Question");
  EXPECT_EQ(d.Asked()[0].buttons, MessageButtons::kYesNoCancel);
  // Asked keeps the request as asked, with its starting path rather than the answer.
  EXPECT_EQ(d.Asked()[1].path, "/home/x");
  // The separator counts as an item, and the submenu's child is nested, so the top level holds 3.
  EXPECT_EQ(d.Asked()[3].menu.size(), 3u);
  // The starting colour is recorded as six lowercase hex digits.
  EXPECT_EQ(d.Asked()[4].text, "00ff00");
  EXPECT_EQ(d.Mismatches(), 0);
}

TEST(ScriptedDialogs, EmptyQueueTakesTheCancellingAnswer) {
  std::ostringstream echo;
  ScriptedDialogs d(&echo);
  EXPECT_EQ(d.MessageBox("c", "t", MessageButtons::kOk, MessageIcon::kNone), MessageAnswer::kOk);
  // The cancelling answer depends on the buttons: OK alone gives kOk, Yes/No gives kNo, and any
  // set with Cancel gives kCancel.
  EXPECT_EQ(d.MessageBox("c", "t", MessageButtons::kYesNo, MessageIcon::kNone), MessageAnswer::kNo);
  EXPECT_EQ(d.MessageBox("c", "t", MessageButtons::kYesNoCancel, MessageIcon::kNone), MessageAnswer::kCancel);
  EXPECT_EQ(d.MessageBox("c", "t", MessageButtons::kOkCancel, MessageIcon::kNone), MessageAnswer::kCancel);
  FileRequest req{"Open", "*.tap", "keep", false};
  EXPECT_FALSE(d.AskFile(req));
  // A cancelled file request leaves the path unchanged.
  EXPECT_EQ(req.path, "keep");
  EXPECT_EQ(d.AskText("c", "p", "i"), std::nullopt);
  EXPECT_EQ(d.PopupMenu({MenuItem{1, "x"}}), 0);
  EXPECT_EQ(d.ChooseColour(1), std::nullopt);
  // The echo shows the icon kind, caption and text, marked as cancelled, and lists menu items by
  // id and label.
  EXPECT_NE(echo.str().find("message question [c]: t (cancelled)"), std::string::npos);
  EXPECT_NE(echo.str().find("  1 x"), std::string::npos);
}

TEST(ScriptedDialogs, AnswerOfTheWrongKindCancelsAndIsCounted) {
  ScriptedDialogs d;
  d.Push(ScriptedAnswer::Text("oops"));
  // A text answer does not fit a menu, so the menu gets 0 and the mismatch is counted.
  EXPECT_EQ(d.PopupMenu({MenuItem{1, "x"}}), 0);
  EXPECT_EQ(d.Mismatches(), 1);
  d.Push(ScriptedAnswer::Cancel());
  // A Cancel answer fits any kind of call and is not counted as a mismatch.
  EXPECT_EQ(d.AskText("c", "p", ""), std::nullopt);
  EXPECT_EQ(d.Mismatches(), 1);
}

}  // namespace
}  // namespace corvex
